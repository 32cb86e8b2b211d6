"""The scanner mode's screen of the search levels' canvas."""
from level_parts.common import obj, comp, label, button, SELECT


def screen():
    return obj("Scanner", [comp("ActiveSwitch", target="Canvas/Scanner")], active=False, children=[
        label("Title", "Scanner"),
        button("Back", ("Canvas/Scanner:ActiveSwitch", "SwitchOff"), (SELECT, "ShowSelect")),
    ])
