"""Screen rects of the 2D widgets: a pass over a finished level that adds a
RectLayout to every object named in a table of object path -> rect, and stacks
any other widget (one with a TextLabel, Button or FillSprite but no rect) in rows
inside its parent, so that a screen added later is still usable at once.

Units are those of the reference canvas of 1080 x 1920 (docs/levels.md, "Screen layout");
x grows to the right and y downward.
"""

WIDGETS = ("TextLabel", "Button", "FillSprite")


def rect(anchor=(0.5, 0.5), size=(100, 100), position=(0, 0), pivot=None, anchor_max=None):
    """A RectLayout; anchors that meet at `anchor` unless `anchor_max` is given."""
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
              "size": list(size), "position": list(position)}
    if pivot is not None:
        fields["pivot"] = list(pivot)
    return {"type": "RectLayout", "fields": fields}


def stretch(size=(0, 0), position=(0, 0)):
    """Fills the parent rect (less `size`)."""
    return rect((0, 0), size, position, anchor_max=(1, 1))


# The search levels' canvas: one screen at a time, each filling the screen.
SPINE = {
    "Canvas/Select/Title": rect((0.5, 0), (900, 140), (0, 360)),
    "Canvas/Select/Carousel": rect((0.5, 0.5), (600, 200), (0, -250)),
    "Canvas/Select/Carousel/Forest": stretch(),
    "Canvas/Select/Carousel/Harbour": stretch(),
    "Canvas/Select/Carousel/Castle": stretch(),
    "Canvas/Select/Left": rect((0.5, 0.5), (180, 180), (-420, -250)),
    "Canvas/Select/Right": rect((0.5, 0.5), (180, 180), (420, -250)),
    "Canvas/Select/Search": rect((0.5, 0.5), (700, 180), (0, 50)),
    "Canvas/Select/Scan": rect((0.5, 0.5), (700, 180), (0, 280)),
    "Canvas/Select/Best": rect((0, 0), (480, 200), (40, 40), pivot=(0, 0)),
    "Canvas/Select/Best/Caption": rect((0, 0), (0, 90), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Select/Best/Value": rect((0, 0), (0, 100), (0, 95), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Select/Currency": rect((1, 0), (480, 200), (-40, 40), pivot=(1, 0)),
    "Canvas/Select/Currency/Caption": rect((0, 0), (0, 90), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Select/Currency/Value": rect((0, 0), (0, 100), (0, 95), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Help/Text": rect((0.5, 0.5), (960, 500), (0, -300)),
    "Canvas/Help/Go": rect((0.5, 0.5), (600, 180), (0, 150)),
    "Canvas/Help/Back": rect((0.5, 0.5), (600, 180), (0, 380)),
    "Canvas/Game/Score": rect((0, 0), (400, 110), (40, 40), pivot=(0, 0)),
    "Canvas/Game/Timer": rect((1, 0), (400, 110), (-40, 40), pivot=(1, 0)),
    "Canvas/Game/Vision": rect((0.5, 0), (600, 50), (0, 200)),
    "Canvas/Game/VisionButton": rect((1, 1), (260, 260), (-60, -300), pivot=(1, 1)),
    "Canvas/Game/Exit": rect((0.5, 0), (260, 110), (0, 80)),
    "Canvas/EndGame/Title": rect((0.5, 0.5), (900, 160), (0, -450)),
    "Canvas/EndGame/Time": rect((0.5, 0.5), (900, 120), (0, -260)),
    "Canvas/EndGame/Earn": rect((0.5, 0.5), (900, 120), (0, -120)),
    "Canvas/EndGame/Again": rect((0.5, 0.5), (600, 180), (0, 120)),
    "Canvas/EndGame/Menu": rect((0.5, 0.5), (600, 180), (0, 350)),
    "Canvas/Scanner/Title": rect((0.5, 0), (900, 140), (0, 360)),
    "Canvas/Scanner/Back": rect((0.5, 1), (600, 180), (0, -300)),
    # Bottom-left, above where a banner goes.
    "Canvas/JoyStick": rect((0, 1), (420, 420), (60, -260), pivot=(0, 1)),
}

# Extra components that the window's controls need, by object path.
CONTROLS = {
    "Canvas/JoyStick": {"type": "OnScreenJoystick", "fields": {"radius": 150.0}},
}


def _walk(objects, prefix=""):
    for o in objects:
        path = prefix + o["name"]
        yield path, o
        yield from _walk(o.get("children", []), path + "/")


def _is_widget(o):
    return any(c["type"] in WIDGETS for c in o.get("components", []))


def _has_rect(o):
    return any(c["type"] == "RectLayout" for c in o.get("components", []))


def _stack_rows(parent_children):
    """Rows of 160 units, from the top, for widgets that the table does not place."""
    unplaced = [o for o in parent_children if _is_widget(o) and not _has_rect(o)]
    for row, o in enumerate(unplaced):
        o.setdefault("components", []).append(
            rect((0.5, 0), (900, 140), (0, 220 + 170 * row)))


def apply(level, table=SPINE, controls=CONTROLS):
    """Adds the rects of `table` and the components of `controls` to `level` (in place);
    every path named must exist."""
    found = dict(_walk(level["objects"]))
    for path, layout in table.items():
        if path not in found:
            raise KeyError(f"layout: no object {path} in level {level['name']}")
        found[path].setdefault("components", []).append(layout)
    for path, component in controls.items():
        if path not in found:
            raise KeyError(f"layout: no object {path} in level {level['name']}")
        found[path].setdefault("components", []).append(component)
    for _, o in _walk(level["objects"]):
        _stack_rows(o.get("children", []))
    _stack_rows(level["objects"])
    return level
