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
from level_parts import world3d, scanner, layout  # noqa: E402


def spine():
    trail_steps = [obj(f"Step{i}", position=[0.0, 0.0, 20.0 + 2.2 * i]) for i in range(5)]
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
                 arrow="Arrow", visionUI="Canvas/Game/Vision:FillSprite",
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
            comp("RewardedVideoController", currencyLabel="Canvas/Select/Currency/Value:TextLabel"),
            comp("GyroChecker"),
            comp("PathCreater", steps=[f"Scene3D/Trail/Step{i}" for i in range(5)]),
            comp("Game2d"),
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
        obj("Player", tag="Player", active=False, position=[0.0, 1.0, 0.0]),
        obj("Scene3D", active=False, children=world3d.scene3d_children(trail_steps)),
        obj("Arrow", active=False, position=[0.0, 1.0, 2.0]),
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
            ]),
            scanner.screen(),
            obj("JoyStick"),
        ]),
    ]
    # The currency display switches itself back on after a game.
    objects[-1]["children"][0]["children"][7]["components"] = [comp("ActiveSwitch", target="Canvas/Select/Currency")]
    return {"name": "spine", "objects": objects}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "levels")
    os.makedirs(root, exist_ok=True)
    for name, level in [("spine", layout.apply(spine()))]:
        with open(os.path.join(root, name + ".json"), "w") as f:
            json.dump(level, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
