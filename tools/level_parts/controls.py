"""How the player looks around in a search game: the gyroscope or touch choice
on the selection screen, the control-scheme panel, the settings holder, and
the gyroscope controller on the player's view."""
from level_parts.common import obj, comp, label, button, text, labelled, SELECT
from level_parts.common import panel as looks_like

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
    return looks_like(obj("Look", children=[
        text("Caption", "Look around by", "Caption"),
        labelled("Gyro", "Turning the phone", (CHECKER, "SelectGyro"), style="Secondary"),
        labelled("Touch", "Dragging", (CHECKER, "SelectTouch"), style="Secondary"),
        text("NoGyro", "This phone has no gyroscope: look around by touch", "Note", active=False),
        # The panel is a screen of its own: the selection steps aside while it is open.
        labelled("Controls", "Walk controls", (CHOOSER, "OpenControlsChooser"), (SELECT, "CloseSelect"),
                 style="Secondary"),
    ]))


def panel():
    """The control-scheme panel."""
    return looks_like(obj("Controls", active=False, children=[
        text("Title", "Controls", "Title"),
        text("Caption", "How the player walks", "Caption"),
        labelled("Simple", "Simple", (CHOOSER, "SelectSimpleControls")),
        labelled("Accelerometer", "Tilt to walk", (CHOOSER, "SelectAcceleration")),
        labelled("Close", "Done", (CHOOSER, "CloseControlsChooser"), (SELECT, "ShowSelect"), style="Secondary"),
    ]), "Screen")


def touch_look(components=()):
    return obj("TouchLook", list(components), active=False)
