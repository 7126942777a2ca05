// The multimedia joystick calls over the controllers of pads.h.
#include <algorithm>
#include <cstring>

#include "platform/host/host.h"
#include "platform/joystick/joystickapi.h"
#include "platform/joystick/pads.h"

namespace {

// Six axes fill X, Y, Z, R, U, V, and 32 buttons fill every bit of a DWORD mask; both limits are
// reported as wMaxAxes and wMaxButtons.
constexpr UINT kMaxAxes = 6, kMaxButtons = 32;
constexpr DWORD kCentre = 32767;

// -32768..32767 onto 0..65535, 0 onto the centre 32767.
DWORD Axis(int v) {
    // The value is widened to 64 bits so that x * 32768 cannot overflow int. Each half is scaled
    // differently so both ends land exactly: -32768 gives 32767 - 32767 = 0, 32767 gives 32767 +
    // 32768 = 65535, and 0 gives 32767.
    const std::int64_t x = v;
    return DWORD(x < 0 ? kCentre + x * 32767 / 32768 : kCentre + x * 32768 / 32767);
}

// What the joystick calls see of a controller.
struct View {
    DWORD axes[kMaxAxes];  // X Y Z R U V; 0 for axes it does not have
    DWORD buttons;
    DWORD pov;
    UINT axisCount, buttonCount, caps;
};

// The standard pad's buttons 1..10.
constexpr WORD kPadButtons[] = {XINPUT_GAMEPAD_A,
                                XINPUT_GAMEPAD_B,
                                XINPUT_GAMEPAD_X,
                                XINPUT_GAMEPAD_Y,
                                XINPUT_GAMEPAD_LEFT_SHOULDER,
                                XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                XINPUT_GAMEPAD_BACK,
                                XINPUT_GAMEPAD_START,
                                XINPUT_GAMEPAD_LEFT_THUMB,
                                XINPUT_GAMEPAD_RIGHT_THUMB};
// These are the four cross directions; a standard pad that has any of them is given a point of
// view.
constexpr WORD kCross =
    XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_RIGHT;

// A standard pad is mapped from its XInput state by fixed rules. Any other pad has its raw axes,
// buttons and hat copied, cut to what the joystick calls can show. Axes it lacks stay 0 because v
// is value-initialised.
View Look(const pads::Pad& p) {
    View v{};
    const pads::Device& d = p.device;
    if (d.standard) {
        const XINPUT_GAMEPAD& g = p.state.pad;
        v.axes[0] = Axis(g.sThumbLX);
        v.axes[1] = Axis(pads::FlipY(g.sThumbLY));  // downwards grows
        v.axisCount = 2;
        if (d.triggers) {
            // Both triggers share Z. At rest it is 32767, left fully pressed gives 32767 + 32768 =
            // 65535, and right fully pressed gives 32767 - 32767 = 0. Both fully pressed give
            // 32768.
            v.axes[2] = DWORD(kCentre + g.bLeftTrigger * 32768 / 255 - g.bRightTrigger * 32767 / 255);
            v.caps |= JOYCAPS_HASZ;
            ++v.axisCount;
        }
        if (d.rightStick) {
            // R takes the right stick's vertical and U its horizontal, in that order, with Y
            // flipped as on the left stick.
            v.axes[3] = Axis(pads::FlipY(g.sThumbRY));
            v.axes[4] = Axis(g.sThumbRX);
            v.caps |= JOYCAPS_HASR | JOYCAPS_HASU;
            v.axisCount += 2;
        }
        // Bit i of the mask is button i + 1, taken from kPadButtons in order.
        for (int i = 0; i < 10; ++i)
            if (g.wButtons & kPadButtons[i]) v.buttons |= 1u << i;
        v.buttonCount = 10;
        // The cross is packed in PovOfHat's bit order; for example, up and right give 3, which
        // maps to 4500.
        const unsigned hat =
            ((g.wButtons & XINPUT_GAMEPAD_DPAD_UP) ? 1 : 0) | ((g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) ? 2 : 0) |
            ((g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) ? 4 : 0) | ((g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) ? 8 : 0);
        const int pov = pads::PovOfHat(hat);
        // PovOfHat returns -1 for no direction or for two opposing ones, and that becomes
        // JOY_POVCENTERED.
        v.pov = pov < 0 ? JOY_POVCENTERED : DWORD(pov);
        // The capability follows the buttons the device has, not what is held now.
        if (d.buttons & kCross) v.caps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
        return v;
    }
    // A raw device claiming more than six axes shows six, and a negative count shows none.
    v.axisCount = UINT(std::clamp(d.axes, 0, int(kMaxAxes)));
    for (UINT i = 0; i < v.axisCount; ++i) v.axes[i] = Axis(p.state.raw.axes[i]);
    // X and Y need no capability bit; each further axis present sets its own.
    static constexpr UINT kHas[kMaxAxes] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    for (UINT i = 0; i < v.axisCount; ++i) v.caps |= kHas[i];
    v.buttonCount = UINT(std::clamp(d.buttonCount, 0, int(kMaxButtons)));
    // Buttons beyond buttonCount are masked off. A count of 32 is handled apart because shifting
    // 1u by 32 is undefined.
    v.buttons = p.state.raw.buttons & (v.buttonCount >= 32 ? 0xFFFFFFFFu : (1u << v.buttonCount) - 1);
    v.pov = d.hat && p.state.raw.pov >= 0 ? DWORD(p.state.raw.pov) : JOY_POVCENTERED;
    if (d.hat) v.caps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    return v;
}

// The controller `id` after asking the host for the state now; the error for
// an identifier that names none.
const pads::Pad* Find(UINT id, MMRESULT* error, MMRESULT unplugged) {
    // An identifier past the table fails before the host is polled.
    if (id >= UINT(pads::kJoysticks)) {
        *error = JOYERR_PARMS;
        return nullptr;
    }
    // Polling here makes each call see the host as it is now, so a pad plugged in or pulled out
    // since the last call is found or missed.
    host::Current().PollControllers();
    const pads::Pad* p = pads::ById(int(id));
    // The caller chooses which error an empty identifier gets.
    if (!p) *error = unplugged;
    return p;
}

// A UTF-8 name as ASCII: one '?' for each other character, cut to fit.
void CopyName(CHAR* to, const char* from, std::size_t size) {
    // The bound n + 1 < size keeps room for the terminator, so size must be at least 1.
    std::size_t n = 0;
    for (const char* c = from; *c && n + 1 < size; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Bytes 0x80..0xBF are continuation bytes and add nothing, so each multi-byte character
        // becomes a single '?'.
        if (byte < 0x80)
            to[n++] = *c;
        else if (byte >= 0xC0)
            to[n++] = '?';  // a character's first byte; the rest are passed over
    }
    to[n] = 0;
}

}  // namespace

// This counts identifiers, not plugged-in controllers.
UINT joyGetNumDevs() { return UINT(pads::kJoysticks); }

MMRESULT joyGetDevCapsA(UINT_PTR joystickId, JOYCAPSA* caps, UINT size) {
    if (!caps || size != sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
    // Both spellings of -1 are accepted because UINT_PTR may be wider than a 32-bit -1 passed by
    // the caller.
    if (joystickId == UINT_PTR(-1) || joystickId == UINT_PTR(0xFFFFFFFFu)) {
        std::memset(caps, 0, sizeof *caps);
        CopyName(caps->szRegKey, "qz", sizeof caps->szRegKey);
        return JOYERR_NOERROR;
    }
    MMRESULT error;
    // Larger identifiers are folded to kJoysticks so that narrowing to UINT cannot wrap them back
    // into range; Find then answers JOYERR_PARMS.
    const UINT id = joystickId < UINT_PTR(pads::kJoysticks) ? UINT(joystickId) : UINT(pads::kJoysticks);
    const pads::Pad* p = Find(id, &error, JOYERR_PARMS);
    if (!p) return error;
    const View v = Look(*p);
    // The mins, periods and szOEMVxD stay zero from value-initialisation, and caps is written only
    // once all fields are ready.
    JOYCAPSA c{};
    c.wMid = p->device.vendor;
    c.wPid = p->device.product;
    CopyName(c.szPname, p->device.name, sizeof c.szPname);
    c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = 65535;
    c.wNumButtons = v.buttonCount;
    c.wCaps = v.caps;
    c.wMaxAxes = kMaxAxes;
    c.wNumAxes = v.axisCount;
    c.wMaxButtons = kMaxButtons;
    CopyName(c.szRegKey, "qz", sizeof c.szRegKey);
    *caps = c;
    return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT joystickId, JOYINFOEX* info) {
    if (!info || info->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
    MMRESULT error;
    const pads::Pad* p = Find(joystickId, &error, JOYERR_UNPLUGGED);
    if (!p) return error;
    const View v = Look(*p);
    // JOY_RETURNX << i walks through the flags for X..V, which are consecutive bits 0x1..0x20.
    // Axes that were not asked for keep their old values.
    const DWORD flags = info->dwFlags;
    DWORD* axes[kMaxAxes] = {&info->dwXpos, &info->dwYpos, &info->dwZpos, &info->dwRpos, &info->dwUpos, &info->dwVpos};
    for (UINT i = 0; i < kMaxAxes; ++i)
        if (flags & (JOY_RETURNX << i)) *axes[i] = v.axes[i];
    if (flags & JOY_RETURNBUTTONS) {
        info->dwButtons = v.buttons;
        // The count is taken from the same masked value, so buttons beyond buttonCount are never
        // counted.
        info->dwButtonNumber = DWORD(__builtin_popcount(v.buttons));
    }
    if (flags & (JOY_RETURNPOV | JOY_RETURNPOVCTS)) info->dwPOV = v.pov;
    return JOYERR_NOERROR;
}

MMRESULT joyGetPos(UINT joystickId, JOYINFO* info) {
    if (!info) return MMSYSERR_INVALPARAM;
    MMRESULT error;
    const pads::Pad* p = Find(joystickId, &error, JOYERR_UNPLUGGED);
    if (!p) return error;
    const View v = Look(*p);
    *info = {v.axes[0], v.axes[1], v.axes[2], v.buttons & 0xF};
    return JOYERR_NOERROR;
}
