// Inside the stand-in's window manager: the one window, the class registry and
// the message queue, shared by the files of platform/user/. Not part of the
// platform's interface.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user.h"

// The one window.
struct Window {
    WNDPROC proc;
    std::string className;
    std::string title;  // code page 932, as given
    DWORD style;
    DWORD exStyle;
    int width;
    int height;
    HINSTANCE instance;
    HCURSOR classCursor;
    bool visible = false;
    bool shownOnce = false;
    bool destroying = false;
    RECT placed = {0, 0, 0, 0};  // where the window was when it last heard of its place
};

// The standard cursors: objects that only carry their id.
struct CursorObject {
    WORD id;
};

namespace wm {

constexpr int kBorder = 1;    // SM_CXBORDER, SM_CYBORDER
constexpr int kCaption = 18;  // SM_CYCAPTION
constexpr size_t kQueueSize = 1024;

struct ClassEntry {
    std::string name;
    WNDCLASSA wc;
    ATOM atom;
};

// A fixed ring of messages: posting never allocates.
class MessageQueue {
public:
    size_t Size() const { return count_; }
    MSG& At(size_t i) { return items_[(head_ + i) % kQueueSize]; }
    bool PushBack(const MSG& m) {
        if (count_ == kQueueSize) return false;
        items_[(head_ + count_) % kQueueSize] = m;
        ++count_;
        return true;
    }
    bool PushFront(const MSG& m) {
        if (count_ == kQueueSize) return false;
        head_ = (head_ + kQueueSize - 1) % kQueueSize;
        items_[head_] = m;
        ++count_;
        return true;
    }
    void Remove(size_t i) {
        for (size_t k = i; k + 1 < count_; ++k) At(k) = At(k + 1);
        --count_;
    }
    void Clear() { head_ = count_ = 0; }

private:
    MSG items_[kQueueSize];
    size_t head_ = 0;
    size_t count_ = 0;
};

struct State {
    std::vector<ClassEntry> classes;
    ATOM nextAtom = 0xC000;
    Window* window = nullptr;  // owned
    MessageQueue queue;
    HCURSOR cursor = nullptr;
    int cursorCount = 0;  // ShowCursor's display count
    bool polling = false;
};

State& W();

// The window `h` names, or null when it does not exist.
Window* Live(HWND h);
// The class of that name or atom, or null.
ClassEntry* FindClass(const char* name);
// The system paints a window that is moved or shown with its class's
// background brush, on the screen, wherever the program has not drawn yet.
void EraseBackground(const Window& w);
// A moved window's picture goes along with it on the screen (before its
// background is painted): nothing the program drew is seen at the wrong place.
void CarryPicture(Window& w);
// Where the client area starts, in desktop coordinates.
POINT OriginOf(const Window& w);
LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
bool Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam, bool front = false);

}  // namespace wm
