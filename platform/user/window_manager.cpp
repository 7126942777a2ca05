// The window manager's shared state and the look-ups every one of its files
// makes: the window, the classes, sending and posting.
#include "platform/user/window_manager.h"

#include <cstring>

#include "platform/ddraw/desktop.h"
#include "platform/host/host.h"

namespace wm {

State& W() {
    // This is a function-local static, built on the first call; every file of the window manager
    // shares this one state.
    static State state;
    return state;
}

Window* Live(HWND h) {
    Window* w = W().window;
    // A handle is live only when it equals the current window pointer, so a null h never matches,
    // even when there is no window.
    return (h && h == w) ? w : nullptr;
}

void EraseBackground(const Window& w) {
    // A window whose class is not registered gets no erase.
    if (const ClassEntry* c = FindClass(w.className.c_str()))
        desktop::Erase(host::Current().WindowRect(), c->wc.hbrBackground);
}

void CarryPicture(Window& w) {
    const RECT now = host::Current().WindowRect();
    // The picture moves from the last recorded place to the host's current rectangle, and that
    // rectangle is then recorded as the start of the next move.
    desktop::Move(w.placed, now);
    w.placed = now;
}

POINT OriginOf(const Window& w) {
    RECT r = host::Current().WindowRect();
    // The origin is the host rectangle's top-left shifted in by one border with WS_BORDER; no
    // caption height is added.
    const int inset = (w.style & WS_BORDER) ? kBorder : 0;
    return {r.left + inset, r.top + inset};
}

LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls the procedure at once, without going through the queue; a null window gives 0.
    return w ? w->proc(w, message, wParam, lParam) : 0;
}

namespace {

bool SameName(const std::string& a, const char* b) {
    // The match ignores case only for ASCII letters; other bytes, such as code page 932 lead
    // bytes, must match exactly.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'a' && x <= 'z') x = x - 'a' + 'A';
        if (y >= 'a' && y <= 'z') y = y - 'a' + 'A';
        if (x != y) return false;
    }
    return true;
}

}  // namespace

ClassEntry* FindClass(const char* name) {
    if (!name) return nullptr;
    // A small integer is an atom.
    if (std::uintptr_t(name) <= 0xFFFF) {
        for (auto& c : W().classes)
            if (c.atom == ATOM(std::uintptr_t(name))) return &c;
        return nullptr;
    }
    for (auto& c : W().classes)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

bool Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    MSG m{h, message, wParam, lParam, 0, {0, 0}};  // message times are not kept
    // PushFront puts the message ahead of every queued one; either push returns false when 1024
    // messages are already queued.
    return front ? W().queue.PushFront(m) : W().queue.PushBack(m);
}

bool PostKeyWithText(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = W();
    // The numbers run 1 to kKeyTexts and then wrap (64 becomes 1), so 0 never names a store and
    // means no text; slot n-1 is emptied, marked open and tied to the message.
    s.nextKeyText = std::uint16_t(s.nextKeyText % kKeyTexts + 1);
    s.keyTexts[s.nextKeyText - 1] = {WM_CHAR, {}, 0};
    s.openKeyText = s.nextKeyText;
    MSG m{h, message, wParam, lParam, 0, {0, 0}};
    return s.queue.PushBack(m, s.nextKeyText);
}

}  // namespace wm
