// Keyboard and mouse state of the stand-in, kept from the input the host
// delivers, whatever host that is: a program asks where the mouse is and which
// keys are down without writing a window procedure.
//
//   GetAsyncKeyState(vk)   0x8000 while key vk is down; bit 0 set when the key
//                          was pressed (auto-repeat included) since the last
//                          GetAsyncKeyState call for that key. Follows the
//                          input as the platform takes it from the host, which
//                          it does whenever the program looks at its message
//                          queue (PeekMessageA, GetMessageA: every time wait).
//   GetKeyState(vk)        negative (high bit set) while down as of the key
//                          messages retrieved so far; bit 0 toggles at each
//                          press (not repeats): on for Caps Lock, Num Lock,
//                          Scroll Lock when lit.
//   GetCursorPos           the pointer in screen coordinates, as of the last
//                          mouse input taken from the host ((0, 0) before any).
//
// The state only stores what the window manager hands it as it takes input
// (platform/user/events.h): it knows nothing of windows and their places.
//
// Virtual keys 0x01, 0x02 and 0x04 are the left, right and middle buttons.
// Shift, Ctrl and Alt are kept both as VK_SHIFT / VK_CONTROL / VK_MENU and on
// their side (VK_LSHIFT .. VK_RMENU): Ctrl and Alt by the extended-key bit,
// Shift by the scan code (0x36 is the right one) where the host gives it.
//
// Mouse messages carry client coordinates (signed 16-bit halves of lParam) and
// MK_* flags in wParam; WM_MOUSEWHEEL carries screen coordinates and the MK_*
// flags in the low half of wParam, the turn (WHEEL_DELTA a notch, positive
// away from the user) in the high half. In full-screen mode the client area is
// the display: client and screen coordinates are picture coordinates.
// Windowed, the client area starts inside the window's border.
//
// A key code outside 0..255 gets 0; a null pointer or a window that does not
// exist gets FALSE, and nothing is written.
#pragma once

#include "platform/types.h"
#include "platform/user/user.h"

using SHORT = std::int16_t;

constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr int WHEEL_DELTA = 120;
constexpr WPARAM VK_MBUTTON = 0x04;
constexpr WPARAM VK_NUMLOCK = 0x90;
constexpr WPARAM VK_SCROLL = 0x91;

constexpr WPARAM MAKEWPARAM(int low, int high) { return WPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16)); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return int(std::int16_t(WORD((w >> 16) & 0xFFFF))); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) { return WORD(w & 0xFFFF); }

SHORT GetAsyncKeyState(int virtualKey);
SHORT GetKeyState(int virtualKey);
BOOL GetCursorPos(POINT* point);

// ---- for the stand-in's window manager ----
namespace input {

// A key or button message the platform has just taken from the host.
void NoteTaken(UINT message, WPARAM wParam, LPARAM lParam);
// Where the pointer is now, in screen coordinates.
void NotePointer(POINT screen);
// True for the mouse messages (moves, buttons, the wheel).
bool IsMouseMessage(UINT message);
// A message the program has just retrieved from its queue.
void NoteRetrieved(UINT message, WPARAM wParam, LPARAM lParam);
// Forgets every key, button and the pointer.
void Reset();

}  // namespace input
