// The screen as the window manager paints it, inside the stand-in. Not part of
// the platform's interface.
//
// In windowed use the screen is the primary surface of the DirectDraw object:
// the desktop, of which the window shows its part. When a window is moved, the
// system takes its picture along to its new place; when it is moved or shown,
// the system paints it with its class's background brush before the program
// draws again. So no stale picture shows where the program has not drawn: not
// the one it left behind, nor, for a class without a brush, a slice of its
// own picture seen at the wrong place.
#pragma once

#include "platform/types.h"

namespace desktop {

// Fills `rect` (desktop pixels, clipped to the screen) with the colour of
// `brush` (a live solid brush; anything else paints nothing), mapped to the
// nearest entry of the screen's palette, and shows the result. Without a
// windowed primary surface there is no screen to paint.
void Erase(const RECT& rect, HBRUSH brush);

// Copies what the screen shows in `from` to `to`, a rectangle of the same size
// (desktop pixels; what lies off the screen at either end is left out), and
// shows the result: a window's picture going along with the window.
void Move(const RECT& from, const RECT& to);

}  // namespace desktop
