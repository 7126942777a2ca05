/*
 * Turns an SDL key event into a virtual-key code and an extended flag by trying rules in order:
 * letters and digits by the layout's character, then by scancode, function keys by range, keypad
 * digits and period by Num Lock, and last a scan of a table of keys that map by scancode alone.
 * The first rule that matches decides, and anything left returns 0 with the flag false.
 */
#include "platform/host/sdl/sdl_keys.h"

#include "platform/user/user.h"

namespace host {
namespace {

// One scancode's virtual-key code and whether it counts as extended; several scancodes may share a
// code, as both Shift keys do.
struct KeyEntry {
    SDL_Scancode scancode;
    WPARAM vk;
    bool extended;
};

// Every key that maps by its place alone.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_0, '0', false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},
    {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
    {SDL_SCANCODE_LALT, VK_MENU, false},
    {SDL_SCANCODE_RALT, VK_MENU, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, true},
    {SDL_SCANCODE_UP, VK_UP, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, true},
    {SDL_SCANCODE_HOME, VK_HOME, true},
    {SDL_SCANCODE_END, VK_END, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, true},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
    {SDL_SCANCODE_SEMICOLON, 0xBA, false},
    {SDL_SCANCODE_EQUALS, 0xBB, false},
    {SDL_SCANCODE_COMMA, 0xBC, false},
    {SDL_SCANCODE_MINUS, 0xBD, false},
    {SDL_SCANCODE_PERIOD, 0xBE, false},
    {SDL_SCANCODE_SLASH, 0xBF, false},
    {SDL_SCANCODE_GRAVE, 0xC0, false},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, false},
    {SDL_SCANCODE_BACKSLASH, 0xDC, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, false},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, false},
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2, false},  // ろ on a Japanese keyboard
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC, false},  // ￥
};

}  // namespace

WPARAM VirtualKey(const SDL_Keysym& key, bool* extended) {
    *extended = false;
    const SDL_Keycode sym = key.sym;
    // The character comes first: a key whose keysym is SDLK_q gives 'Q' wherever it sits, and only
    // keys without a letter or digit keysym fall through to the scancode rules.
    if (sym >= SDLK_a && sym <= SDLK_z) return WPARAM('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return WPARAM('0' + (sym - SDLK_0));
    const SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return WPARAM('A' + (sc - SDL_SCANCODE_A));
    // SDL_SCANCODE_0 is outside this range; the table gives it '0'.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return WPARAM('1' + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + WPARAM(sc - SDL_SCANCODE_F1);
    // F13 continues after F12: F13 gives VK_F1 + 12 and F24 gives VK_F1 + 23.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F1 + 12 + WPARAM(sc - SDL_SCANCODE_F13);
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
        // The keypad scancodes run 1 to 9 and then 0, so KP_0 ends the range; KP_7 gives digit 7,
        // which is VK_NUMPAD0 + 7 with Num Lock on and kMoves[7] (VK_HOME) with it off.
        const int digit = sc == SDL_SCANCODE_KP_0 ? 0 : 1 + (sc - SDL_SCANCODE_KP_1);
        if (numLock) return VK_NUMPAD0 + WPARAM(digit);
        static const WPARAM kMoves[10] = {VK_INSERT,           VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                          0x0C /* VK_CLEAR */, VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        return kMoves[digit];
    }
    if (sc == SDL_SCANCODE_KP_PERIOD) return numLock ? VK_DECIMAL : VK_DELETE;
    // The first match wins, and only this lookup sets *extended.
    for (const KeyEntry& k : kKeys)
        if (k.scancode == sc) {
            *extended = k.extended;
            return k.vk;
        }
    return 0;
}

}  // namespace host
