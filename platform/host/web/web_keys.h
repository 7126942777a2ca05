// The browser's keys as virtual-key codes: the web host's one key table. Plain
// C++ (no browser), so that it is tested on the desktop too.
#pragma once

#include "platform/types.h"

namespace host {

// The browser's key code is the virtual-key code; its `code` (the key's place)
// tells the keys of the extended set apart. False for a key the program does
// not get: no code, one above 0xFE, or the system's own keys (the Windows and
// menu keys).
bool WebVirtualKey(unsigned keyCode, const char* code, WPARAM* vk, bool* extended);

}  // namespace host
