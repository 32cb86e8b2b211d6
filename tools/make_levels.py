#!/usr/bin/env python3
"""Writes the level files under levels/. Run from the repository root:

    python3 tools/make_levels.py

The levels are committed; run this again after changing it.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


from level_parts.common import obj, comp, label, button, SELECT, GAME, LEVEL_NAMES  # noqa: E402
from level_parts import world3d, scanner, menu, controls, layout  # noqa: E402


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
            obj("Select", children=[
                label("Title", "Choose a level"),
                obj("Carousel", children=[label(n, n, active=False) for n in LEVEL_NAMES]),
                button("Left", (SELECT, "SwitchLeft")),
                button("Right", (SELECT, "SwitchRight")),
                button("Search", (SELECT, "Load3d"), (SELECT, "ShowHelp")),
                button("Scan", (SELECT, "Load2d")),
                obj("Best", children=[label("Caption", "Best score"), label("Value", "0")]),
                obj("Currency", children=[label("Caption", "Coins"), label("Value", "0")]),
                *scanner.select_buttons(),
                controls.select_look(),
            ]),
            obj("Help", active=False, children=[
                label("Text", "Follow the footsteps to the hidden bot. Vision shows the trail."),
                button("Go", (SELECT, "CloseHelp")),
                button("Back", (SELECT, "CloseHelp2"), (SELECT, "Close")),
            ]),
            obj("Game", active=False, children=[
                label("Score", "0"),
                label("Timer", "00:00"),
                obj("Vision", [comp("FillSprite", fillAmount=0.0)]),
                button("VisionButton", (GAME, "BtnVision")),
                button("Exit", (SELECT, "Close")),
            ]),
            obj("EndGame", [comp("ActiveSwitch", target="Canvas/EndGame")], active=False, children=[
                label("Title", "Game over"),
                label("Time", ""),
                label("Earn", ""),
                button("Again", ("Canvas/EndGame:ActiveSwitch", "SwitchOff"), (SELECT, "Load3d"),
                       (SELECT, "CloseHelp")),
                button("Menu", ("Canvas/EndGame:ActiveSwitch", "SwitchOff"), (SELECT, "Close"),
                       ("Canvas/Select/Currency:ActiveSwitch", "SwitchOn")),
                # Back to the main menu, by an asynchronous load.
                obj("MainMenu", [comp("LoadLevelOnClickAsync", levelName="menu"), comp("Button", onClick=[
                    {"target": "Canvas/EndGame/MainMenu:LoadLevelOnClickAsync", "operation": "OnClick",
                     "arguments": []}])]),
            ]),
            scanner.screen(),
            scanner.camera_screen(),
            controls.panel(),
            controls.touch_look(world3d.touch_look()),
            obj("JoyStick", world3d.joystick()),
        ]),
    ]
    # The currency display switches itself back on after a game.
    objects[-1]["children"][0]["children"][7]["components"] = [comp("ActiveSwitch", target="Canvas/Select/Currency")]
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
