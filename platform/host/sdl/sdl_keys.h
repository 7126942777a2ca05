// SDL's keys as virtual-key codes: the SDL host's one key table.
#pragma once

#include <SDL.h>

#include "platform/types.h"

namespace host {

// The virtual-key code of a key; 0 for keys that have none. Letters and digits
// go by the key's character where the layout gives one, else by its place;
// the keypad's digits by Num Lock. *extended: one of the extended set.
WPARAM VirtualKey(const SDL_Keysym& key, bool* extended);

}  // namespace host
