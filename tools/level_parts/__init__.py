"""Pieces of the shipped levels, one module per part of the game; tools/make_levels.py puts them together."""
