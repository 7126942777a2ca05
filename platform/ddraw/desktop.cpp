/*
 * Passes the window manager's erase and move of desktop areas to the windowed primary surface;
 * both do nothing while dd::ScreenSurface returns null.
 */
#include "platform/ddraw/desktop.h"

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/internal.h"

namespace desktop {

void Erase(const RECT& rect, HBRUSH brush) {
    auto* b = reinterpret_cast<BrushObject*>(brush);
    // A null, freed, non-brush or hollow brush erases nothing.
    if (!b || !gdi::IsLive(b) || b->kind != gdi::Kind::Brush || b->hollow) return;
    if (IDirectDrawSurface* screen = dd::ScreenSurface()) screen->EraseScreen(rect, b->colour);
}

void Move(const RECT& from, const RECT& to) {
    if (IDirectDrawSurface* screen = dd::ScreenSurface()) screen->MoveScreen(from, to);
}

}  // namespace desktop
