// The screen as the window manager paints it, inside the stand-in. Not part of
// the platform's interface.
//
// In windowed use the screen is the primary surface of the DirectDraw object:
// the desktop, of which the window shows its part. When a window is moved or
// shown, the system paints it with its class's background brush before the
// program draws again, so no stale picture shows where the program has not
// drawn.
#pragma once

#include "platform/types.h"

namespace desktop {

// Fills `rect` (desktop pixels, clipped to the screen) with the colour of
// `brush` (a live solid brush; anything else paints nothing), mapped to the
// nearest entry of the screen's palette, and shows the result. Without a
// windowed primary surface there is no screen to paint.
void Erase(const RECT& rect, HBRUSH brush);

}  // namespace desktop
