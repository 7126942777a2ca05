/*
 * Turns each SDL event into calls on the input path in events.h, asking the window for screen
 * points, its full-screen state, captures and redraws. Events of other kinds, and mouse buttons
 * other than left, right and middle, are dropped. Mouse button masks are rebuilt in the input
 * path's own bit form, together with Shift and Ctrl read from SDL's current modifier state.
 */
#include "platform/host/sdl/sdl_events.h"

#include "platform/host/sdl/sdl_keys.h"
#include "platform/user/events.h"

namespace host {
namespace {

unsigned Buttons(Uint32 sdlButtons) {
    // Left, right and middle become bits 1, 2 and 4; holding left and middle gives 5, and any
    // other button adds nothing.
    return ((sdlButtons & SDL_BUTTON_LMASK) ? 1u : 0u) | ((sdlButtons & SDL_BUTTON_RMASK) ? 2u : 0u) |
           ((sdlButtons & SDL_BUTTON_MMASK) ? 4u : 0u);
}

WPARAM MouseKeys(Uint32 sdlButtons) {
    const SDL_Keymod mod = SDL_GetModState();
    // Shift and Ctrl are read at translation time, not taken from the event.
    return events::MouseKeys(Buttons(sdlButtons), (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0);
}

}  // namespace

void TranslateEvent(const SDL_Event& e, SdlWindowEvents& window) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Print Screen takes a picture, Shift+Print Screen starts or stops a
            // recording; the key still goes on to the program.
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN)
                window.CaptureKey((e.key.keysym.mod & KMOD_SHIFT) != 0);
            bool extended;
            const WPARAM vk = VirtualKey(e.key.keysym, &extended);
            const Uint16 mod = e.key.keysym.mod;
            const bool altHeld = (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0;  // Ctrl+Alt is AltGr
            events::Key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0, extended, altHeld);
            return;
        }
        case SDL_TEXTINPUT: {
            // Left Alt without Ctrl makes system characters; AltGr's are plain.
            const SDL_Keymod mod = SDL_GetModState();
            events::Text(e.text.text, (mod & KMOD_LALT) != 0 && (mod & KMOD_CTRL) == 0);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            events::Button button;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: button = events::Button::Left; break;
                case SDL_BUTTON_RIGHT: button = events::Button::Right; break;
                case SDL_BUTTON_MIDDLE: button = events::Button::Middle; break;
                default: return;
            }
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
            const Uint32 mask = SDL_BUTTON(e.button.button);
            // The mouse state read now might not match this event, so the event's own button is
            // forced in on a press and out on a release: releasing left while right is held
            // reports the right bit alone.
            buttons = down ? (buttons | mask) : (buttons & ~mask);
            events::Press(button, down, window.ScreenPoint(e.button.x, e.button.y), MouseKeys(buttons));
            return;
        }
        case SDL_MOUSEMOTION:
            events::Move(window.ScreenPoint(e.motion.x, e.motion.y), MouseKeys(e.motion.state));
            return;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports y reversed, so the sign is undone: y of 1 with a flipped
            // direction gives -1 notch.
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            events::Wheel(notches, MouseKeys(SDL_GetMouseState(nullptr, nullptr)));
            return;
        }
        case SDL_QUIT: events::Close(); return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: events::Close(); return;
                case SDL_WINDOWEVENT_MOVED:
                    // While the window fills the screen, its moves are not reported to the
                    // program.
                    if (!window.FullScreen()) events::WindowMoved();
                    return;
                case SDL_WINDOWEVENT_ENTER: events::PointerEntered(); return;
                case SDL_WINDOWEVENT_EXPOSED:
                // Both exposure and a size change ask the window to draw its output again.
                case SDL_WINDOWEVENT_SIZE_CHANGED: window.Redraw(); return;
                default: return;
            }
        default: return;
    }
}

}  // namespace host
