// The window manager of the stand-in: window classes, the one window, the
// message queue, cursor, metrics and message boxes. The host shows the window
// and delivers input; everything else is kept here.
#include "platform/user.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ddraw.h"
#include "platform/desktop.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/seams.h"
#include "platform/sound/device.h"

// The one window.
struct Window {
    // Copied from the class at creation; Send calls it directly for every sent or dispatched
    // message.
    WNDPROC proc;
    std::string className;
    std::string title;  // code page 932, as given
    DWORD style;
    DWORD exStyle;
    int width;
    int height;
    HINSTANCE instance;
    // Copied from the class's hCursor; DefWindowProcA selects it when WM_SETCURSOR reports the
    // client area.
    HCURSOR classCursor;
    // Follows ShowWindow; DestroyWindow clears it after hiding the host window.
    bool visible = false;
    // Set by the first showing, so WM_SIZE and WM_MOVE are sent only once per window.
    bool shownOnce = false;
    // Set at the start of DestroyWindow: a second DestroyWindow from within the destroy messages
    // fails, and PollHost drops input meanwhile.
    bool destroying = false;
};

// The standard cursors: objects that only carry their id.
struct CursorObject {
    // Compared with the small integer passed as the name to LoadCursorA.
    WORD id;
};

namespace {

// Also the client inset on each side of a WS_BORDER window: OriginOf adds it once and ShowWindow
// subtracts it twice from each dimension.
constexpr int kBorder = 1;    // SM_CXBORDER, SM_CYBORDER
constexpr int kCaption = 18;  // SM_CYCAPTION
// Ring capacity; PostMessageA stops one short of it so PostQuitMessage still finds a place.
constexpr size_t kQueueSize = 1024;

// A registered class: name holds its own copy of the class name, wc the caller's structure with
// both string pointers cleared, atom the number RegisterClassA handed out.
struct ClassEntry {
    std::string name;
    WNDCLASSA wc;
    ATOM atom;
};

// A fixed ring of messages: posting never allocates.
class MessageQueue {
public:
    // Logical count; slots outside head_ to head_ + count_ hold stale messages.
    size_t Size() const { return count_; }
    // i counts from the oldest message and wraps around the array: with head_ 1023, At(2) is slot
    // 1. The caller keeps i below Size().
    MSG& At(size_t i) { return items_[(head_ + i) % kQueueSize]; }
    bool PushBack(const MSG& m) {
        // A full ring refuses the message rather than overwriting the oldest.
        if (count_ == kQueueSize) return false;
        items_[(head_ + count_) % kQueueSize] = m;
        ++count_;
        return true;
    }
    bool PushFront(const MSG& m) {
        if (count_ == kQueueSize) return false;
        // Steps head_ back one place with wraparound; adding kQueueSize first keeps the unsigned
        // value from going below zero, so head_ 0 becomes 1023.
        head_ = (head_ + kQueueSize - 1) % kQueueSize;
        items_[head_] = m;
        ++count_;
        return true;
    }
    void Remove(size_t i) {
        // Shifts every later message one place toward the front, keeping queue order; the caller
        // must pass i below Size().
        for (size_t k = i; k + 1 < count_; ++k) At(k) = At(k + 1);
        --count_;
    }
    // Stored messages are left in place; they are unreachable once count_ is zero.
    void Clear() { head_ = count_ = 0; }

private:
    MSG items_[kQueueSize];
    size_t head_ = 0;
    size_t count_ = 0;
};

// All window-manager state of the process, reached only through W().
struct State {
    std::vector<ClassEntry> classes;
    // Atoms are handed out upward from 0xC000, and RegisterClassA stops at 0xFFFF, so at most
    // 0x3FFF classes fit.
    ATOM nextAtom = 0xC000;
    // Created by CreateWindowExA, deleted by DestroyWindow or ResetWindowManager; at most one
    // exists.
    Window* window = nullptr;  // owned
    MessageQueue queue;
    // Null hides the pointer whatever the display count.
    HCURSOR cursor = nullptr;
    int cursorCount = 0;  // ShowCursor's display count
    // Guards PollHost against re-entry from a window procedure that peeks or gets messages.
    bool polling = false;
};

// Function-local static, constructed on the first call.
State& W() {
    static State state;
    return state;
}

// LoadCursorA returns pointers into this array, so the same id always yields the same handle.
CursorObject kCursors[] = {{IDC_ARROW_ID}, {IDC_IBEAM_ID}, {IDC_WAIT_ID}, {IDC_CROSS_ID}, {IDC_HAND_ID}};

// A handle counts only if it is the current window; null, stale or foreign handles give nullptr,
// which Send treats as a no-op.
Window* Live(HWND h) {
    Window* w = W().window;
    return (h && h == w) ? w : nullptr;
}

// ASCII-only case folding: bytes outside a to z are compared as they are, and a length mismatch
// fails before any byte is read. "Main" matches "MAIN".
bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'a' && x <= 'z') x = x - 'a' + 'A';
        if (y >= 'a' && y <= 'z') y = y - 'a' + 'A';
        if (x != y) return false;
    }
    return true;
}

ClassEntry* FindClass(const char* name) {
    // A null name names no class.
    if (!name) return nullptr;
    // A small integer is an atom.
    if (std::uintptr_t(name) <= 0xFFFF) {
        // The value is compared with each atom and never dereferenced.
        for (auto& c : W().classes)
            if (c.atom == ATOM(std::uintptr_t(name))) return &c;
        return nullptr;
    }
    // First registered class whose name matches case-insensitively; RegisterClassA keeps names
    // unique under the same rule.
    for (auto& c : W().classes)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

// The system paints a window that is moved or shown with its class's
// background brush, on the screen, wherever the program has not drawn yet.
void EraseBackground(const Window& w) {
    // Looks the class up again by its stored name; the whole host window rectangle, border
    // included, is filled with hbrBackground.
    if (const ClassEntry* c = FindClass(w.className.c_str()))
        desktop::Erase(host::Current().WindowRect(), c->wc.hbrBackground);
}

// Where the client area starts, in desktop coordinates.
POINT OriginOf(const Window& w) {
    RECT r = host::Current().WindowRect();
    // Example: a WS_BORDER window whose host rectangle starts at (100, 50) has its client origin
    // at (101, 51).
    const int inset = (w.style & WS_BORDER) ? kBorder : 0;
    return {r.left + inset, r.top + inset};
}

LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    // Synchronous: the procedure runs before Send returns; a null window calls nothing and yields
    // 0.
    return w ? w->proc(w, message, wParam, lParam) : 0;
}

// front puts the message at the head so it is retrieved before everything already queued; returns
// false when the ring is full.
bool Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam, bool front = false) {
    MSG m{h, message, wParam, lParam, 0, {0, 0}};  // message times are not kept
    return front ? W().queue.PushFront(m) : W().queue.PushBack(m);
}

// Takes the host's pending input: posted or sent to the window as the platform
// would. Without a window the input is dropped.
void PollHost() {
    State& s = W();
    if (s.polling) return;  // a procedure called from here may peek again
    s.polling = true;
    sound::Pump();  // the sound calls' notifications are posted here
    host::InputEvent e;
    // Drains every pending host event in one call, before the queue is searched.
    while (host::Current().PollEvent(&e)) {
        Window* w = s.window;
        // Events are still consumed when there is no window or it is being destroyed, so they are
        // dropped rather than kept for later.
        if (!w || w->destroying) continue;
        // A moved window is painted with its background before it hears of it.
        if (e.sent && e.message == WM_MOVE) EraseBackground(*w);
        // Recorded before delivery so input state covers the event even while the window procedure
        // runs.
        input::NoteTaken(w, e.message, e.wParam, e.lParam);
        // Sent events reach the procedure at once, ahead of anything queued; the rest join the
        // back of the queue.
        if (e.sent)
            Send(w, e.message, e.wParam, e.lParam);
        else
            Post(w, e.message, e.wParam, e.lParam);
    }
    s.polling = false;
}

bool Matches(const MSG& m, HWND h, UINT first, UINT last) {
    if (m.message == WM_QUIT) return true;  // retrieved whatever the filter
    // The pseudo-handle -1 selects only messages posted without a window.
    if (h == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (h && m.hwnd != h) {
        return false;
    }
    // 0 and 0 disable the range filter.
    if (first == 0 && last == 0) return true;
    // Inclusive range: first WM_KEYDOWN and last WM_KEYUP accept 0x100 and 0x101 only.
    return m.message >= first && m.message <= last;
}

// Scans from the oldest message, so the first match is the oldest eligible one; *index is written
// only on success.
bool Find(HWND h, UINT first, UINT last, size_t* index) {
    MessageQueue& q = W().queue;
    for (size_t i = 0; i < q.Size(); ++i)
        if (Matches(q.At(i), h, first, last)) {
            *index = i;
            return true;
        }
    return false;
}

MSG Take(size_t i) {
    // Copied before Remove shifts the slot's contents.
    MSG m = W().queue.At(i);
    W().queue.Remove(i);
    input::NoteRetrieved(m.message, m.wParam, m.lParam);  // GetKeyState follows what is retrieved
    return m;
}

// The character a key gives on a US layout; 0 for none.
int KeyChar(WPARAM vk, bool shift, bool ctrl, bool caps) {
    // Letters: Ctrl gives control codes 1 to 26 (Ctrl+C is 3); otherwise Shift and Caps Lock
    // cancel out, so Shift with Caps Lock on gives lowercase.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return int(vk - 'A' + 1);
        return (shift != caps) ? int(vk) : int(vk - 'A' + 'a');
    }
    // With Ctrl, only these keys give a character; digits and punctuation give none.
    if (ctrl) {
        switch (vk) {
            case VK_BACK: return 0x7F;
            // Ctrl+Enter gives line feed, plain Enter carriage return below.
            case VK_RETURN: return '\n';
            case VK_ESCAPE: return 0x1B;
            case VK_SPACE: return ' ';
            case 0xDB: return 0x1B;  // Ctrl+[
            case 0xDC: return 0x1C;
            case 0xDD: return 0x1D;
            default: return 0;
        }
    }
    // Shifted digits index the string by digit value: '1' gives '!', '0' gives ')'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : int(vk);
    // Numeric keypad digits ignore Shift.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return int('0' + (vk - VK_NUMPAD0));
    // Punctuation keys with their unshifted and shifted characters; 0xE2 gives the same pair as
    // 0xDC.
    static const struct {
        WPARAM vk;
        char plain, shifted;
    } kOem[] = {{0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
                {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
                {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0xE2, '\\', '|'}};
    for (const auto& k : kOem)
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    // Keys whose character does not depend on Shift.
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return 0x08;
        case VK_TAB: return 0x09;
        case VK_ESCAPE: return 0x1B;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        default: return 0;
    }
}

void ApplyCursor() {
    State& s = W();
    // The pointer shows only with a cursor selected and a display count of zero or more.
    host::Current().SetCursorVisible(s.cursor != nullptr && s.cursorCount >= 0);
}

}  // namespace

namespace seam {
// Forgets every class, the window (without messages) and the queue.
void ResetWindowManager() {
    State& s = W();
    if (s.window) {
        // Deleted directly: no WM_DESTROY or WM_NCDESTROY reaches the procedure and the host
        // window is not closed.
        delete s.window;
        s.window = nullptr;
    }
    s.classes.clear();
    // Atoms start over from the first value.
    s.nextAtom = 0xC000;
    s.queue.Clear();
    s.cursor = nullptr;
    s.cursorCount = 0;
    input::Reset();
    // Cleared in case the reset runs from inside PollHost.
    s.polling = false;
}
}  // namespace seam

// Fails for a handle that is not the current window.
bool user::ClientOrigin(HWND h, POINT* origin) {
    Window* w = Live(h);
    if (!w) return false;
    *origin = dd::DisplayModeSet() ? POINT{0, 0} : OriginOf(*w);
    return true;
}

// ---- window classes -------------------------------------------------------------
ATOM RegisterClassA(const WNDCLASSA* wc) {
    // Logged before the refusal check, so refused and rejected calls appear in the record too; the
    // class name is printed only when it is a real pointer rather than an atom.
    seam::Record("RegisterClassA", nullptr,
                 "style=%u, proc=%s, cls=%d, wnd=%d, inst=%p, icon=%p, cursor=%p, "
                 "brush=%p, menu=%p, class=%s",
                 wc ? wc->style : 0u, wc && wc->lpfnWndProc ? "set" : "null", wc ? wc->cbClsExtra : 0,
                 wc ? wc->cbWndExtra : 0, wc ? static_cast<void*>(wc->hInstance) : nullptr,
                 wc ? static_cast<void*>(wc->hIcon) : nullptr, wc ? static_cast<void*>(wc->hCursor) : nullptr,
                 wc ? static_cast<void*>(wc->hbrBackground) : nullptr,
                 wc ? static_cast<const void*>(wc->lpszMenuName) : nullptr,
                 wc && wc->lpszClassName && std::uintptr_t(wc->lpszClassName) > 0xFFFF ? wc->lpszClassName : "?");
    // A test seam can make registration fail before any checks.
    if (seam::Refused("RegisterClassA", nullptr, nullptr)) return 0;
    // A procedure and a non-empty string name are required; an atom given as the name is refused.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || std::uintptr_t(wc->lpszClassName) <= 0xFFFF ||
        !*wc->lpszClassName)
        return 0;
    if (FindClass(wc->lpszClassName)) return 0;  // already registered
    State& s = W();
    // The atom space ends at 0xFFFE; once nextAtom reaches 0xFFFF every registration fails.
    if (s.nextAtom == 0xFFFF) return 0;
    // name copies the caller's string; wc keeps the caller's other fields by value.
    ClassEntry entry{wc->lpszClassName, *wc, s.nextAtom++};
    entry.wc.lpszClassName = nullptr;  // the caller's string is not kept
    // The menu name pointer is dropped as well, so GetClassInfoA reports none.
    entry.wc.lpszMenuName = nullptr;
    s.classes.push_back(entry);
    return entry.atom;
}

// The instance is ignored; the class is found by name or atom.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    ClassEntry* c = FindClass(className);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    // Points at the registry's own copy of the name, not the caller's string.
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

// ---- the window -----------------------------------------------------------------
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    seam::Record("CreateWindowExA", nullptr, "0x%x, %s, 0x%x, %d, %d, %d, %d, %p, %p, %p, %p", exStyle,
                 className && std::uintptr_t(className) > 0xFFFF ? className : "?", style, x, y, width, height,
                 static_cast<void*>(parent), static_cast<void*>(menu), static_cast<void*>(instance), param);
    if (seam::Refused("CreateWindowExA", nullptr, nullptr)) return nullptr;
    State& s = W();
    ClassEntry* c = FindClass(className);
    // Only one window exists at a time: creation fails while one is alive, and for an unknown
    // class.
    if (!c || s.window) return nullptr;
    // Example: CW_USEDEFAULT for both gives 640 by 480; other negative sizes become 0. x and y go
    // to the host unchanged.
    if (width == CW_USEDEFAULT) width = 640;
    if (height == CW_USEDEFAULT) height = 480;
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    // Built before the host window opens and deleted again if the host refuses.
    auto* w = new Window{c->wc.lpfnWndProc, c->name,      windowName ? windowName : "", style, exStyle, width, height,
                         instance,          c->wc.hCursor};
    // The host gets the title in UTF-8; the Window keeps the code page 932 bytes.
    if (!host::Current().OpenWindow(codepage::ToUtf8(windowName).c_str(), x, y, width, height)) {
        delete w;
        return nullptr;
    }
    // Published before the creation messages so Live accepts the handle inside WM_NCCREATE and
    // WM_CREATE.
    s.window = w;
    codepage::Fix();
    // The position given in CREATESTRUCTA comes from the host's rectangle, not from x and y.
    const RECT r = host::Current().WindowRect();
    CREATESTRUCTA cs{param, instance, menu,        parent,     height,          width,
                     r.top, r.left,   LONG(style), windowName, c->name.c_str(), exStyle};
    // WM_NCCREATE returning 0 or WM_CREATE returning -1 aborts creation; the window is then
    // destroyed with the usual destroy messages.
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // Rechecked because the procedure may already have destroyed the window while handling
    // creation.
    if (Live(w) && (style & WS_VISIBLE)) ShowWindow(w, SW_SHOW);
    // Null if the window did not survive creation or showing.
    return Live(w);
}

BOOL ShowWindow(HWND h, int showCommand) {
    seam::Record("ShowWindow", h, "%d", showCommand);
    Window* w = Live(h);
    if (!w) return FALSE;
    // The result is the previous visibility, not success.
    const bool was = w->visible;
    // Every command except SW_HIDE shows the window.
    const bool show = showCommand != SW_HIDE;
    // No change sends no messages.
    if (show == was) return was;
    // Set before WM_SHOWWINDOW so IsWindowVisible inside the handler already reports the new
    // state.
    w->visible = show;
    Send(w, WM_SHOWWINDOW, show, 0);
    // After each Send the window may be gone and w would dangle, so Live is checked again.
    if (!Live(h)) return was;
    host::Current().ShowWindow(show);
    if (show) EraseBackground(*w);
    if (show && !w->shownOnce) {
        // The first showing tells the window its size and place.
        w->shownOnce = true;
        // WM_SIZE carries the client size: a 640 by 480 window with WS_BORDER reports 638 by 478.
        const int inset = (w->style & WS_BORDER) ? 2 * kBorder : 0;
        Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width - inset, w->height - inset));
        if (!Live(h)) return was;
        const POINT p = OriginOf(*w);
        // WM_MOVE carries the client origin in desktop coordinates.
        Send(w, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
    }
    return was;
}

BOOL UpdateWindow(HWND h) {
    seam::Record("UpdateWindow", h);
    // Nothing is painted; only the handle is checked.
    return Live(h) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND h) {
    seam::Record("DestroyWindow", h);
    Window* w = Live(h);
    // The flag is set first so a DestroyWindow from inside WM_DESTROY or WM_NCDESTROY returns
    // FALSE.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    if (w->visible) host::Current().ShowWindow(false);
    w->visible = false;
    // Both messages go out while Live still accepts the handle, so the procedure can still call on
    // its window.
    Send(w, WM_DESTROY, 0, 0);
    Send(w, WM_NCDESTROY, 0, 0);
    host::Current().CloseWindow();
    // Messages still queued for the window go with it.
    MessageQueue& q = W().queue;
    // Walks backward so Remove's shifting never skips a message.
    for (size_t i = q.Size(); i-- > 0;)
        if (q.At(i).hwnd == h) q.Remove(i);
    // Cleared before delete so the state never holds a pointer to the freed window.
    W().window = nullptr;
    delete w;
    return TRUE;
}

BOOL IsWindow(HWND h) { return Live(h) ? TRUE : FALSE; }
BOOL IsWindowVisible(HWND h) {
    Window* w = Live(h);
    return w && w->visible ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND h, RECT* rect) {
    seam::Record("GetWindowRect", h);
    // A null handle is allowed and reads the host rectangle; a stale one fails.
    if (!rect || (h && !Live(h))) return FALSE;
    *rect = host::Current().WindowRect();
    return TRUE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

int GetSystemMetrics(int index) {
    seam::Record("GetSystemMetrics", nullptr, "%d", index);
    // Unknown indexes give 0; screen sizes come from the host's desktop.
    switch (index) {
        case SM_CXBORDER:
        case SM_CYBORDER: return kBorder;
        case SM_CYCAPTION: return kCaption;
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            int w = 0, h = 0;
            host::Current().DesktopSize(&w, &h);
            return index == SM_CXSCREEN ? w : h;
        }
        default: return 0;
    }
}

// ---- cursor -------------------------------------------------------------------
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    seam::Record("LoadCursorA", nullptr, "%p, %u", static_cast<void*>(instance), unsigned(std::uintptr_t(name)));
    if (instance || std::uintptr_t(name) > 0xFFFF) return nullptr;  // no cursor resources here
    // Returns a pointer into kCursors; an id that matches none gives null.
    for (auto& c : kCursors)
        if (c.id == WORD(std::uintptr_t(name))) return &c;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    seam::Record("SetCursor", nullptr, "%p", static_cast<void*>(cursor));
    // Returns the previous cursor; selecting null hides the pointer until another cursor is set.
    HCURSOR previous = W().cursor;
    W().cursor = cursor;
    ApplyCursor();
    return previous;
}

int ShowCursor(BOOL show) {
    // A display count: from 0, ShowCursor(FALSE) gives -1 and hides the pointer, ShowCursor(TRUE)
    // then gives 0 and shows it again, so calls must balance.
    W().cursorCount += show ? 1 : -1;
    ApplyCursor();
    return W().cursorCount;
}

// ---- messages -----------------------------------------------------------------
BOOL PeekMessageA(MSG* msg, HWND h, UINT first, UINT last, UINT removeFlags) {
    seam::Record("PeekMessageA", nullptr, "%p, %u, %u, %u", static_cast<void*>(h), first, last, removeFlags);
    if (!msg) return FALSE;
    // Host input is pulled into the queue first; PeekMessageA never waits.
    PollHost();
    size_t i;
    if (!Find(h, first, last, &i)) return FALSE;
    *msg = (removeFlags & PM_REMOVE) ? Take(i) : W().queue.At(i);
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND h, UINT first, UINT last) {
    seam::Record("GetMessageA", nullptr, "%p, %u, %u", static_cast<void*>(h), first, last);
    // -1 reports an error; 0 is kept for WM_QUIT.
    if (!msg) return -1;
    // A stale window handle is an error; null and -1 are filters.
    if (h && h != reinterpret_cast<HWND>(-1) && !Live(h)) return -1;
    for (;;) {
        PollHost();
        size_t i;
        if (Find(h, first, last, &i)) {
            *msg = Take(i);
            // WM_QUIT still fills msg but returns 0, which ends a GetMessageA loop.
            return msg->message == WM_QUIT ? 0 : 1;
        }
        // Waits up to 100 ms for host input, then polls again; if WaitEvent returns false, msg is
        // zeroed and -1 returned.
        if (!host::Current().WaitEvent(100)) {
            std::memset(msg, 0, sizeof *msg);
            return -1;
        }
    }
}

BOOL TranslateMessage(const MSG* msg) {
    seam::Record("TranslateMessage", nullptr, "0x%x", msg ? msg->message : 0u);
    if (!msg) return FALSE;
    const UINT m = msg->message;
    // Key releases are accepted but produce no character.
    if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
    // GetKeyState follows retrieved messages, so these read the modifiers as of the key being
    // translated.
    auto down = [](WPARAM vk) { return GetKeyState(int(vk)) < 0; };
    const bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
    // Alt is taken from the message kind, not from key state.
    const bool alt = m == WM_SYSKEYDOWN;
    // Ctrl with Alt is AltGr: no control characters then.
    const bool ctrl = !alt && (down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL));
    // Caps Lock's toggle state is bit 0 of GetKeyState.
    const int c = KeyChar(msg->wParam, shift, ctrl, (GetKeyState(int(VK_CAPITAL)) & 1) != 0);
    // Keys without a character still return TRUE; Alt+F10 never produces WM_SYSCHAR.
    if (c == 0 || (alt && msg->wParam == VK_F10)) return TRUE;
    // Retrieved next, before any message that was queued behind the key.
    Post(msg->hwnd, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(c), msg->lParam, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    seam::Record("DispatchMessageA", nullptr, "0x%x", msg ? msg->message : 0u);
    if (!msg) return 0;
    // A message for no window or a stale one is not delivered and yields 0.
    return Send(Live(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    seam::Record("DefWindowProcA", h, "0x%x, 0x%llx, 0x%llx", message, (unsigned long long)wParam,
                 (unsigned long long)lParam);
    Window* w = Live(h);
    switch (message) {
        // Non-zero lets creation continue.
        case WM_NCCREATE: return TRUE;
        // Closing destroys the window outright.
        case WM_CLOSE: DestroyWindow(h); return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 asks to close the window.
            if (wParam == VK_F4 && (lParam & KF_ALTDOWN)) Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before comparing.
            if ((wParam & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETCURSOR:
            // Only the client-area hit code selects the class cursor; TRUE tells the caller the
            // cursor was set.
            if (w && LOWORD(std::uintptr_t(lParam)) == HTCLIENT) {
                SetCursor(w->classCursor);
                return TRUE;
            }
            return FALSE;
        default: return 0;
    }
}

LRESULT SendMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    seam::Record("SendMessageA", h, "0x%x", message);
    // Synchronous; a stale handle returns 0 without calling anything.
    return Send(Live(h), message, wParam, lParam);
}

BOOL PostMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    seam::Record("PostMessageA", h, "0x%x", message);
    // A null handle posts with no window; a stale one fails. With 1023 messages already queued the
    // post below fails too, leaving the last slot for WM_QUIT.
    if (h && !Live(h)) return FALSE;
    // The last place is kept for the quit message.
    if (W().queue.Size() + 1 >= kQueueSize) return FALSE;
    return Post(h, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    seam::Record("PostQuitMessage", nullptr, "%d", exitCode);
    // Posted with no window; Matches returns it whatever the filter, and GetMessageA then returns
    // 0.
    Post(nullptr, WM_QUIT, WPARAM(exitCode), 0);
}

// ---- message boxes ----------------------------------------------------------------
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    seam::Record("MessageBoxA", owner, "0x%x", type);
    const std::string textUtf8 = codepage::ToUtf8(text);
    // A null caption shows as "Error".
    const std::string captionUtf8 = caption ? codepage::ToUtf8(caption) : std::string("Error");
    host::Current().MessageBox(textUtf8.c_str(), captionUtf8.c_str());
    // The box only reports OK: type and owner are recorded but do not change the result.
    return IDOK;
}

// ---- kernel -------------------------------------------------------------------
HMODULE GetModuleHandleA(LPCSTR) {
    // The static holds its own address, giving a stable non-null handle that is never dereferenced
    // here; the name is ignored.
    static Module* module = reinterpret_cast<Module*>(&module);
    return module;
}
