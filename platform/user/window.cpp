// The window manager's window: creating, showing and destroying the one
// window, its place and size, the screen's metrics.
#include <cstring>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/desktop.h"
#include "platform/host/host.h"
#include "platform/kernel/codepage.h"
#include "platform/seams.h"
#include "platform/user/events.h"
#include "platform/user/input.h"
#include "platform/user/window_manager.h"

using namespace wm;

namespace seam {
// Forgets every class, the window (without messages) and the queue.
void ResetWindowManager() {
    // Puts the shared state back to how State starts: the owned window is deleted directly, so its
    // procedure never hears WM_DESTROY or WM_NCDESTROY, and class atoms start again at 0xC000.
    State& s = W();
    if (s.window) {
        delete s.window;
        s.window = nullptr;
    }
    s.classes.clear();
    s.nextAtom = 0xC000;
    s.queue.Clear();
    s.cursor = nullptr;
    s.cursorCount = 0;
    input::Reset();
    events::Reset();
    s.polling = false;
}
}  // namespace seam

// ---- the window -----------------------------------------------------------------
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // A class name of 0xFFFF or less is an atom, not a pointer, so "?" is logged in its place.
    seam::Record("CreateWindowExA", nullptr, "0x%x, %s, 0x%x, %d, %d, %d, %d, %p, %p, %p, %p", exStyle,
                 className && std::uintptr_t(className) > 0xFFFF ? className : "?", style, x, y, width, height,
                 static_cast<void*>(parent), static_cast<void*>(menu), static_cast<void*>(instance), param);
    if (seam::Refused("CreateWindowExA", nullptr, nullptr)) return nullptr;
    State& s = W();
    ClassEntry* c = FindClass(className);
    // Only one window exists at a time: creating fails while one is live, and also for an unknown
    // class name or atom.
    if (!c || s.window) return nullptr;
    // CW_USEDEFAULT gives 640 x 480, and negative sizes become 0 (width -5 gives 0).
    if (width == CW_USEDEFAULT) width = 640;
    if (height == CW_USEDEFAULT) height = 480;
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto* w = new Window{c->wc.lpfnWndProc, c->name,      windowName ? windowName : "", style, exStyle, width, height,
                         instance,          c->wc.hCursor};
    // The host window opens before s.window is set, so a host failure leaves no window and the new
    // object is freed here.
    if (!host::Current().OpenWindow(codepage::ToUtf8(windowName).c_str(), x, y, width, height)) {
        delete w;
        return nullptr;
    }
    // This must come before the create messages, because DestroyWindow, ShowWindow and the
    // procedure's own calls find the window only through Live.
    s.window = w;
    codepage::FreezeChoice();
    const RECT r = host::Current().WindowRect();
    // Records the host's actual starting rectangle, which is where CarryPicture moves the picture
    // from on the first move.
    w->placed = r;
    // The fields follow CREATESTRUCTA's order: cy and cx, then y and x taken from the host
    // rectangle rather than the requested x and y.
    CREATESTRUCTA cs{param, instance, menu,        parent,     height,          width,
                     r.top, r.left,   LONG(style), windowName, c->name.c_str(), exStyle};
    // If WM_NCCREATE returns 0 or WM_CREATE returns -1, creation is abandoned, and DestroyWindow
    // still sends the destroy messages and frees w.
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // The procedure may have destroyed the window while creating it; Live(w) is then null, and
    // null is returned.
    if (Live(w) && (style & WS_VISIBLE)) ShowWindow(w, SW_SHOW);
    return Live(w);
}

BOOL ShowWindow(HWND h, int showCommand) {
    seam::Record("ShowWindow", h, "%d", showCommand);
    Window* w = Live(h);
    if (!w) return FALSE;
    const bool was = w->visible;
    const bool show = showCommand != SW_HIDE;
    // Any command other than SW_HIDE shows the window, and the previous visibility is returned; a
    // repeated command sends nothing.
    if (show == was) return was;
    w->visible = show;
    Send(w, WM_SHOWWINDOW, show, 0);
    // The handler may have destroyed and freed w, so every later step re-checks Live(h) before
    // touching it.
    if (!Live(h)) return was;
    host::Current().ShowWindow(show);
    if (show) EraseBackground(*w);
    if (show && !w->shownOnce) {
        // The first showing tells the window its size and place.
        w->shownOnce = true;
        // WM_SIZE reports the client size: with WS_BORDER each side loses kBorder, so 640 x 480
        // reports 638 x 478.
        const int inset = (w->style & WS_BORDER) ? 2 * kBorder : 0;
        Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width - inset, w->height - inset));
        if (!Live(h)) return was;
        const POINT p = OriginOf(*w);
        Send(w, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
    }
    return was;
}

BOOL UpdateWindow(HWND h) {
    seam::Record("UpdateWindow", h);
    // Sends no WM_PAINT; it only reports whether h is live.
    return Live(h) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND h) {
    seam::Record("DestroyWindow", h);
    Window* w = Live(h);
    // The destroying flag stops a procedure that calls DestroyWindow from WM_DESTROY from running
    // the teardown twice.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    if (w->visible) host::Current().ShowWindow(false);
    w->visible = false;
    Send(w, WM_DESTROY, 0, 0);
    Send(w, WM_NCDESTROY, 0, 0);
    host::Current().CloseWindow();
    // Messages still queued for the window go with it.
    MessageQueue& q = W().queue;
    // Walks from the end so that Remove's shifting of later items skips none of them.
    for (size_t i = q.Size(); i-- > 0;)
        if (q.At(i).hwnd == h) q.Remove(i);
    // Cleared before the delete, so nothing can reach the freed window through Live.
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
    // A null h is accepted and gets the host window's rectangle; a stale handle fails.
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
    // Screen sizes are asked of the host at each call, and any other index gives 0.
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

// Between screen and client coordinates: full screen the client area is the
// display. Sums wrap as 32-bit arithmetic does, without overflow.
BOOL ScreenToClient(HWND h, POINT* point) {
    Window* w = Live(h);
    if (!point || !w) return FALSE;
    // In a display mode the origin is (0, 0); otherwise it is the client origin that OriginOf
    // works out.
    const POINT origin = dd::HasDisplayMode() ? POINT{0, 0} : OriginOf(*w);
    // The arithmetic is unsigned, so INT_MIN minus an origin of 1 wraps to INT_MAX.
    point->x = LONG(std::uint32_t(point->x) - std::uint32_t(origin.x));
    point->y = LONG(std::uint32_t(point->y) - std::uint32_t(origin.y));
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* point) {
    Window* w = Live(h);
    if (!point || !w) return FALSE;
    const POINT origin = dd::HasDisplayMode() ? POINT{0, 0} : OriginOf(*w);
    point->x = LONG(std::uint32_t(point->x) + std::uint32_t(origin.x));
    point->y = LONG(std::uint32_t(point->y) + std::uint32_t(origin.y));
    return TRUE;
}

// ---- kernel -------------------------------------------------------------------
HMODULE GetModuleHandleA(LPCSTR) {
    // The handle is the static's own address: non-null, the same at every call, and never read
    // through here.
    static Module* module = reinterpret_cast<Module*>(&module);
    return module;
}
