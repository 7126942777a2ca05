// The cursor over the window and message boxes.
#include <string>

#include "platform/host/host.h"
#include "platform/kernel/codepage.h"
#include "platform/seams.h"
#include "platform/user/window_manager.h"

using namespace wm;

namespace {

// Shows or hides the host's cursor from SetCursor's cursor and ShowCursor's count.
void ApplyCursor() {
    State& s = W();
    // The cursor shows only while one is set and the ShowCursor count is not negative: one
    // ShowCursor(FALSE) from 0 gives -1 and hides it, and a later ShowCursor(TRUE) back to 0 shows
    // it again.
    host::Current().SetCursorVisible(s.cursor != nullptr && s.cursorCount >= 0);
}

// LoadCursorA hands out pointers into this table, so the same standard id always yields the same
// handle for the life of the program.
CursorObject kCursors[] = {{IDC_ARROW_ID}, {IDC_IBEAM_ID}, {IDC_WAIT_ID}, {IDC_CROSS_ID}, {IDC_HAND_ID}};

}  // namespace

// ---- cursor -------------------------------------------------------------------
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    seam::Record("LoadCursorA", nullptr, "%p, %u", static_cast<void*>(instance), unsigned(std::uintptr_t(name)));
    // Only integer ids from the null instance are matched; a name whose pointer value is above
    // 0xFFFF is a string name and gets null.
    if (instance || std::uintptr_t(name) > 0xFFFF) return nullptr;  // no cursor resources here
    for (auto& c : kCursors)
        if (c.id == WORD(std::uintptr_t(name))) return &c;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    seam::Record("SetCursor", nullptr, "%p", static_cast<void*>(cursor));
    // The old cursor is read before the new one is stored, so it can be returned.
    HCURSOR previous = W().cursor;
    W().cursor = cursor;
    ApplyCursor();
    return previous;
}

int ShowCursor(BOOL show) {
    // The count is not clamped, so calls nest; the caller gets the new count.
    W().cursorCount += show ? 1 : -1;
    ApplyCursor();
    return W().cursorCount;
}

// ---- message boxes ----------------------------------------------------------------
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    seam::Record("MessageBoxA", owner, "0x%x", type);
    const std::string textUtf8 = codepage::ToUtf8(text);
    // A null caption shows as "Error".
    const std::string captionUtf8 = caption ? codepage::ToUtf8(caption) : std::string("Error");
    host::Current().MessageBox(textUtf8.c_str(), captionUtf8.c_str());
    // IDOK is returned whatever buttons `type` asks for.
    return IDOK;
}
