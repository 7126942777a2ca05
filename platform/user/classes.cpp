// Window classes: registered by name, found by name (case-insensitively) or atom.
#include <cstring>

#include "platform/seams.h"
#include "platform/user/window_manager.h"

using namespace wm;

// ---- window classes -------------------------------------------------------------
ATOM RegisterClassA(const WNDCLASSA* wc) {
    // Every call is recorded before any check, including refused ones; a class name given as an
    // atom prints as ?.
    seam::Record("RegisterClassA", nullptr,
                 "style=%u, proc=%s, cls=%d, wnd=%d, inst=%p, icon=%p, cursor=%p, "
                 "brush=%p, menu=%p, class=%s",
                 wc ? wc->style : 0u, wc && wc->lpfnWndProc ? "set" : "null", wc ? wc->cbClsExtra : 0,
                 wc ? wc->cbWndExtra : 0, wc ? static_cast<void*>(wc->hInstance) : nullptr,
                 wc ? static_cast<void*>(wc->hIcon) : nullptr, wc ? static_cast<void*>(wc->hCursor) : nullptr,
                 wc ? static_cast<void*>(wc->hbrBackground) : nullptr,
                 wc ? static_cast<const void*>(wc->lpszMenuName) : nullptr,
                 wc && wc->lpszClassName && std::uintptr_t(wc->lpszClassName) > 0xFFFF ? wc->lpszClassName : "?");
    if (seam::Refused("RegisterClassA", nullptr, nullptr)) return 0;
    // A procedure and a non-empty string name are required; an atom in place of the name is
    // refused.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || std::uintptr_t(wc->lpszClassName) <= 0xFFFF ||
        !*wc->lpszClassName)
        return 0;
    if (FindClass(wc->lpszClassName)) return 0;  // already registered
    State& s = W();
    // Atoms run up to 0xFFFE; after that every registration fails.
    if (s.nextAtom == 0xFFFF) return 0;
    ClassEntry entry{wc->lpszClassName, *wc, s.nextAtom++};
    entry.wc.lpszClassName = nullptr;  // the caller's string is not kept
    entry.wc.lpszMenuName = nullptr;
    s.classes.push_back(entry);
    return entry.atom;
}

// The instance is ignored; the returned class name points into the registry's copy, not the
// caller's string.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    ClassEntry* c = FindClass(className);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}
