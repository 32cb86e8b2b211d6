// The controls of `seeker play`, for --help: in the executable itself, which opens the
// window's module only when a window is asked for.

#include "app/lib/play.h"

namespace seeker {

const char* const kPlayControls =
    "  mouse or touch     press buttons; tap objects; drag the joystick (bottom left) to walk;\n"
    "                     drag anywhere else to look around\n"
    "  W A S D, arrows    walk (the joystick's keys); without a joystick on screen they move\n"
    "                     the focus over the buttons\n"
    "  Tab, Shift+Tab     move the focus over the buttons\n"
    "  Enter, Space       press the focused button (or close the ad on screen)\n"
    "  Escape             close the ad on screen\n"
    "  I J K L            look up, left, down, right\n"
    "  right mouse drag   tilts the virtual phone (a controller's gyroscope does it too)\n"
    "  F1 or `            show or hide the inspector\n"
    "  game controller    left stick walks, right stick looks, A presses, B closes an ad,\n"
    "                     the d-pad moves the focus, Back shows the inspector\n";

}  // namespace seeker
