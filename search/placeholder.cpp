// Placeholder so the game library has a source until the search mode lands.
