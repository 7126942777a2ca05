// Host events become window messages here, whatever the host: a host only maps
// its native codes (its own key table) and calls these; the messages wait in one
// bounded queue until the window manager takes them (PeekMessageA, GetMessageA).
//
//   - Keys: WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP for Alt, F10
//     and any key while Alt is held without Ctrl (Ctrl+Alt is AltGr). lParam: a
//     repeat count of 1, KF_EXTENDED for the extended keys, KF_ALTDOWN while Alt
//     is held (and on Alt's own press), KF_REPEAT on repeats and releases,
//     KF_UP on releases.
//   - Pointer: positions are given in screen coordinates (full screen: the
//     picture's pixels); the window manager makes them client coordinates.
//     A press of a button and every move are preceded by a sent WM_SETCURSOR
//     (HTCLIENT and the mouse message in lParam). The wheel comes at the
//     pointer's last place, WHEEL_DELTA a notch, positive away from the user.
//   - Typed text (what the keyboard layout and input method make of the keys)
//     comes as characters in the active code page, a byte a message: the
//     window manager gives a key's characters to TranslateMessage for that
//     key, and posts characters typed without a key (an input method's) as
//     they come.
//   - The close button is WM_CLOSE; a move of the window is a sent WM_MOVE; the
//     pointer entering the window a sent WM_SETCURSOR.
//
// The queue holds kCapacity events. When it is full a new event is dropped
// (counted by Dropped()) and those already queued are kept, in order: the window
// manager empties it at every look at the program's queue, and a host hands
// over only the events it has when asked (Host::Pump), so it fills only when a
// host has more than kCapacity events at once.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace events {

constexpr std::size_t kCapacity = 1024;

// One message for the window. `pointer` marks a mouse message made here: its
// place is `screen`, and the window manager writes its client position into
// lParam (the wheel keeps screen coordinates, as the platform sends them).
struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;  // sent to the window procedure, not posted
    bool pointer;
    POINT screen;
    bool origin;  // WM_MOVE: the window manager writes the client area's origin into lParam
    bool text;    // WM_CHAR / WM_SYSCHAR: one byte of typed text
};

// ---- what hosts call ----
// A key by its virtual-key code (1..254). `altHeld`: Alt down without Ctrl.
void Key(WPARAM vk, bool down, bool repeat, bool extended, bool altHeld);
// MK_* flags from held buttons (bit 0 left, bit 1 right, bit 2 middle) and keys.
WPARAM MouseKeys(unsigned buttons, bool shift, bool ctrl);
enum class Button { Left, Right, Middle };
// `keys`: the MK_* flags as they are after the press or release.
void Press(Button button, bool down, POINT screen, WPARAM keys);
void Move(POINT screen, WPARAM keys);
void Wheel(int notches, WPARAM keys);
// Characters typed, as UTF-8: each in the active code page (a character it
// lacks becomes '?'), one WM_CHAR a byte; WM_SYSCHAR while Alt is held without
// Ctrl (AltGr's characters are WM_CHAR: `altHeld` is false for them).
void Text(const char* utf8, bool altHeld);
// A host that gives typed text says so; TranslateMessage then makes a key's
// characters from the host's text, not from its own US layout.
void SetHostGivesText(bool gives);
bool HostGivesText();
void Close();
void WindowMoved();
void PointerEntered();
// A window message as it stands (the null host's scripted input): mouse
// messages carry client coordinates already.
void Post(UINT message, WPARAM wParam, LPARAM lParam, bool sent);

// ---- what the window manager calls ----
bool Take(Message* message);
std::size_t Pending();
std::size_t Dropped();
// Forgets every pending event, the pointer's place, the count of drops and
// whether the host gives text.
void Reset();

}  // namespace events
