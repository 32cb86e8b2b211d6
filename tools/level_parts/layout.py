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


def top(y, w, h, x=0):
    """A rect whose top edge is `y` units below the parent's top, centred at `x` from its middle."""
    return rect((0.5, 0), (w, h), (x, y), pivot=(0.5, 0))


def inset(left, top_, right, bottom):
    """The parent rect less these margins."""
    return rect((0, 0), (-(left + right), -(top_ + bottom)), ((left - right) / 2, (top_ - bottom) / 2),
                anchor_max=(1, 1))


def badge(x_anchor=1, x=-40, y=40, w=360, h=110):
    """A counter's badge in a top corner."""
    return rect((x_anchor, 0), (w, h), (x, y), pivot=(x_anchor, 0))


# The search levels' canvas: one screen at a time, each filling the screen.
SPINE = {
    "Canvas/Select/Title": rect((0.5, 0), (900, 140), (0, 330)),
    "Canvas/Select/Carousel": rect((0.5, 0.5), (600, 220), (0, -250)),
    **{k: v for n in ("Forest", "Harbour", "Castle") for k, v in {
        f"Canvas/Select/Carousel/{n}": stretch(),
        f"Canvas/Select/Carousel/{n}/Name": inset(20, 25, 20, 105),
        f"Canvas/Select/Carousel/{n}/About": inset(20, 125, 20, 35),
    }.items()},
    "Canvas/Select/Left": rect((0.5, 0.5), (180, 180), (-420, -250)),
    "Canvas/Select/Right": rect((0.5, 0.5), (180, 180), (420, -250)),
    "Canvas/Select/Search": rect((0.5, 0.5), (700, 180), (0, 50)),
    "Canvas/Select/Scan": rect((0.5, 0.5), (340, 180), (-180, 280)),
    # The camera feed's button beside Scan, the look choice below them, all above the banner.
    "Canvas/Select/Camera": rect((0.5, 0.5), (340, 180), (180, 280)),
    "Canvas/Select/Look": rect((0.5, 0.5), (1000, 430), (0, 590)),
    "Canvas/Select/Look/Caption": rect((0, 0), (-40, 80), (0, 12), pivot=(0.5, 0), anchor_max=(1, 0)),
    "Canvas/Select/Look/Gyro": rect((0, 0), (450, 140), (30, 100), pivot=(0, 0)),
    "Canvas/Select/Look/Touch": rect((1, 0), (450, 140), (-30, 100), pivot=(1, 0)),
    # In the gyroscope button's place, which it replaces on a phone without one.
    "Canvas/Select/Look/NoGyro": rect((0, 0), (450, 140), (30, 100), pivot=(0, 0)),
    "Canvas/Select/Look/Controls": rect((0.5, 0), (600, 140), (0, 262), pivot=(0.5, 0)),
    "Canvas/Select/Best": badge(0, 40),
    "Canvas/Select/Best/Caption": inset(100, 5, 170, 5),
    "Canvas/Select/Best/Value": inset(200, 5, 20, 5),
    "Canvas/Select/Currency": badge(),
    "Canvas/Select/Currency/Value": inset(100, 5, 20, 5),
    # The help: a dialog over the game that starts behind it.
    "Canvas/Help": rect((0.5, 0.5), (920, 1000)),
    "Canvas/Help/Heading": inset(40, 230, 40, 690),
    "Canvas/Help/Text": inset(60, 330, 60, 430),
    "Canvas/Help/Go": rect((0.5, 1), (600, 170), (0, -230), pivot=(0.5, 1)),
    "Canvas/Help/Back": rect((0.5, 1), (600, 150), (0, -50), pivot=(0.5, 1)),
    "Canvas/Game/Score": badge(0, 40),
    "Canvas/Game/Timer": badge(),
    "Canvas/Game/Vision": rect((0.5, 0), (600, 50), (0, 200)),
    "Canvas/Game/VisionButton": rect((1, 1), (260, 260), (-60, -300), pivot=(1, 1)),
    "Canvas/Game/Exit": rect((0.5, 0), (260, 110), (0, 80)),
    "Canvas/EndGame": rect((0.5, 0.5), (920, 1150), (0, 50)),
    "Canvas/EndGame/Title": inset(40, 60, 40, 950),
    "Canvas/EndGame/Time": inset(40, 260, 40, 790),
    "Canvas/EndGame/Earn": inset(40, 380, 40, 670),
    "Canvas/EndGame/Again": rect((0.5, 0), (640, 170), (0, 560), pivot=(0.5, 0)),
    "Canvas/EndGame/Menu": rect((0.5, 0), (640, 150), (0, 760), pivot=(0.5, 0)),
    "Canvas/EndGame/MainMenu": rect((0.5, 0), (640, 150), (0, 950), pivot=(0.5, 0)),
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
    "Canvas/Controls/Caption": rect((0.5, 0.5), (900, 80), (0, -280)),
    "Canvas/Controls/Simple": rect((0.5, 0.5), (700, 180), (0, -100)),
    "Canvas/Controls/Accelerometer": rect((0.5, 0.5), (700, 180), (0, 130)),
    "Canvas/Controls/Close": rect((0.5, 0.5), (600, 180), (0, 360)),
    # Touch look takes the drags on the rest of the screen.
    "Canvas/TouchLook": stretch(),
    # Bottom-left, above where a banner goes.
    "Canvas/JoyStick": rect((0, 1), (420, 420), (60, -260), pivot=(0, 1)),
}

# The main menu level: the way into the game, the shop and the rewards in a column; the
# item tiles below; its dialogs open over it, centred, the menu dimmed beneath them; the
# lava pool shows in the free space under the column; the shop is a screen of its own.
MENU = {
    "Loading/Overlay": stretch(),
    "Loading/Overlay/Label": rect((0.5, 0.5), (900, 200)),
    "Canvas/Menu": rect((0, 0), (0, 1590), pivot=(0.5, 0), anchor_max=(1, 0)),
    "Canvas/Menu/Title": top(170, 900, 170),
    "Canvas/Menu/Tagline": top(340, 900, 70),
    "Canvas/Menu/Currency": badge(),
    "Canvas/Menu/Currency/Value": inset(110, 5, 20, 5),
    "Canvas/Menu/Play": top(450, 700, 170),
    "Canvas/Menu/OpenShop": top(650, 700, 150),
    # The time-based rewards side by side: icon, caption, time left, and the fill of the wait.
    **{k: v for side, name in ((-255, "Gift"), (255, "Film")) for k, v in {
        f"Canvas/Menu/{name}": top(840, 490, 210, side),
        f"Canvas/Menu/{name}/Caption": inset(150, 18, 20, 116),
        f"Canvas/Menu/{name}/Timer": inset(150, 100, 20, 46),
        f"Canvas/Menu/{name}/Fill": inset(150, 170, 30, 24),
        f"Canvas/Menu/{name}/Effect": stretch(),
    }.items()},
    # The lock items in a row under their heading, each lock's overlay over its item; the shared
    # overlays over the global one (the Crown); the multiplier at the heading's right.
    "Canvas/Menu/Locks": top(1090, 960, 330),
    "Canvas/Menu/Locks/Heading": rect((0, 0), (480, 70), pivot=(0, 0)),
    **{k: v for x, name in ((0, "Hat"), (330, "Cape"), (660, "Crown")) for k, v in {
        f"Canvas/Menu/Locks/{name}": rect((0, 0), (300, 240), (x, 90), pivot=(0, 0)),
        f"Canvas/Menu/Locks/{name}/Caption": inset(10, 110, 10, 80),
    }.items()},
    **{f"{path}/Label": inset(0, 170, 0, 16) for path in (
        "Canvas/Menu/Locks/Hat/Lock", "Canvas/Menu/Locks/Cape/Lock", "Canvas/Menu/Locks/SimpleLock",
        "Canvas/Menu/Locks/ShopLock")},
    "Canvas/Menu/Locks/Hat/Lock": stretch(),
    "Canvas/Menu/Locks/Cape/Lock": stretch(),
    "Canvas/Menu/Locks/SimpleLock": rect((0, 0), (300, 240), (660, 90), pivot=(0, 0)),
    "Canvas/Menu/Locks/ShopLock": rect((0, 0), (300, 240), (660, 90), pivot=(0, 0)),
    "Canvas/Menu/Locks/Multiplier": rect((1, 0), (420, 70), pivot=(1, 0)),
    "Canvas/Menu/Locks/Multiplier/Caption": inset(20, 5, 176, 5),
    "Canvas/Menu/Locks/Multiplier/Times": inset(250, 5, 126, 5),
    "Canvas/Menu/Locks/Multiplier/Value": inset(300, 5, 20, 5),
    "Canvas/Menu/Link": top(1460, 460, 120),
    # Under it, on the platforms that offer it.
    "Canvas/Menu/StoreLink": top(1600, 460, 120),
    # The dialogs: a card in the middle of the screen, icon and title at the top, the answer
    # buttons along the bottom.
    **{k: v for name in ("RewardDialog", "SimpleLockDialog", "ShopLockDialog") for k, v in {
        f"Canvas/{name}": rect((0.5, 0.5), (920, 720)),
        f"Canvas/{name}/Yes": rect((0, 1), (400, 160), (40, -40), pivot=(0, 1)),
        f"Canvas/{name}/Close": rect((1, 1), (400, 160), (-40, -40), pivot=(1, 1)),
    }.items()},
    "Canvas/RewardDialog/Title": inset(40, 190, 40, 450),
    "Canvas/RewardDialog/Amount": inset(40, 290, 40, 300),
    "Canvas/SimpleLockDialog/Text": inset(40, 200, 40, 300),
    "Canvas/ShopLockDialog/Title": inset(40, 190, 40, 450),
    "Canvas/ShopLockDialog/PriceCaption": inset(40, 290, 480, 350),
    "Canvas/ShopLockDialog/Price": inset(470, 290, 40, 350),
    "Canvas/ShopLockDialog/BuyPriceCaption": inset(40, 390, 480, 250),
    "Canvas/ShopLockDialog/BuyPrice": inset(470, 390, 40, 250),
    # The shop: its title and coins at the top, a card per item (icon, name, price and quantity;
    # Buy and Use at its right), the bonus entry's lock under them, its purchase dialog over
    # them, Back at the bottom.
    "Canvas/Shop/Title": rect((0, 0), (560, 130), (40, 40), pivot=(0, 0)),
    "Canvas/Shop/Currency": badge(),
    "Canvas/Shop/Currency/Value": inset(110, 5, 20, 5),
    **{k: v for y, name in ((240, "Potion"), (580, "Shield")) for k, v in {
        f"Canvas/Shop/{name}": top(y, 1000, 300),
        f"Canvas/Shop/{name}/Caption": inset(180, 25, 410, 195),
        f"Canvas/Shop/{name}/Price": inset(250, 120, 410, 114),
        f"Canvas/Shop/{name}/Owned": inset(180, 200, 690, 40),
        f"Canvas/Shop/{name}/Quantity": inset(320, 195, 420, 35),
        f"Canvas/Shop/{name}/Lock": stretch(),
        f"Canvas/Shop/{name}/Lock/Label": inset(585, 228, 25, 8),
        f"Canvas/Shop/{name}/Buy": rect((1, 0), (190, 180), (-240, 40), pivot=(1, 0)),
        f"Canvas/Shop/{name}/Use": rect((1, 0), (190, 180), (-25, 40), pivot=(1, 0)),
    }.items()},
    "Canvas/Shop/EntryLock": top(920, 900, 90),
    "Canvas/Shop/EntryLock/Label": inset(30, 5, 30, 5),
    "Canvas/Shop/Dialog": rect((0.5, 0.5), (920, 560), (0, 60)),
    "Canvas/Shop/Dialog/Title": inset(40, 50, 40, 420),
    "Canvas/Shop/Dialog/Price": inset(470, 180, 40, 290),
    "Canvas/Shop/Dialog/Yes": rect((0, 1), (400, 160), (40, -40), pivot=(0, 1)),
    "Canvas/Shop/Dialog/Close": rect((1, 1), (400, 160), (-40, -40), pivot=(1, 1)),
    "Canvas/Shop/Close": rect((0.5, 1), (600, 160), (0, -190), pivot=(0.5, 1)),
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
