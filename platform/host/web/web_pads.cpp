/*
 * Reads the browser's gamepads on each poll into a flat int array and a name buffer, then turns
 * each place's fields into plug, unplug and state calls on the pads layer. ids_ holds each place's
 * pads id, negative when there is none, and names_ holds the id text it was plugged with, so a
 * different name at the same place counts as a new pad. Rumble maps a pads id back to its place
 * and starts a vibration effect, which each poll renews while it stays set.
 */
#include "platform/host/web/web_pads.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/joystick/pads.h"

// JavaScript, not C++: kept out of the formatter.
// clang-format off
// Fills kFields ints per place of navigator.getGamepads() (up to `places`):
// connected, standard mapping, axes, buttons, has vibration, then 8 axes
// (-32768..32767) and 32 buttons (the value 0..255, plus 256 when pressed),
// and its id (UTF-8) in 64 bytes per place. Renews rumble effects that run out.
EM_JS(void, qz_web_gamepads, (int* out, int places, char* names), {
    const pads = (navigator.getGamepads && navigator.getGamepads()) || [];
    const fields = 45;
    for (let i = 0; i < places; ++i) {
        // out is a byte address, so shifting it by 2 gives its HEAP32 index; each place takes 45
        // ints, so place 2 starts 90 ints in.
        const base = (out >> 2) + i * fields;
        // Cleared first, so a missing or disconnected place reads as all zero with an empty name.
        HEAP32.fill(0, base, base + fields);
        HEAPU8[names + i * 64] = 0;
        const p = pads[i];
        if (!p || !p.connected) continue;
        HEAP32[base] = 1;
        HEAP32[base + 1] = p.mapping == 'standard' ? 1 : 0;
        HEAP32[base + 2] = p.axes.length;
        HEAP32[base + 3] = p.buttons.length;
        HEAP32[base + 4] = p.vibrationActuator ? 1 : 0;
        // An axis in -1..1 is scaled by 32768 and clamped: 1.0 gives 32768, which is clamped to
        // 32767, and -1.0 gives -32768.
        for (let a = 0; a < Math.min(8, p.axes.length); ++a)
            HEAP32[base + 5 + a] = Math.max(-32768, Math.min(32767, Math.round(p.axes[a] * 32768)));
        for (let b = 0; b < Math.min(32, p.buttons.length); ++b) {
            const button = p.buttons[b];
            // A button may be an object or a bare number; a value of 0.5 rounds 127.5 to 128, and
            // a bare number counts as pressed only above 0.5.
            const value = Math.round((typeof button == 'object' ? button.value : button) * 255);
            const pressed = typeof button == 'object' ? button.pressed : button > 0.5;
            HEAP32[base + 13 + b] = Math.max(0, Math.min(value, 255)) | (pressed ? 256 : 0);
        }
        // At most 64 bytes, terminator included, so a long id is cut to fit its slot.
        stringToUTF8(String(p.id || ""), names + i * 64, 64);
    }
    const rumble = Module.qzRumble || {};
    const now = performance.now();
    for (const i in rumble) {
        const r = rumble[i], p = pads[i];
        // A stored effect is replayed once 2.5 s have passed since its last start, well inside its
        // 5 s duration, so rumble continues until it is changed.
        if (!p || !p.vibrationActuator || now - r.at < 2500) continue;
        r.at = now;
        p.vibrationActuator.playEffect('dual-rumble', {duration: 5000, strongMagnitude: r.low, weakMagnitude: r.high});
    }
});

EM_JS(void, qz_web_rumble, (int place, int low, int high), {
    const pads = (navigator.getGamepads && navigator.getGamepads()) || [];
    const p = pads[place];
    Module.qzRumble = Module.qzRumble || {};
    delete Module.qzRumble[place];
    if (!p || !p.vibrationActuator) return;
    if (!low && !high) {
        if (p.vibrationActuator.reset) p.vibrationActuator.reset();
        return;
    }
    Module.qzRumble[place] = {low: low / 65535, high: high / 65535, at: performance.now()};
    p.vibrationActuator.playEffect('dual-rumble', {duration: 5000, strongMagnitude: low / 65535, weakMagnitude: high / 65535});
});
// clang-format on

namespace host {
namespace {

// Must equal the 45 in qz_web_gamepads: 5 header fields, 8 axes and 32 buttons.
constexpr int kFields = 45;
// kButton0 works out to 13, right after the eight axes.
enum { kConnected, kStandard, kAxes, kButtons, kVibration, kAxis0, kButton0 = kAxis0 + 8 };
constexpr int kPressed = 256;

// The standard mapping's buttons 0..15 as XInput bits (6 and 7 are the triggers).
constexpr WORD kStandardBits[16] = {XINPUT_GAMEPAD_A,
                                    XINPUT_GAMEPAD_B,
                                    XINPUT_GAMEPAD_X,
                                    XINPUT_GAMEPAD_Y,
                                    XINPUT_GAMEPAD_LEFT_SHOULDER,
                                    XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                    0,
                                    0,
                                    XINPUT_GAMEPAD_BACK,
                                    XINPUT_GAMEPAD_START,
                                    XINPUT_GAMEPAD_LEFT_THUMB,
                                    XINPUT_GAMEPAD_RIGHT_THUMB,
                                    XINPUT_GAMEPAD_DPAD_UP,
                                    XINPUT_GAMEPAD_DPAD_DOWN,
                                    XINPUT_GAMEPAD_DPAD_LEFT,
                                    XINPUT_GAMEPAD_DPAD_RIGHT};

// The name and USB ids in a gamepad's id: Chromium's "Name (STANDARD GAMEPAD
// Vendor: 045e Product: 028e)", Firefox's "045e-028e-Name".
void ParseId(const char* id, pads::Device* d) {
    const char* vendor = std::strstr(id, "Vendor: ");
    const char* product = std::strstr(id, "Product: ");
    if (vendor && product) {
        // "Vendor: " is 8 characters and "Product: " is 9, so parsing starts at the hex digits:
        // "Vendor: 045e" gives 0x045e.
        d->vendor = WORD(std::strtoul(vendor + 8, nullptr, 16));
        d->product = WORD(std::strtoul(product + 9, nullptr, 16));
        // The name is the text before " (", or the whole id when there is none.
        const char* open = std::strstr(id, " (");
        const int length = open ? int(open - id) : int(std::strlen(id));
        std::snprintf(d->name, sizeof d->name, "%.*s", length, id);
        return;
    }
    unsigned v, p;
    int used = 0;
    // %n records the characters consumed; only 10 (four hex digits, a dash, four more, a dash)
    // counts as a match, and otherwise the whole id becomes the name.
    if (std::sscanf(id, "%4x-%4x-%n", &v, &p, &used) == 2 && used == 10) {
        d->vendor = WORD(v);
        d->product = WORD(p);
        id += used;
    }
    std::snprintf(d->name, sizeof d->name, "%s", id);
}

}  // namespace

void WebPads::Poll() {
    int fields[kPlaces * kFields];
    char names[kPlaces * 64];
    qz_web_gamepads(fields, kPlaces, names);
    for (int place = 0; place < kPlaces; ++place) {
        const int* f = fields + place * kFields;
        const char* name = names + place * 64;
        // Gone, or another pad in its place: pulled out.
        if (ids_[place] >= 0 && (!f[kConnected] || std::strcmp(names_[place], name) != 0)) {
            pads::Unplug(ids_[place]);
            ids_[place] = -1;
        }
        if (!f[kConnected]) continue;
        // The mapping below reads axes 0..3 and buttons 0..15, so a pad reported as standard with
        // fewer of either is handled as raw.
        const bool standard = f[kStandard] && f[kAxes] >= 4 && f[kButtons] >= 16;
        if (ids_[place] < 0) {
            pads::Device d;
            ParseId(name, &d);
            d.standard = standard;
            d.rumble = f[kVibration] != 0;
            d.axes = f[kAxes];
            d.buttonCount = f[kButtons];
            if (standard) {
                d.buttons = 0xF3FF;  // all fourteen
                d.triggers = d.rightStick = true;
            }
            ids_[place] = pads::Plug(d);
            std::snprintf(names_[place], sizeof names_[place], "%s", name);
            // When Plug refuses, the place stays negative and is tried again on the next poll.
            if (ids_[place] < 0) continue;
        }
        pads::State s;
        for (int a = 0; a < pads::kRawAxes && a < f[kAxes]; ++a) s.raw.axes[a] = SHORT(f[kAxis0 + a]);
        for (int b = 0; b < pads::kRawButtons && b < f[kButtons]; ++b)
            if (f[kButton0 + b] & kPressed) s.raw.buttons |= 1u << b;
        if (standard) {
            XINPUT_GAMEPAD& g = s.pad;
            for (int b = 0; b < 16; ++b)
                if (f[kButton0 + b] & kPressed) g.wButtons |= kStandardBits[b];
            // The trigger takes the analog value's low 8 bits, with the pressed flag stripped.
            g.bLeftTrigger = BYTE(f[kButton0 + 6] & 255);
            g.bRightTrigger = BYTE(f[kButton0 + 7] & 255);
            g.sThumbLX = SHORT(f[kAxis0]);
            // The Gamepad standard mapping reports up as negative on axes 1 and 3, so those pass
            // through pads::FlipY.
            g.sThumbLY = pads::FlipY(f[kAxis0 + 1]);
            g.sThumbRX = SHORT(f[kAxis0 + 2]);
            g.sThumbRY = pads::FlipY(f[kAxis0 + 3]);
        }
        pads::Set(ids_[place], s);
    }
}

void WebPads::Rumble(int id, WORD low, WORD high) {
    // Every place holding this id gets the request; an id that no place holds does nothing.
    for (int place = 0; place < kPlaces; ++place)
        if (ids_[place] == id) qz_web_rumble(place, low, high);
}

}  // namespace host
