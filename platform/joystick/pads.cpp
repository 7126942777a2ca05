/*
 * Keeps the single table of controllers that hosts write and the joystick and XInput calls read.
 * It sits in a function-local static, so it exists from first use. Plug takes the lowest free
 * identifier and, for standard pads, the lowest free XInput slot; Unplug frees both by wiping the
 * entry. Set stores new state and advances one packet counter shared by all controllers, but only
 * when something changed. The motor speeds and the enabled switch are kept here for the XInput
 * calls; Reset empties everything.
 */
#include "platform/joystick/pads.h"

#include <cstring>

namespace pads {
namespace {

struct Table {
    bool used[kJoysticks] = {};
    Pad pads[kJoysticks];
    DWORD packets = 0;  // packet numbers run on across controllers
    bool enabled = true;
};

Table& T() {
    static Table table;
    return table;
}

bool SameState(const State& a, const State& b) {
    return std::memcmp(&a.pad, &b.pad, sizeof a.pad) == 0 &&
           std::memcmp(a.raw.axes, b.raw.axes, sizeof a.raw.axes) == 0 && a.raw.buttons == b.raw.buttons &&
           a.raw.pov == b.raw.pov;
}

}  // namespace

int Plug(const Device& device) {
    Table& t = T();
    int id = 0;
    while (id < kJoysticks && t.used[id]) ++id;
    if (id == kJoysticks) return -1;
    t.used[id] = true;
    Pad& pad = t.pads[id];
    // The entry is cleared first so nothing left by an earlier controller at this identifier
    // survives.
    pad = Pad{};
    pad.device = device;
    // The terminator is forced so that a full 64-byte host name still reads as a string.
    pad.device.name[sizeof pad.device.name - 1] = 0;
    pad.packet = ++t.packets;
    if (device.standard) {
        // A fifth standard pad finds no free slot and keeps slot -1, staying unseen by XInput
        // until a later Plug.
        for (int slot = 0; slot < kSlots; ++slot)
            if (!BySlot(slot)) {
                pad.slot = slot;
                break;
            }
    }
    return id;
}

void Unplug(int id) {
    if (id < 0 || id >= kJoysticks) return;
    T().used[id] = false;
    T().pads[id] = Pad{};
}

void Set(int id, const State& state) {
    Table& t = T();
    if (id < 0 || id >= kJoysticks || !t.used[id]) return;
    Pad& pad = t.pads[id];
    // An unchanged poll leaves the packet number as it was.
    if (SameState(pad.state, state)) return;
    pad.state = state;
    pad.packet = ++t.packets;
}

void SetMotors(int id, WORD low, WORD high) {
    Table& t = T();
    if (id < 0 || id >= kJoysticks || !t.used[id]) return;
    t.pads[id].lowMotor = low;
    t.pads[id].highMotor = high;
}

bool Enabled() { return T().enabled; }
void SetEnabled(bool enabled) { T().enabled = enabled; }

void Reset() { T() = Table{}; }

const Pad* ById(int id) {
    const Table& t = T();
    return id >= 0 && id < kJoysticks && t.used[id] ? &t.pads[id] : nullptr;
}

const Pad* BySlot(int slot, int* id) {
    const Table& t = T();
    for (int i = 0; i < kJoysticks; ++i)
        if (t.used[i] && t.pads[i].slot == slot && slot >= 0) {
            if (id) *id = i;
            return &t.pads[i];
        }
    return nullptr;
}

// Positive values scale by 32768/32767 and negative ones by 32767/32768, so 32767 gives -32768 and
// -32768 gives 32767.
SHORT FlipY(int v) { return SHORT(v > 0 ? -(v * 32768 / 32767) : -v * 32767 / 32768); }

int PovOfHat(unsigned bits) {
    const bool up = bits & 1, right = bits & 2, down = bits & 4, left = bits & 8;
    const int x = (right ? 1 : 0) - (left ? 1 : 0), y = (up ? 1 : 0) - (down ? 1 : 0);
    // Clockwise from forward, in eighths of a turn.
    static const int kPov[3][3] = {
        // x = -1, 0, 1
        {22500, 18000, 13500},  // y = -1 (back)
        {27000, kHatCentred, 9000},
        {31500, 0, 4500},  // y = 1 (forward)
    };
    // For example, up and right give x = 1 and y = 1, which selects kPov[2][2] = 4500.
    return kPov[y + 1][x + 1];
}

}  // namespace pads
