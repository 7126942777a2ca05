/*
 * Bridges SDL's devices to the pads table. Poll starts SDL's controller subsystem on its first
 * call, then on each call matches open_ against SDL's device list, unplugging devices that have
 * gone and adding new ones, and writes each open device's state through pads::Set. A device SDL
 * has a mapping for is opened as a game controller, which fills the standard pad, and every device
 * is also read through its joystick for the raw view. Rumble records motor levels so that Poll can
 * renew them, and Stop releases everything.
 */
#include "platform/host/sdl/sdl_pads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/joystick/pads.h"

namespace host {
namespace {

// SDL's standard buttons and their XInput bits.
constexpr struct {
    SDL_GameControllerButton button;
    WORD bit;
} kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
};

// SDL's triggers run 0..32767.
BYTE Trigger(Sint16 v) { return BYTE(std::clamp((int(v) * 255 + 16383) / 32767, 0, 255)); }

// Rumble lasts this long in SDL unless set again; it is set again halfway.
constexpr Uint32 kRumbleMs = 60000;

// Without a controller only the raw part is written. Trigger scales triggers to a byte, so 32767
// gives 255 and 16384 gives 128.
pads::State Read(SDL_Joystick* j, SDL_GameController* c) {
    pads::State s;
    if (c) {
        XINPUT_GAMEPAD& g = s.pad;
        for (const auto& b : kButtons)
            if (SDL_GameControllerGetButton(c, b.button)) g.wButtons |= b.bit;
        g.bLeftTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        g.bRightTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        g.sThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        g.sThumbLY = pads::FlipY(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        g.sThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        g.sThumbRY = pads::FlipY(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    }
    // Reads at most pads::kRawAxes axes and pads::kRawButtons buttons, with button i becoming bit
    // i; only the first hat sets pov.
    const int axes = std::min(SDL_JoystickNumAxes(j), pads::kRawAxes);
    for (int i = 0; i < axes; ++i) s.raw.axes[i] = SDL_JoystickGetAxis(j, i);
    const int buttons = std::min(SDL_JoystickNumButtons(j), pads::kRawButtons);
    for (int i = 0; i < buttons; ++i)
        if (SDL_JoystickGetButton(j, i)) s.raw.buttons |= 1u << i;
    if (SDL_JoystickNumHats(j) > 0) s.raw.pov = pads::PovOfHat(SDL_JoystickGetHat(j, 0));
    return s;
}

}  // namespace

void SdlPads::Poll() {
    // failed_ makes a failed start final, so later polls return at once without trying again.
    if (!up_) {
        if (failed_) return;
        // The platform's calls read controllers whatever window has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "qz: no controllers: %s\n", SDL_GetError());
            failed_ = true;
            return;
        }
        up_ = true;
    }
    SDL_GameControllerUpdate();  // finds devices plugged in and pulled out, reads them

    // Pulled out: every device SDL no longer lists.
    const int count = SDL_NumJoysticks();
    std::vector<SDL_JoystickID> present;
    for (int i = 0; i < count; ++i) present.push_back(SDL_JoystickGetDeviceInstanceID(i));
    // Each entry is closed before it is erased; its pads identifier is freed only if Plug had
    // given one.
    for (auto it = open_.begin(); it != open_.end();) {
        if (std::find(present.begin(), present.end(), it->instance) == present.end()) {
            if (it->id >= 0) pads::Unplug(it->id);
            Close(*it);
            it = open_.erase(it);
        } else {
            ++it;
        }
    }
    // Plugged in, in SDL's order.
    for (int i = 0; i < count; ++i)
        if (std::none_of(open_.begin(), open_.end(), [&](const Open& o) { return o.instance == present[size_t(i)]; }))
            Add(i);

    const Uint32 now = SDL_GetTicks();
    for (Open& o : open_) {
        if (o.id < 0 || !o.joystick) continue;
        pads::Set(o.id, Read(o.joystick, o.controller));
        // With kRumbleMs at 60000, motors set at tick 1000 are sent again at the first poll at or
        // after 31000, before SDL would stop them at 61000.
        if ((o.low || o.high) && now - o.sent >= kRumbleMs / 2) Rumble(o.id, o.low, o.high);
    }
}

void SdlPads::Add(int deviceIndex) {
    Open o{SDL_JoystickGetDeviceInstanceID(deviceIndex), nullptr, nullptr, -1, 0, 0, 0};
    // A controller's joystick is borrowed from it, not opened again. An unmapped device, or one
    // whose controller fails to open, falls back to a bare joystick.
    if (SDL_IsGameController(deviceIndex)) o.controller = SDL_GameControllerOpen(deviceIndex);
    o.joystick = o.controller ? SDL_GameControllerGetJoystick(o.controller) : SDL_JoystickOpen(deviceIndex);
    if (o.joystick) {
        pads::Device d;
        const char* name = o.controller ? SDL_GameControllerName(o.controller) : SDL_JoystickName(o.joystick);
        std::snprintf(d.name, sizeof d.name, "%s", name ? name : "");
        d.vendor = SDL_JoystickGetVendor(o.joystick);
        d.product = SDL_JoystickGetProduct(o.joystick);
        d.rumble = SDL_JoystickHasRumble(o.joystick) == SDL_TRUE;
        d.axes = SDL_JoystickNumAxes(o.joystick);
        d.buttonCount = SDL_JoystickNumButtons(o.joystick);
        d.hat = SDL_JoystickNumHats(o.joystick) > 0;
        if (o.controller) {
            d.standard = true;
            for (const auto& b : kButtons)
                if (SDL_GameControllerHasButton(o.controller, b.button)) d.buttons |= b.bit;
            d.triggers = SDL_GameControllerHasAxis(o.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
                         SDL_GameControllerHasAxis(o.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
            d.rightStick = SDL_GameControllerHasAxis(o.controller, SDL_CONTROLLER_AXIS_RIGHTX) &&
                           SDL_GameControllerHasAxis(o.controller, SDL_CONTROLLER_AXIS_RIGHTY);
        }
        // Plug returns -1 when no identifier is free; the device then stays open but is never read
        // or rumbled. Otherwise its state is published now instead of at the next poll.
        o.id = pads::Plug(d);
        if (o.id >= 0) pads::Set(o.id, Read(o.joystick, o.controller));
    }
    // The entry is kept even when nothing opened, so its instance counts as known and later polls
    // do not try to add it again.
    open_.push_back(o);
}

void SdlPads::Rumble(int id, WORD low, WORD high) {
    for (Open& o : open_) {
        // Closed entries are skipped. Zero on both motors is sent with duration 0, and Poll then
        // stops renewing.
        if (o.id != id || !o.joystick) continue;
        o.low = low;
        o.high = high;
        o.sent = SDL_GetTicks();
        SDL_JoystickRumble(o.joystick, low, high, (low || high) ? kRumbleMs : 0);
    }
}

// The controller owns its joystick, so a joystick is closed directly only when it was opened
// alone. Both pointers are then nulled, so Poll and Rumble skip the entry.
void SdlPads::Close(Open& o) {
    if (o.controller)
        SDL_GameControllerClose(o.controller);
    else if (o.joystick)
        SDL_JoystickClose(o.joystick);
    o.controller = nullptr;
    o.joystick = nullptr;
}

void SdlPads::Stop() {
    for (Open& o : open_) {
        if (o.id >= 0) pads::Unplug(o.id);
        Close(o);
    }
    open_.clear();
    // The subsystem is quit only if Poll started it. Clearing up_ lets a later Poll start it
    // again.
    if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    up_ = false;
}

}  // namespace host
