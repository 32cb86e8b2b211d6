"""The scanner mode's screen of the search levels' canvas, its sound player, and
the camera feed's screen."""
from level_parts.common import obj, comp, label, button, text, labelled, panel, SELECT, LEVEL_NAMES

SCANNER = "Canvas/Scanner"
G2D = "Game:Game2d"
CREATURES = 6
FRAMES = 6


def picture(name, texture, extra=(), active=True, position=None):
    return obj(name, [comp("TextureWidget", mainTexture=texture, materialTexture=texture), *extra],
               active=active, position=position)


def tween(kind, enabled=False, **fields):
    c = comp(kind, **fields)
    c["enabled"] = enabled
    return c


def effect_button(name, operation, caption):
    b = button(name, (G2D, operation))
    b["components"].append(comp("FillSprite", fillAmount=1.0))
    # A label of its own, drawn over the cooldown fill.
    b["children"] = [label("Caption", caption)]
    b["components"][0].setdefault("fields", {})["style"] = "Accent"
    return b


def screen():
    backgrounds = [picture(n, f"Scanner/bg_{n}", active=False) for n in LEVEL_NAMES]
    inverse = [picture(n, f"Scanner/bg_{n}_inverse", active=False) for n in LEVEL_NAMES]
    items = [picture(f"Creature{i}", f"Scanner/creature_{i}", [
        tween("TweenPosition", duration=0.0),
        tween("TweenScale", duration=0.0, **{"from": [0.0, 0.0, 1.0], "to": [1.0, 1.0, 1.0]}),
    ], active=False) for i in range(CREATURES)]
    return obj("Scanner", [comp("ActiveSwitch", target=SCANNER)], active=False, children=[
        obj("Backgrounds", children=backgrounds),
        obj("BackgroundsInverse", children=inverse),
        text("Title", "Scanner", "Title"),
        obj("Gauge", [comp("FillSprite", fillAmount=0.0)]),
        picture("Effect1", "Scanner/sweep_0", [
            comp("SpriteAnimation", frames=[f"Scanner/sweep_{i}" for i in range(FRAMES)], framesPerSecond=12.0),
            tween("TweenScale", duration=0.4, **{"from": [0.2, 0.2, 1.0], "to": [3.0, 3.0, 1.0]}),
        ], active=False),
        picture("Effect2", "Scanner/wave_0", [
            comp("SpriteAnimation", frames=[f"Scanner/wave_{i}" for i in range(FRAMES)], framesPerSecond=12.0),
            tween("TweenPosition", duration=0.6, **{"from": [0.0, -300.0, 0.0], "to": [0.0, 300.0, 0.0]}),
        ], active=False),
        obj("Effect3", [tween("TweenScale", duration=0.3, **{"from": [1.1, 1.1, 1.0], "to": [1.0, 1.0, 1.0]})]),
        obj("Items", children=items),
        obj("Thump", position=[0.0, 300.0, 0.0]),
        effect_button("Effect1Button", "BtnEffect1", "Sweep"),
        effect_button("Effect2Button", "BtnEffect2", "Wave"),
        effect_button("Effect3Button", "BtnEffect3", "Pulse"),
        labelled("Back", "Back", ("Canvas/Scanner:ActiveSwitch", "SwitchOff"),
                 ("ScannerAudio:AudioPlayer2", "StopLoopSound", ""), (SELECT, "ShowSelect"), style="Secondary"),
    ])


def game2d():
    s = SCANNER
    return comp("Game2d",
                gameItems=[f"{s}/Items/Creature{i}" for i in range(CREATURES)],
                valueRadarSprite=f"{s}/Gauge:FillSprite",
                radarSound="Sounds/radar_loop", itemSound="Sounds/item",
                thump=f"{s}/Thump",
                backgrounds=[f"{s}/Backgrounds/{n}" for n in LEVEL_NAMES],
                backgroundsInverse=[f"{s}/BackgroundsInverse/{n}" for n in LEVEL_NAMES],
                itemExistTime=4.0,
                tweeners_effect_1=[f"{s}/Effect1:TweenScale"],
                animations_effect_1=[f"{s}/Effect1:SpriteAnimation"],
                effect_1=f"{s}/Effect1",
                tweeners_effect_2=[f"{s}/Effect2:TweenPosition"],
                animations_effect_2=[f"{s}/Effect2:SpriteAnimation"],
                effect_2=f"{s}/Effect2",
                tweeners_effect_3=[f"{s}/Effect3:TweenScale"],
                buttonsUI=[f"{s}/Effect{i}Button:Button" for i in (1, 2, 3)],
                timersEffects=[5.0, 8.0, 12.0],
                curTimersEffects=[0.0, 0.0, 0.0],
                skanerSound="ScannerAudio/Scanner:AudioSource")


def audio():
    """The scanner's sound player: the radar loop, the item sound, the scanner sound."""
    return obj("ScannerAudio", [
        comp("AudioPlayer2", oneShotSoundsSource="ScannerAudio/OneShot:AudioSource",
             loopSoundSource="ScannerAudio/Loop:AudioSource",
             sources=["ScannerAudio/OneShot:AudioSource", "ScannerAudio/Loop:AudioSource",
                      "ScannerAudio/Scanner:AudioSource"]),
    ], children=[
        obj("OneShot", [comp("AudioSource")]),
        obj("Loop", [comp("AudioSource", loop=True, volume=0.5)]),
        obj("Scanner", [comp("AudioSource", clip="Sounds/scanner")]),
    ])


def camera_screen():
    """The live camera image on a screen of its own."""
    feed = "Canvas/CameraFeed/Feed:WebCamHandler"
    return panel(obj("CameraFeed", [comp("ActiveSwitch", target="Canvas/CameraFeed")], active=False, children=[
        text("Title", "Camera", "Title"),
        obj("Feed", [comp("TextureWidget"), comp("WebCamHandler")]),
        labelled("Start", "Start", (feed, "StartWebCam")),
        labelled("Stop", "Stop", (feed, "StopWebCam"), style="Secondary"),
        labelled("Back", "Back", (feed, "StopWebCam"), ("Canvas/CameraFeed:ActiveSwitch", "SwitchOff"),
                 (SELECT, "ShowSelect"), style="Secondary"),
    ]), "Screen")


def select_buttons():
    """What the selection screen gains: the camera feed's button."""
    return [
        labelled("Camera", "Camera", (SELECT, "CloseSelect"), ("Canvas/CameraFeed:ActiveSwitch", "SwitchOn"),
                 ("Canvas/CameraFeed/Feed:WebCamHandler", "StartWebCam")),
    ]
