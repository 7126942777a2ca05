// The message queue: input taken from the host through the one input path,
// posted and sent messages, retrieval with filters, dispatch and the default
// window procedure.
#include <cstring>

#include "platform/host/host.h"
#include "platform/seams.h"
#include "platform/sound/device.h"
#include "platform/user/events.h"
#include "platform/user/input.h"
#include "platform/user/window_manager.h"

using namespace wm;

namespace {

// Takes the host's pending input: the host hands its events to the input
// path, whose messages are posted or sent to the window as the platform
// would. Without a window the input is dropped.
void PollHost() {
    State& s = W();
    if (s.polling) return;  // a procedure called from here may peek again
    s.polling = true;
    sound::Pump();  // the sound calls' notifications are posted here
    host::Current().Pump();
    events::Message e;
    while (events::Take(&e)) {
        Window* w = s.window;
        if (!w || w->destroying) continue;
        if (e.text) {
            // A key's characters wait for TranslateMessage of that key; those
            // typed without a key (an input method's) are posted as they come.
            if (s.openKeyText) {
                KeyText& t = s.keyTexts[s.openKeyText - 1];
                if (t.count < int(sizeof t.bytes)) t.bytes[t.count++] = BYTE(e.wParam);
                t.message = e.message;
            } else {
                Post(w, e.message, e.wParam, e.lParam);
            }
            continue;
        }
        s.openKeyText = 0;
        if (e.origin) {
            const POINT p = OriginOf(*w);
            e.lParam = MAKELPARAM(p.x, p.y);
        }
        // A moved window takes its picture along and is painted with its
        // background before it hears of it.
        if (e.sent && e.message == WM_MOVE) {
            CarryPicture(*w);
            EraseBackground(*w);
        }
        if (e.pointer) {
            // Made by the input path at a screen place: the window hears of it
            // in client coordinates (the wheel in screen coordinates).
            input::NotePointer(e.screen);
            POINT client = e.screen;
            if (e.message != WM_MOUSEWHEEL && ScreenToClient(w, &client)) e.lParam = MAKELPARAM(client.x, client.y);
        } else if (input::IsMouseMessage(e.message)) {
            // Given as it stands, in client coordinates (the wheel in screen ones).
            POINT p{GET_X_LPARAM(e.lParam), GET_Y_LPARAM(e.lParam)};
            if (e.message != WM_MOUSEWHEEL) ClientToScreen(w, &p);
            input::NotePointer(p);
        }
        input::NoteTaken(e.message, e.wParam, e.lParam);
        if (e.sent)
            Send(w, e.message, e.wParam, e.lParam);
        else if (events::HostGivesText() && (e.message == WM_KEYDOWN || e.message == WM_SYSKEYDOWN))
            PostKeyWithText(w, e.message, e.wParam, e.lParam);
        else
            Post(w, e.message, e.wParam, e.lParam);
    }
    s.polling = false;
}

bool Matches(const MSG& m, HWND h, UINT first, UINT last) {
    if (m.message == WM_QUIT) return true;  // retrieved whatever the filter
    if (h == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (h && m.hwnd != h) {
        return false;
    }
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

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
    State& s = W();
    MSG m = s.queue.At(i);
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        s.retrievedKeyText = s.queue.TextAt(i);
        s.retrievedKey = m;
    }
    s.queue.Remove(i);
    input::NoteRetrieved(m.message, m.wParam, m.lParam);  // GetKeyState follows what is retrieved
    return m;
}

}  // namespace

// ---- messages -----------------------------------------------------------------
BOOL PeekMessageA(MSG* msg, HWND h, UINT first, UINT last, UINT removeFlags) {
    seam::Record("PeekMessageA", nullptr, "%p, %u, %u, %u", static_cast<void*>(h), first, last, removeFlags);
    if (!msg) return FALSE;
    PollHost();
    size_t i;
    if (!Find(h, first, last, &i)) return FALSE;
    *msg = (removeFlags & PM_REMOVE) ? Take(i) : W().queue.At(i);
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND h, UINT first, UINT last) {
    seam::Record("GetMessageA", nullptr, "%p, %u, %u", static_cast<void*>(h), first, last);
    if (!msg) return -1;
    if (h && h != reinterpret_cast<HWND>(-1) && !Live(h)) return -1;
    for (;;) {
        PollHost();
        size_t i;
        if (Find(h, first, last, &i)) {
            *msg = Take(i);
            return msg->message == WM_QUIT ? 0 : 1;
        }
        if (!host::Current().WaitEvent(100)) {
            std::memset(msg, 0, sizeof *msg);
            return -1;
        }
    }
}

LRESULT DispatchMessageA(const MSG* msg) {
    seam::Record("DispatchMessageA", nullptr, "0x%x", msg ? msg->message : 0u);
    if (!msg) return 0;
    return Send(Live(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    seam::Record("DefWindowProcA", h, "0x%x, 0x%llx, 0x%llx", message, (unsigned long long)wParam,
                 (unsigned long long)lParam);
    Window* w = Live(h);
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(h); return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 asks to close the window.
            if (wParam == VK_F4 && (lParam & KF_ALTDOWN)) Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETCURSOR:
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
    return Send(Live(h), message, wParam, lParam);
}

BOOL PostMessageA(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    seam::Record("PostMessageA", h, "0x%x", message);
    if (h && !Live(h)) return FALSE;
    // The last place is kept for the quit message.
    if (W().queue.Size() + 1 >= kQueueSize) return FALSE;
    return Post(h, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    seam::Record("PostQuitMessage", nullptr, "%d", exitCode);
    Post(nullptr, WM_QUIT, WPARAM(exitCode), 0);
}
