// The SDL host's controllers: SDL's game controller API (its mapping
// database gives common pads the standard layout) and its joystick API for
// the raw view, written into platform/joystick/pads.h.
//
// SDL's controller subsystem starts at the first controller call of the
// program (nothing is opened for programs that never ask). Controllers are
// read whether or not the window has the keyboard focus. Each poll takes
// SDL's devices as they are now: a device that is gone is pulled out, a new
// one is plugged in (the lowest free identifier and slot), and every open
// controller's state is read straight from SDL.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/types.h"

namespace host {

class SdlPads {
public:
    ~SdlPads() { Stop(); }
    void Poll();
    void Rumble(int id, WORD low, WORD high);
    // Closes every controller and SDL's controller subsystem.
    void Stop();

private:
    struct Open {
        SDL_JoystickID instance;
        SDL_Joystick* joystick;          // null when it could not be opened
        SDL_GameController* controller;  // null for the raw view only
        int id;                          // joystick identifier, or -1 (none free)
        WORD low, high;                  // motors
        Uint32 sent;                     // when the motors were last set
    };
    void Add(int deviceIndex);
    void Close(Open& open);

    std::vector<Open> open_;
    bool up_ = false, failed_ = false;
};

}  // namespace host
