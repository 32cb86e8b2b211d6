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
    "Canvas/Select/Scan": rect((0.5, 0.5), (340, 180), (-180, 280)),
    # The camera feed's button beside Scan, the look choice below them, all above the banner.
    "Canvas/Select/Camera": rect((0.5, 0.5), (340, 180), (180, 280)),
    "Canvas/Select/Look": rect((0.5, 0.5), (960, 400), (0, 600)),
    "Canvas/Select/Look/Caption": rect((0, 0), (0, 80), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Select/Look/Gyro": rect((0, 0), (460, 140), (0, 90), pivot=(0, 0)),
    "Canvas/Select/Look/Touch": rect((1, 0), (460, 140), (0, 90), pivot=(1, 0)),
    # In the gyroscope button's place, which it replaces on a phone without one.
    "Canvas/Select/Look/NoGyro": rect((0, 0), (460, 140), (0, 90), pivot=(0, 0)),
    "Canvas/Select/Look/Controls": rect((0.5, 0), (600, 140), (0, 250), pivot=(0.5, 0)),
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
    "Canvas/EndGame/MainMenu": rect((0.5, 0.5), (600, 180), (0, 580)),
    # The scanner: the level's picture behind everything, the gauge under the title, the
    # effects and the creatures at the centre (their tweens move and scale them from there),
    # the three effect buttons in a row (each one's fill is its cooldown) above Back.
    **{f"Canvas/Scanner/{group}/{name}": stretch()
       for group in ("Backgrounds", "BackgroundsInverse") for name in ("Forest", "Harbour", "Castle")},
    "Canvas/Scanner/Title": rect((0.5, 0), (900, 140), (0, 360)),
    "Canvas/Scanner/Gauge": rect((0.5, 0), (900, 60), (0, 480)),
    "Canvas/Scanner/Effect1": rect((0.5, 0.5), (600, 600), (0, -60)),
    "Canvas/Scanner/Effect2": rect((0.5, 0.5), (600, 600), (0, -60)),
    "Canvas/Scanner/Effect3": stretch(),
    **{f"Canvas/Scanner/Items/Creature{i}": rect((0.5, 0.5), (300, 300), (0, -60)) for i in range(6)},
    "Canvas/Scanner/Effect1Button": rect((0.5, 1), (300, 200), (-340, -570)),
    "Canvas/Scanner/Effect2Button": rect((0.5, 1), (300, 200), (0, -570)),
    "Canvas/Scanner/Effect3Button": rect((0.5, 1), (300, 200), (340, -570)),
    **{f"Canvas/Scanner/Effect{i}Button/Caption": rect((0, 0.5), (0, 100), anchor_max=(1, 0.5)) for i in (1, 2, 3)},
    "Canvas/Scanner/Back": rect((0.5, 1), (600, 180), (0, -300)),
    # The camera feed's image with Start and Stop under it.
    "Canvas/CameraFeed/Title": rect((0.5, 0), (900, 140), (0, 360)),
    "Canvas/CameraFeed/Feed": rect((0.5, 0.5), (800, 800), (0, -40)),
    "Canvas/CameraFeed/Start": rect((0.5, 0.5), (380, 160), (-200, 470)),
    "Canvas/CameraFeed/Stop": rect((0.5, 0.5), (380, 160), (200, 470)),
    "Canvas/CameraFeed/Back": rect((0.5, 1), (600, 180), (0, -300)),
    # The control-scheme panel, a screen of its own.
    "Canvas/Controls/Title": rect((0.5, 0), (900, 140), (0, 360)),
    "Canvas/Controls/Simple": rect((0.5, 0.5), (700, 180), (0, -100)),
    "Canvas/Controls/Accelerometer": rect((0.5, 0.5), (700, 180), (0, 130)),
    "Canvas/Controls/Close": rect((0.5, 0.5), (600, 180), (0, 360)),
    # Touch look takes the drags on the rest of the screen.
    "Canvas/TouchLook": stretch(),
    # Bottom-left, above where a banner goes.
    "Canvas/JoyStick": rect((0, 1), (420, 420), (60, -260), pivot=(0, 1)),
}

# The main menu level: the menu in the upper part of the screen, its dialogs (opened over it)
# in the lower part that it leaves free, above the banner; the shop is a screen of its own.
MENU = {
    "Loading/Overlay": stretch(),
    "Loading/Overlay/Label": rect((0.5, 0.5), (900, 200)),
    "Canvas/Menu/Title": rect((0.5, 0), (900, 140), (0, 320)),
    "Canvas/Menu/Currency": rect((1, 0), (480, 200), (-40, 40), pivot=(1, 0)),
    "Canvas/Menu/Currency/Caption": rect((0, 0), (0, 90), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Menu/Currency/Value": rect((0, 0), (0, 100), (0, 95), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Menu/Play": rect((0.5, 0.5), (700, 150), (0, -465)),
    "Canvas/Menu/OpenShop": rect((0.5, 0.5), (700, 150), (0, -295)),
    # The time-based rewards side by side: caption, time left, and the fill of the wait.
    **{k: v for side, name in ((-240, "Gift"), (240, "Film")) for k, v in {
        f"Canvas/Menu/{name}": rect((0.5, 0.5), (440, 180), (side, -100)),
        f"Canvas/Menu/{name}/Caption": rect((0, 0), (0, 90), (0, 10), pivot=(0, 0), anchor_max=(1, 0)),
        f"Canvas/Menu/{name}/Timer": rect((0, 0), (0, 56), (0, 100), pivot=(0, 0), anchor_max=(1, 0)),
        f"Canvas/Menu/{name}/Fill": rect((0, 1), (0, 20), pivot=(0, 1), anchor_max=(1, 1)),
        f"Canvas/Menu/{name}/Effect": stretch(),
    }.items()},
    # The lock items in a row, each lock's overlay over its item; the shared overlays over the
    # global one (the Crown); the multiplier just above the row.
    "Canvas/Menu/Locks": rect((0.5, 0.5), (960, 170), (0, 155)),
    **{k: v for x, name in ((0, "Hat"), (330, "Cape"), (660, "Crown")) for k, v in {
        f"Canvas/Menu/Locks/{name}": rect((0, 0), (300, 170), (x, 0), pivot=(0, 0)),
        f"Canvas/Menu/Locks/{name}/Caption": stretch(),
    }.items()},
    # Each overlay's label along the bottom of what it covers.
    **{f"{path}/Label": rect((0, 1), (0, 50), pivot=(0, 1), anchor_max=(1, 1)) for path in (
        "Canvas/Menu/Locks/Hat/Lock", "Canvas/Menu/Locks/Cape/Lock", "Canvas/Menu/Locks/SimpleLock",
        "Canvas/Menu/Locks/ShopLock")},
    # Under the row's Buy and Use.
    "Canvas/Shop/Potion/Lock/Label": rect((1, 1), (630, 50), pivot=(1, 1)),
    "Canvas/Shop/Shield/Lock/Label": rect((1, 1), (630, 50), pivot=(1, 1)),
    "Canvas/Shop/EntryLock/Label": stretch(),
    "Canvas/Menu/Locks/Hat/Lock": stretch(),
    "Canvas/Menu/Locks/Cape/Lock": stretch(),
    "Canvas/Menu/Locks/SimpleLock": rect((0, 0), (300, 170), (660, 0), pivot=(0, 0)),
    "Canvas/Menu/Locks/ShopLock": rect((0, 0), (300, 170), (660, 0), pivot=(0, 0)),
    "Canvas/Menu/Locks/Multiplier": rect((0.5, 0), (960, 60), (0, -10), pivot=(0.5, 1)),
    "Canvas/Menu/Locks/Multiplier/Value": stretch(),
    "Canvas/Menu/Link": rect((0.5, 0.5), (380, 110), (-200, 315)),
    "Canvas/Menu/StoreLink": rect((0.5, 0.5), (380, 110), (200, 315)),
    "Canvas/RewardDialog/Amount": rect((0.5, 0.5), (900, 140), (0, 480)),
    "Canvas/RewardDialog/Yes": rect((0.5, 0.5), (400, 160), (-220, 680)),
    "Canvas/RewardDialog/Close": rect((0.5, 0.5), (400, 160), (220, 680)),
    "Canvas/SimpleLockDialog/Text": rect((0.5, 0.5), (900, 140), (0, 480)),
    "Canvas/SimpleLockDialog/Yes": rect((0.5, 0.5), (400, 160), (-220, 680)),
    "Canvas/SimpleLockDialog/Close": rect((0.5, 0.5), (400, 160), (220, 680)),
    "Canvas/ShopLockDialog/Price": rect((0.5, 0.5), (900, 100), (0, 420)),
    "Canvas/ShopLockDialog/BuyPrice": rect((0.5, 0.5), (900, 100), (0, 520)),
    "Canvas/ShopLockDialog/Yes": rect((0.5, 0.5), (400, 160), (-220, 680)),
    "Canvas/ShopLockDialog/Close": rect((0.5, 0.5), (400, 160), (220, 680)),
    # The shop: a row per item (caption, price and quantity; Buy and Use at its right), its own
    # purchase dialog below the rows, Close at the bottom.
    "Canvas/Shop/Currency": rect((1, 0), (480, 200), (-40, 40), pivot=(1, 0)),
    "Canvas/Shop/Currency/Caption": rect((0, 0), (0, 90), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Shop/Currency/Value": rect((0, 0), (0, 100), (0, 95), pivot=(0, 0), anchor_max=(1, 0)),
    **{k: v for y, name in ((-350, "Potion"), (0, "Shield")) for k, v in {
        f"Canvas/Shop/{name}": rect((0.5, 0.5), (960, 300), (0, y)),
        f"Canvas/Shop/{name}/Caption": rect((0, 0), (300, 140), pivot=(0, 0)),
        f"Canvas/Shop/{name}/Price": rect((0, 0), (300, 70), (0, 150), pivot=(0, 0)),
        f"Canvas/Shop/{name}/Quantity": rect((0, 0), (300, 70), (0, 220), pivot=(0, 0)),
        f"Canvas/Shop/{name}/Lock": stretch(),
        f"Canvas/Shop/{name}/Buy": rect((1, 0.5), (300, 200), (-330, 0), pivot=(1, 0.5)),
        f"Canvas/Shop/{name}/Use": rect((1, 0.5), (300, 200), (0, 0), pivot=(1, 0.5)),
    }.items()},
    "Canvas/Shop/EntryLock": rect((0.5, 0.5), (960, 90), (0, 200)),
    "Canvas/Shop/Dialog": rect((0.5, 0.5), (960, 300), (0, 400)),
    "Canvas/Shop/Dialog/Price": rect((0, 0), (0, 120), pivot=(0, 0), anchor_max=(1, 0)),
    "Canvas/Shop/Dialog/Yes": rect((0, 1), (460, 160), pivot=(0, 1)),
    "Canvas/Shop/Dialog/Close": rect((1, 1), (460, 160), pivot=(1, 1)),
    "Canvas/Shop/Close": rect((0.5, 1), (600, 180), (0, -300)),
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
