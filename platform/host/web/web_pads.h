// The web host's controllers: the browser's Gamepad API, written into
// platform/joystick/pads.h. A pad with the browser's standard mapping has the
// standard layout (an XInput pad); any other shows its axes and buttons raw
// (the browser gives no hats). Each poll reads navigator.getGamepads() as it
// is now: a pad gone from its place is pulled out, a new one plugged in.
// Rumble goes to the pad's vibration actuator ("dual-rumble"), renewed while
// it lasts, as browsers end each effect after a few seconds.
#pragma once

#include "platform/types.h"

namespace host {

class WebPads {
public:
    void Poll();
    void Rumble(int id, WORD low, WORD high);

private:
    static constexpr int kPlaces = 8;                      // the browser's gamepad indexes looked at
    int ids_[kPlaces] = {-1, -1, -1, -1, -1, -1, -1, -1};  // joystick identifier at each place
    char names_[kPlaces][64] = {};
};

}  // namespace host
