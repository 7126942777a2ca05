// The controllers plugged in, whatever host reads them: the hosts write here
// (plugged in, pulled out, the state now), the joystick and XInput calls read.
//
// Each controller has a joystick identifier (0..15) and, when it has the
// standard pad layout, an XInput slot (0..3): both the lowest free when it is
// plugged in, kept until it is pulled out. A controller shows two ways:
//   - the standard layout (XInput's): buttons as XINPUT_GAMEPAD_* bits,
//     triggers 0..255, sticks -32768..32767 with y positive upwards;
//   - raw: the device's own axes (-32768..32767, as the host numbers them),
//     buttons and first hat (a point of view in hundredths of a degree).
// Every change of either view counts a new packet.
#pragma once

#include <cstdint>

#include "platform/joystick/xinput.h"

namespace pads {

constexpr int kJoysticks = 16;  // joystick identifiers
constexpr int kSlots = 4;       // XInput slots
constexpr int kRawAxes = 6;
constexpr int kRawButtons = 32;
constexpr int kHatCentred = -1;

// What a controller is, as the host finds it when it is plugged in.
struct Device {
    char name[64] = {};  // UTF-8
    WORD vendor = 0, product = 0;
    bool standard = false;    // has the standard pad layout
    bool rumble = false;      // has motors
    WORD buttons = 0;         // standard: the XINPUT_GAMEPAD_* buttons it has
    bool triggers = false;    // standard: has both triggers
    bool rightStick = false;  // standard: has the right stick
    int axes = 0;             // raw: axes (up to kRawAxes are seen)
    int buttonCount = 0;      // raw: buttons (up to kRawButtons are seen)
    bool hat = false;         // raw: has a hat
};

// Its raw state.
struct Raw {
    SHORT axes[kRawAxes] = {};
    DWORD buttons = 0;      // bit n: button n
    int pov = kHatCentred;  // hundredths of a degree, or kHatCentred
};

struct State {
    XINPUT_GAMEPAD pad = {};  // standard devices only
    Raw raw;
};

// ---- for hosts ----
// A controller plugged in: its joystick identifier, or -1 when all are taken.
int Plug(const Device& device);
// The controller with that identifier pulled out (its identifier and slot free).
void Unplug(int id);
// The controller's state now; a new packet when it differs from the last.
void Set(int id, const State& state);
// Forgets every controller (a new host).
void Reset();

// ---- for the calls ----
struct Pad {
    Device device;
    State state;
    DWORD packet = 0;
    int slot = -1;                     // XInput slot, or -1
    WORD lowMotor = 0, highMotor = 0;  // as the program last set them
};
// The controller with joystick identifier `id`, or null.
const Pad* ById(int id);
// The controller in XInput slot `slot`, or null; its joystick identifier in *id.
const Pad* BySlot(int slot, int* id = nullptr);
// Keeps the motor speeds the program set for controller `id`.
void SetMotors(int id, WORD low, WORD high);
// XInputEnable's switch: while off, pads read as at rest and stay still.
bool Enabled();
void SetEnabled(bool enabled);
// A y axis turned over, downwards growing to upwards growing or back:
// -32768..32767 onto 32767..-32768, 0 staying 0, both ends reached.
SHORT FlipY(int v);
// A hat's directions (up 1, right 2, down 4, left 8) as a point of view.
int PovOfHat(unsigned bits);

}  // namespace pads
