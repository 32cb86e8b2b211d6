"""How the player looks around in a search game: the gyroscope or touch choice
on the selection screen, the control-scheme panel, the settings holder, and
the gyroscope controller on the player's view."""
from level_parts.common import obj, comp, label, button, SELECT

CHECKER = "Game:GyroChecker"
CHOOSER = "ControlsChooser:ControlsChooser"


def gyro_checker():
    return comp("GyroChecker", gyroScript="Player/View:GyroController", touchScript="Canvas/TouchLook",
                gyroObject="Canvas/Select/Look/Gyro", gyroLabel="Canvas/Select/Look/NoGyro")


def view_components():
    """On the player's view: the gyroscope turns it when the player chooses it."""
    c = comp("GyroController", debug=True)
    c["enabled"] = False
    return [c]


def settings():
    """The settings holder, kept across level loads."""
    return obj("Settings", [comp("GameSettings")])


def chooser():
    """The panel's chooser, an object of its own: it belongs to the level. On the holder's
    object it would go with the copy that a second load of the level destroys, and the
    kept one would point at the first load's panel."""
    return obj("ControlsChooser", [comp("ControlsChooser", controlsContainer="Canvas/Controls")])


def select_look():
    """On the selection screen: look by turning the phone, or by touch."""
    return obj("Look", children=[
        label("Caption", "Look around by"),
        button("Gyro", (CHECKER, "SelectGyro")),
        button("Touch", (CHECKER, "SelectTouch")),
        label("NoGyro", "This phone has no gyroscope: look around by touch", active=False),
        # The panel is a screen of its own: the selection steps aside while it is open.
        button("Controls", (CHOOSER, "OpenControlsChooser"), (SELECT, "CloseSelect")),
    ])


def panel():
    """The control-scheme panel."""
    return obj("Controls", active=False, children=[
        label("Title", "Controls"),
        button("Simple", (CHOOSER, "SelectSimpleControls")),
        button("Accelerometer", (CHOOSER, "SelectAcceleration")),
        button("Close", (CHOOSER, "CloseControlsChooser"), (SELECT, "ShowSelect")),
    ])


def touch_look(components=()):
    return obj("TouchLook", list(components), active=False)
