// The XInput calls over the controllers of pads.h.
#include "platform/joystick/xinput.h"

#include "platform/host/host.h"
#include "platform/joystick/pads.h"

namespace {

// The pad in `slot` after asking the host for the state now; the error when
// the slot is bad or empty.
const pads::Pad* Find(DWORD slot, int* id, DWORD* error) {
    // Slots 4 and up fail before the host is polled.
    if (slot >= XUSER_MAX_COUNT) {
        *error = ERROR_BAD_ARGUMENTS;
        return nullptr;
    }
    // The host is polled on each call so that plugging and state are current.
    host::Current().PollControllers();
    const pads::Pad* p = pads::BySlot(int(slot), id);
    if (!p) *error = ERROR_DEVICE_NOT_CONNECTED;
    return p;
}

}  // namespace

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state) {
    if (!state) return ERROR_BAD_ARGUMENTS;
    DWORD error;
    int id;
    const pads::Pad* p = Find(userIndex, &id, &error);
    if (!p) return error;
    // The packet number is given even while disabled, so it still moves with input while the pad
    // reads as at rest.
    state->dwPacketNumber = p->packet;
    state->Gamepad = pads::Enabled() ? p->state.pad : XINPUT_GAMEPAD{};
    return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration) {
    if (!vibration) return ERROR_BAD_ARGUMENTS;
    DWORD error;
    int id;
    const pads::Pad* p = Find(userIndex, &id, &error);
    if (!p) return error;
    // The speeds are kept whether or not the pad is enabled or has motors, so XInputEnable(TRUE)
    // can send them again.
    pads::SetMotors(id, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed);
    if (pads::Enabled() && p->device.rumble)
        host::Current().Rumble(id, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed);
    return ERROR_SUCCESS;
}

DWORD XInputGetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities) {
    // Any flag bit other than XINPUT_FLAG_GAMEPAD is refused.
    if (!capabilities || (flags & ~XINPUT_FLAG_GAMEPAD)) return ERROR_BAD_ARGUMENTS;
    DWORD error;
    int id;
    const pads::Pad* p = Find(userIndex, &id, &error);
    if (!p) return error;
    const pads::Device& d = p->device;
    XINPUT_CAPABILITIES c{};
    c.Type = XINPUT_DEVTYPE_GAMEPAD;
    c.SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    c.Flags = 0;
    c.Gamepad.wButtons = d.buttons;
    c.Gamepad.bLeftTrigger = c.Gamepad.bRightTrigger = d.triggers ? 0xFF : 0;
    // SHORT(-1) has all 16 bits set, which reports full resolution on that axis.
    c.Gamepad.sThumbLX = c.Gamepad.sThumbLY = SHORT(-1);  // every bit
    c.Gamepad.sThumbRX = c.Gamepad.sThumbRY = d.rightStick ? SHORT(-1) : SHORT(0);
    if (d.rumble) c.Vibration = {0xFFFF, 0xFFFF};
    *capabilities = c;
    return ERROR_SUCCESS;
}

void XInputEnable(BOOL enable) {
    const bool enabled = enable != FALSE;
    // Repeating the current setting does nothing, so the motors are not sent again.
    if (enabled == pads::Enabled()) return;
    pads::SetEnabled(enabled);
    for (int slot = 0; slot < pads::kSlots; ++slot) {
        int id;
        const pads::Pad* p = pads::BySlot(slot, &id);
        if (!p || !p->device.rumble) continue;
        // Turning off sends zero speeds while lowMotor and highMotor keep the program's values;
        // turning on sends those values again. Only pads holding a slot are touched.
        host::Current().Rumble(id, enabled ? p->lowMotor : 0, enabled ? p->highMotor : 0);
    }
}
