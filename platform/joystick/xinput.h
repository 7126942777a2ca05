// The XInput calls: the standard pad layout that programs written today expect.
//
//   XInputGetState(slot, state)
//                  the pad in slot 0..3 now: the XINPUT_GAMEPAD_* buttons held,
//                  triggers 0..255, thumbsticks -32768..32767 with y positive
//                  upwards; dwPacketNumber changes when, and only when, any of
//                  these has changed since the last look.
//   XInputSetState(slot, vibration)
//                  sets the left (low-frequency) and right (high-frequency)
//                  motors, 0..65535, until set again; a pad without motors
//                  takes the call and stays still.
//   XInputGetCapabilities(slot, flags, caps)
//                  XINPUT_DEVTYPE_GAMEPAD / XINPUT_DEVSUBTYPE_GAMEPAD, the
//                  buttons the pad has as bits, 0xFF for each trigger and every
//                  bit of each thumbstick axis it has (the resolution), both
//                  motors 0xFFFF when it can rumble.
//   XInputEnable(enable)
//                  FALSE: every pad reads as at rest and stops rumbling (the
//                  program lost the focus); TRUE: back as they are.
//
// Only controllers with the standard layout (a mapping in the host's database)
// have a slot. A pad plugged in takes the lowest free slot and keeps it until
// it is pulled out; a fifth waits unseen until it is plugged in again.
//
// Bad input: a slot of 4 or more, a null pointer or unknown flags get
// ERROR_BAD_ARGUMENTS; an empty slot gets ERROR_DEVICE_NOT_CONNECTED. Nothing is
// written then.
#pragma once

#include "platform/types.h"

using SHORT = std::int16_t;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

constexpr DWORD XUSER_MAX_COUNT = 4;
constexpr DWORD XUSER_INDEX_ANY = 0x000000FF;

constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

// Below these a stick or trigger is best taken as at rest.
constexpr SHORT XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE = 7849;
constexpr SHORT XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE = 8689;
constexpr BYTE XINPUT_GAMEPAD_TRIGGER_THRESHOLD = 30;

constexpr DWORD XINPUT_FLAG_GAMEPAD = 0x00000001;

constexpr BYTE XINPUT_DEVTYPE_GAMEPAD = 0x01;
constexpr BYTE XINPUT_DEVSUBTYPE_GAMEPAD = 0x01;

constexpr WORD XINPUT_CAPS_FFB_SUPPORTED = 0x0001;
constexpr WORD XINPUT_CAPS_WIRELESS = 0x0002;
constexpr WORD XINPUT_CAPS_VOICE_SUPPORTED = 0x0004;
constexpr WORD XINPUT_CAPS_PMD_SUPPORTED = 0x0008;
constexpr WORD XINPUT_CAPS_NO_NAVIGATION = 0x0010;

struct XINPUT_GAMEPAD {
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    SHORT sThumbLX;
    SHORT sThumbLY;
    SHORT sThumbRX;
    SHORT sThumbRY;
};

struct XINPUT_STATE {
    DWORD dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION {
    WORD wLeftMotorSpeed;
    WORD wRightMotorSpeed;
};

struct XINPUT_CAPABILITIES {
    BYTE Type;
    BYTE SubType;
    WORD Flags;
    XINPUT_GAMEPAD Gamepad;
    XINPUT_VIBRATION Vibration;
};

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);
DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);
DWORD XInputGetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities);
void XInputEnable(BOOL enable);
