// The one path from host events to window messages: a fixed ring, filled by the
// host's translation, emptied by the window manager.
#include "platform/user/events.h"

#include <cstring>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/user/input.h"
#include "platform/user/user.h"

namespace events {
namespace {

// The ring holds `count` events starting at `head`; `dropped` counts events refused while the ring
// was full.
struct State {
    Message ring[kCapacity];
    std::size_t head = 0, count = 0, dropped = 0;
    POINT pointer = {0, 0};  // the last place given, in screen coordinates
    bool hostGivesText = false;
};

State& S() {
    static State state;
    return state;
}

void Queue(const Message& m) {
    State& s = S();
    // When the ring is full, the new event is lost and the queued ones keep their order.
    if (s.count == kCapacity) {
        ++s.dropped;
        return;
    }
    // The slot wraps around the ring: with head 1020 and count 10, the event goes into slot 1030 %
    // 1024 = 6.
    s.ring[(s.head + s.count) % kCapacity] = m;
    ++s.count;
}

void Queue(UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
    // A plain message is not a pointer event, carries no origin and is not typed text.
    Queue(Message{message, wParam, lParam, sent, false, {0, 0}, false, false});
}

void AtPointer(UINT message, WPARAM wParam, POINT screen) {
    S().pointer = screen;
    // lParam starts with screen coordinates; PollHost rewrites them as client coordinates, except
    // for the wheel.
    Queue(Message{message, wParam, MAKELPARAM(screen.x, screen.y), false, true, screen, false, false});
}

// The message is sent, with HTCLIENT in the low half of lParam and the mouse message in the high
// half.
void SetCursorFor(UINT mouseMessage) { Queue(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, int(mouseMessage)), true); }

}  // namespace

void Key(WPARAM vk, bool down, bool repeat, bool extended, bool altHeld) {
    // Codes 0 and 255 and anything above are ignored.
    if (vk == 0 || vk > 0xFE) return;
    const bool up = !down;
    const bool system = vk == VK_MENU || vk == VK_F10 || altHeld;
    LPARAM lParam = 1;
    if (extended) lParam |= KF_EXTENDED;
    // Alt's own press is WM_SYSKEYDOWN with KF_ALTDOWN. Its release with altHeld false is
    // WM_SYSKEYUP with KF_REPEAT and KF_UP but no KF_ALTDOWN.
    if (altHeld || (vk == VK_MENU && down)) lParam |= KF_ALTDOWN;
    if (up || repeat) lParam |= KF_REPEAT;
    if (up) lParam |= KF_UP;
    Queue(up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN), vk, lParam, false);
}

WPARAM MouseKeys(unsigned buttons, bool shift, bool ctrl) {
    WPARAM keys = 0;
    // For example, buttons 5 with Shift give MK_LBUTTON | MK_MBUTTON | MK_SHIFT = 0x15.
    if (buttons & 1) keys |= MK_LBUTTON;
    if (buttons & 2) keys |= MK_RBUTTON;
    if (buttons & 4) keys |= MK_MBUTTON;
    if (shift) keys |= MK_SHIFT;
    if (ctrl) keys |= MK_CONTROL;
    return keys;
}

void Press(Button button, bool down, POINT screen, WPARAM keys) {
    UINT message;
    switch (button) {
        case Button::Left: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Button::Right: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        // Any button that is not Left or Right is treated as the middle one.
        default: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    }
    // Only presses get a WM_SETCURSOR, and it is queued ahead of the button message.
    if (down) SetCursorFor(message);
    AtPointer(message, keys, screen);
}

void Move(POINT screen, WPARAM keys) {
    SetCursorFor(WM_MOUSEMOVE);
    AtPointer(WM_MOUSEMOVE, keys, screen);
}

void Wheel(int notches, WPARAM keys) {
    if (notches == 0) return;
    // The wheel uses the pointer's last place from Press or Move, which is (0, 0) before any.
    const POINT p = S().pointer;
    // The high half of wParam is signed: -2 notches give -240.
    Queue(Message{WM_MOUSEWHEEL, MAKEWPARAM(int(keys), notches * WHEEL_DELTA), MAKELPARAM(p.x, p.y), false, true, p,
                  false, false});
}

void Close() { Queue(WM_CLOSE, 0, 0, false); }

// The origin flag makes PollHost write the client area's origin into lParam before sending.
void WindowMoved() { Queue(Message{WM_MOVE, 0, 0, true, false, {0, 0}, true, false}); }

void Text(const char* utf8, bool altHeld) {
    if (!utf8) return;
    std::vector<char32_t> points;
    codepage::DecodeUtf8(utf8, std::strlen(utf8), points, U'?');
    for (char32_t c : points) {
        char bytes[4];
        std::size_t count = codepage::Encode(CP_ACP, c, bytes);
        // A character the code page cannot encode becomes '?'.
        if (count == 0) bytes[0] = '?', count = 1;
        // Each byte is its own message, so a character encoded in two bytes gives two messages, in
        // byte order.
        for (std::size_t i = 0; i < count; ++i)
            Queue(
                Message{altHeld ? WM_SYSCHAR : WM_CHAR, WPARAM(BYTE(bytes[i])), 1, false, false, {0, 0}, false, true});
    }
}

void SetHostGivesText(bool gives) { S().hostGivesText = gives; }
bool HostGivesText() { return S().hostGivesText; }

void PointerEntered() { SetCursorFor(WM_MOUSEMOVE); }

// Post's message has no pointer flag, so PollHost reads a mouse message's lParam as client
// coordinates.
void Post(UINT message, WPARAM wParam, LPARAM lParam, bool sent) { Queue(message, wParam, lParam, sent); }

bool Take(Message* message) {
    State& s = S();
    if (s.count == 0) return false;
    *message = s.ring[s.head];
    // Events come out in the order they were queued, oldest first.
    s.head = (s.head + 1) % kCapacity;
    --s.count;
    return true;
}

std::size_t Pending() { return S().count; }
std::size_t Dropped() { return S().dropped; }

void Reset() {
    State& s = S();
    // Old messages stay in the ring but are unreachable once count is 0.
    s.head = s.count = s.dropped = 0;
    s.pointer = {0, 0};
    s.hostGivesText = false;
}

}  // namespace events
