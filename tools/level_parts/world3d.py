"""The 3D places of the search mode: what Scene3D of the search levels holds."""
from level_parts.common import obj, LEVEL_NAMES


def scene3d_children(trail_steps):
    return [
        obj("Levels", children=[obj(n, active=False) for n in LEVEL_NAMES]),
        obj("Trail", children=trail_steps),
    ]
