// SDL's events handed to the input path (platform/user/events.h): the SDL
// host's translation, and nothing else.
#pragma once

#include <SDL.h>

#include "platform/types.h"

namespace host {

// What the translation asks of the host's window.
class SdlWindowEvents {
public:
    virtual ~SdlWindowEvents() = default;
    // A point of the window's output on the screen: full screen the picture's
    // pixel under it (the margins count as the nearest edge); windowed the
    // window's pixel under it, placed where the window is.
    virtual POINT ScreenPoint(int x, int y) = 0;
    virtual bool FullScreen() const = 0;
    // Print Screen: a picture; with Shift: a recording started or stopped.
    virtual void CaptureKey(bool shift) = 0;
    // The window's output must be drawn again (exposed, resized).
    virtual void Redraw() = 0;
    // Alt+Enter: a windowed program's window fills the screen, or no longer.
    virtual void ToggleFill() = 0;
};

void TranslateEvent(const SDL_Event& e, SdlWindowEvents& window);

}  // namespace host
