#!/usr/bin/env python3
"""Writes the level files under levels/. Run from the repository root:

    python3 tools/make_levels.py

The levels are committed; run this again after changing it.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


from level_parts.common import (obj, comp, label, button, text, icon, counter, face, labelled, panel, stacked,  # noqa: E402
                                SELECT, GAME, LEVEL_NAMES)
from level_parts import world3d, scanner, menu, controls, layout  # noqa: E402


# The places of the carousel: object name, title, a line about it.
PLACES = [
    ("Forest", "The Forest", "Tall trees and a misty glade"),
    ("Harbour", "The Harbour", "Piers, boats and crates"),
    ("Castle", "The Castle", "Walls, towers and a courtyard"),
]


def spine():
    objects = [
        obj("Game", [
            comp("RoyalGame",
                 player="Player", scene3D="Scene3D", maxItems=3,
                 levelItems=[f"Scene3D/Levels/{n}" for n in LEVEL_NAMES],
                 scoreUI="Canvas/Game/Score:TextLabel",
                 endScoreUI="Canvas/EndGame/Time:TextLabel",
                 endScoreUI2="Canvas/EndGame/Earn:TextLabel",
                 pickUpItemSound="Sounds/pickup",
                 timerLabel="Canvas/Game/Timer:TextLabel",
                 timeToGameOver=45.0,
                 arrow="Player/View/Arrow", visionUI="Canvas/Game/Vision:FillSprite",
                 visionTimes=[5.0, 4.0, 3.0],
                 stepsParrent="Scene3D/Trail", screenEffectParent="ScreenEffect",
                 recoveryVisionSpeed=0.5),
            comp("RoyalSelect",
                 helpContainer="Canvas/Help", selectContainer="Canvas/Select",
                 gameContainer="Canvas/Game", endGameContainer="Canvas/EndGame",
                 gameContainer2d="Canvas/Scanner", JoyStick="Canvas/JoyStick",
                 items=[f"Canvas/Select/Carousel/{n}" for n in LEVEL_NAMES],
                 currencyRWC="Canvas/Select/Currency"),
            comp("BestScore", scoreType="BestScore", bestScoreLabel="Canvas/Select/Best/Value:TextLabel"),
            comp("RewardedVideoController", noLockItems=True, currencyLabel="Canvas/Select/Currency/Value:TextLabel"),
            controls.gyro_checker(),
            scanner.game2d(),
        ]),
        obj("Audio", [
            comp("AudioPlayer1", oneShotSoundsSource="Audio/OneShot:AudioSource",
                 loopSoundSource="Audio/Loop:AudioSource",
                 sources=["Audio/OneShot:AudioSource", "Audio/Loop:AudioSource"]),
        ], children=[
            obj("OneShot", [comp("AudioSource")]),
            obj("Loop", [comp("AudioSource", loop=True, volume=0.6)]),
        ]),
        obj("Ads", [
            comp("AdsManager", useRewardBasedVideo=True, timeBetweenIntBanner=60.0),
            comp("MediationManager"),
        ]),
        scanner.audio(),
        controls.settings(),
        world3d.player(controls.view_components()),
        controls.chooser(),
        obj("Scene3D", active=False, children=world3d.scene3d_children()),
        obj("ScreenEffect", active=False),
        obj("Canvas", children=[
            panel(obj("Select", children=[
                text("Title", "Choose a level", "Title"),
                obj("Carousel", children=[
                    panel(obj(n, active=False, children=[
                        text("Name", title, "Heading"), text("About", about, "Caption")]))
                    for n, title, about in PLACES]),
                labelled("Left", "\u00ab", (SELECT, "SwitchLeft"), style="Secondary"),
                labelled("Right", "\u00bb", (SELECT, "SwitchRight"), style="Secondary"),
                labelled("Search", "Search", (SELECT, "Load3d"), (SELECT, "ShowHelp"), style="Accent",
                         sprite="icon_vision", icon_size=100),
                labelled("Scan", "Scanner", (SELECT, "Load2d")),
                panel(obj("Best", children=[
                    icon("Icon", "icon_star", 70, (20, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
                    text("Caption", "Best", "Caption", "Left"), text("Value", "0", "Value", "Left")]), "Badge"),
                panel(obj("Currency", children=[
                    icon("Icon", "icon_coins", 70, (20, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
                    counter("Value")]), "Badge"),
                *scanner.select_buttons(),
                controls.select_look(),
            ]), "Screen"),
            panel(obj("Help", active=False, children=[
                icon("Icon", "icon_vision", 160, (0, 50), anchor=(0.5, 0), pivot=(0.5, 0)),
                text("Heading", "How to play", "Heading"),
                text("Text", "Follow the footsteps to the hidden bot. Vision shows the trail."),
                labelled("Go", "Start", (SELECT, "CloseHelp"), style="Accent", sprite="icon_play", icon_size=80),
                labelled("Back", "Back", (SELECT, "CloseHelp2"), (SELECT, "Close"), style="Secondary"),
            ]), "Dialog"),
            obj("Game", active=False, children=[
                # Badges of their own behind the score and the countdown.
                dict(panel(text("Score", "0", "Value"), "Badge"),
                     children=[icon("Icon", "icon_star", 64, (18, 0), anchor=(0, 0.5), pivot=(0, 0.5))]),
                panel(text("Timer", "00:00", "Value"), "Badge"),
                obj("Vision", [comp("FillSprite", fillAmount=0.0)]),
                stacked(button("VisionButton", (GAME, "BtnVision")), "Vision", "icon_vision", 120),
                labelled("Exit", "Quit", (SELECT, "Close"), style="Secondary"),
            ]),
            panel(obj("EndGame", [comp("ActiveSwitch", target="Canvas/EndGame")], active=False, children=[
                text("Title", "Game over", "Title"),
                text("Time", "", "Value"),
                text("Earn", "", "Value"),
                labelled("Again", "Play again", ("Canvas/EndGame:ActiveSwitch", "SwitchOff"), (SELECT, "Load3d"),
                         (SELECT, "CloseHelp"), style="Accent", sprite="icon_play", icon_size=70),
                labelled("Menu", "Choose a level", ("Canvas/EndGame:ActiveSwitch", "SwitchOff"), (SELECT, "Close"),
                         ("Canvas/Select/Currency:ActiveSwitch", "SwitchOn")),
                # Back to the main menu, by an asynchronous load.
                face(obj("MainMenu", [comp("LoadLevelOnClickAsync", levelName="menu"), comp("Button", onClick=[
                    {"target": "Canvas/EndGame/MainMenu:LoadLevelOnClickAsync", "operation": "OnClick",
                     "arguments": []}])]), "Main menu", "Secondary"),
            ]), "Dialog"),
            scanner.screen(),
            scanner.camera_screen(),
            controls.panel(),
            controls.touch_look(world3d.touch_look()),
            obj("JoyStick", world3d.joystick()),
        ]),
    ]
    # The currency display switches itself back on after a game.
    currency = next(o for o in objects[-1]["children"][0]["children"] if o["name"] == "Currency")
    currency["components"].append(comp("ActiveSwitch", target="Canvas/Select/Currency"))
    return {"name": "spine", "objects": objects, "templates": world3d.templates()}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "levels")
    os.makedirs(root, exist_ok=True)
    for name, level in [("spine", layout.apply(spine())), ("menu", layout.apply(menu.level(), table=layout.MENU, controls={}))]:
        with open(os.path.join(root, name + ".json"), "w") as f:
            json.dump(level, f, indent=2)
            f.write("\n")
    tests = os.path.join(root, "..", "tests", "scenarios", "levels")
    for name, level in [("world_test", world3d.test_world()), ("corridor", world3d.test_corridor())]:
        with open(os.path.join(tests, name + ".json"), "w") as f:
            json.dump(level, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
