// Inside the stand-in's window manager: the one window, the class registry and
// the message queue, shared by the files of platform/user/. Not part of the
// platform's interface.
#pragma once

#include <cstdint>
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

// A fixed ring of messages: posting never allocates. Each message may carry the
// number of the characters the host typed with it (a key-down), 0 for none.
class MessageQueue {
public:
    size_t Size() const { return count_; }
    MSG& At(size_t i) { return items_[(head_ + i) % kQueueSize].msg; }
    std::uint16_t TextAt(size_t i) const { return items_[(head_ + i) % kQueueSize].text; }
    bool PushBack(const MSG& m, std::uint16_t text = 0) {
        if (count_ == kQueueSize) return false;
        items_[(head_ + count_) % kQueueSize] = {m, text};
        ++count_;
        return true;
    }
    bool PushFront(const MSG& m) {
        if (count_ == kQueueSize) return false;
        head_ = (head_ + kQueueSize - 1) % kQueueSize;
        items_[head_] = {m, 0};
        ++count_;
        return true;
    }
    void Remove(size_t i) {
        for (size_t k = i; k + 1 < count_; ++k) items_[(head_ + k) % kQueueSize] = items_[(head_ + k + 1) % kQueueSize];
        --count_;
    }
    void Clear() { head_ = count_ = 0; }

private:
    struct Item {
        MSG msg;
        std::uint16_t text;
    };
    Item items_[kQueueSize];
    size_t head_ = 0;
    size_t count_ = 0;
};

// The characters the host typed with one key, in the active code page, kept
// for TranslateMessage. The last kKeyTexts keys' characters are kept.
constexpr std::uint16_t kKeyTexts = 64;
struct KeyText {
    UINT message;  // WM_CHAR or WM_SYSCHAR
    BYTE bytes[16];
    int count;
};

struct State {
    std::vector<ClassEntry> classes;
    ATOM nextAtom = 0xC000;
    Window* window = nullptr;  // owned
    MessageQueue queue;
    HCURSOR cursor = nullptr;
    int cursorCount = 0;  // ShowCursor's display count
    bool polling = false;
    KeyText keyTexts[kKeyTexts] = {};
    std::uint16_t nextKeyText = 0;
    std::uint16_t openKeyText = 0;       // the key taken last while its characters may still come
    std::uint16_t retrievedKeyText = 0;  // the characters of the key-down retrieved last
    MSG retrievedKey = {};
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
// Posts a key-down taken from the host with a fresh, empty store for the
// characters the host types with it; that store is open until the next input.
bool PostKeyWithText(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wm
