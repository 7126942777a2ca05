// Key, button and pointer state: two views of the keyboard (as the input
// arrives, as the messages are retrieved) and the pointer's last place.
#include "platform/user/input.h"

#include <initializer_list>

namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kPressed = 0x01;  // async view: pressed since last asked
constexpr BYTE kToggled = 0x01;  // retrieved view: toggled by each press

struct State {
    BYTE async[256] = {};
    BYTE retrieved[256] = {};
    POINT cursor = {0, 0};
};

State& S() {
    static State state;
    return state;
}

// The side-specific code of Shift, Ctrl and Alt, or 0 for other keys.
WPARAM Side(WPARAM vk, LPARAM lParam) {
    const bool right = (lParam & KF_EXTENDED) != 0;
    switch (vk) {
        case VK_SHIFT: return ((lParam >> 16) & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        case VK_CONTROL: return right ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU: return right ? VK_RMENU : VK_LMENU;
        default: return 0;
    }
}

// The key (or button) a message presses or releases: 0 for none.
WPARAM KeyOf(UINT message, WPARAM wParam, bool* down) {
    *down = true;
    switch (message) {
        case WM_KEYUP:
        case WM_SYSKEYUP: *down = false; [[fallthrough]];
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: return wParam <= 0xFF ? wParam : 0;
        case WM_LBUTTONUP: *down = false; [[fallthrough]];
        case WM_LBUTTONDOWN: return VK_LBUTTON;
        case WM_RBUTTONUP: *down = false; [[fallthrough]];
        case WM_RBUTTONDOWN: return VK_RBUTTON;
        case WM_MBUTTONUP: *down = false; [[fallthrough]];
        case WM_MBUTTONDOWN: return VK_MBUTTON;
        default: return 0;
    }
}

}  // namespace

namespace input {

bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) || message == WM_MOUSEWHEEL;
}

void NotePointer(POINT screen) { S().cursor = screen; }

void NoteTaken(UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    bool down;
    const WPARAM vk = KeyOf(message, wParam, &down);
    if (!vk) return;
    const WPARAM side = Side(vk, lParam);
    for (WPARAM k : {vk, side}) {
        if (!k) continue;
        if (down)
            s.async[k] |= kDown | kPressed;
        else
            s.async[k] &= BYTE(~kDown);
    }
}

void NoteRetrieved(UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    bool down;
    const WPARAM vk = KeyOf(message, wParam, &down);
    if (!vk) return;
    const bool repeat = (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && (lParam & KF_REPEAT);
    const WPARAM side = Side(vk, lParam);
    for (WPARAM k : {vk, side}) {
        if (!k) continue;
        if (down) {
            if (!repeat) s.retrieved[k] ^= kToggled;
            s.retrieved[k] |= kDown;
        } else {
            s.retrieved[k] &= BYTE(~kDown);
        }
    }
}

void Reset() { S() = State{}; }

}  // namespace input

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 0xFF) return 0;
    BYTE& k = S().async[vk];
    const int result = ((k & kDown) ? 0x8000 : 0) | ((k & kPressed) ? 1 : 0);
    k &= BYTE(~kPressed);
    return SHORT(std::uint16_t(result));
}

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 0xFF) return 0;
    const BYTE k = S().retrieved[vk];
    return SHORT(std::uint16_t(((k & kDown) ? 0xFF80 : 0) | (k & kToggled)));
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = S().cursor;
    return TRUE;
}
