// A window title that every client of the X server reads right, whatever its
// locale. SDL writes WM_NAME in the encoding of the process's locale (under
// UTF-8 a type no client in another locale can convert); this writes it again
// as the window system's own interchange text (Latin-1 STRING or
// COMPOUND_TEXT), beside SDL's UTF-8 _NET_WM_NAME. Elsewhere SDL's title
// stands. SDL writes the title again when it shows the window: call this
// after that too.
#pragma once

#include <SDL.h>

namespace host {

void SetPortableTitle(SDL_Window* window, const char* titleUtf8);

}  // namespace host
