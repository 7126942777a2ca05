// Characters from keys: TranslateMessage. Where the host gives typed text, a
// key's characters are those the host typed with it (its keyboard layout and
// input method); keys typed with none give only the control characters that
// text input never carries (Return, Backspace, Tab, Escape, Ctrl with a key)
// and, with Alt, their US-layout character as WM_SYSCHAR. Elsewhere (the null
// host, a key message the program posted itself) the US layout decides.
#include "platform/seams.h"
#include "platform/user/input.h"
#include "platform/user/window_manager.h"

using namespace wm;

namespace {

// The character a key gives on a US layout; 0 for none.
int KeyChar(WPARAM vk, bool shift, bool ctrl, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return int(vk - 'A' + 1);
        return (shift != caps) ? int(vk) : int(vk - 'A' + 'a');
    }
    if (ctrl) {
        switch (vk) {
            case VK_BACK: return 0x7F;
            case VK_RETURN: return '\n';
            case VK_ESCAPE: return 0x1B;
            case VK_SPACE: return ' ';
            case 0xDB: return 0x1B;  // Ctrl+[
            case 0xDC: return 0x1C;
            case 0xDD: return 0x1D;
            default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : int(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return int('0' + (vk - VK_NUMPAD0));
    static const struct {
        WPARAM vk;
        char plain, shifted;
    } kOem[] = {{0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
                {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
                {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0xE2, '\\', '|'}};
    for (const auto& k : kOem)
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return 0x08;
        case VK_TAB: return 0x09;
        case VK_ESCAPE: return 0x1B;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        default: return 0;
    }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    seam::Record("TranslateMessage", nullptr, "0x%x", msg ? msg->message : 0u);
    if (!msg) return FALSE;
    const UINT m = msg->message;
    if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
    auto down = [](WPARAM vk) { return GetKeyState(int(vk)) < 0; };
    const bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
    const bool alt = m == WM_SYSKEYDOWN;
    // Ctrl with Alt is AltGr: no control characters then.
    const bool ctrl = !alt && (down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL));
    int c = KeyChar(msg->wParam, shift, ctrl, (GetKeyState(int(VK_CAPITAL)) & 1) != 0);
    State& s = W();
    if (s.retrievedKeyText && msg->hwnd == s.retrievedKey.hwnd && m == s.retrievedKey.message &&
        msg->wParam == s.retrievedKey.wParam && msg->lParam == s.retrievedKey.lParam) {
        const KeyText& t = s.keyTexts[s.retrievedKeyText - 1];
        if (t.count > 0) {
            // Retrieved next, in order, before any message queued behind the key.
            for (int i = t.count; i-- > 0;) Post(msg->hwnd, t.message, WPARAM(t.bytes[i]), msg->lParam, true);
            return TRUE;
        }
        if (!alt && c >= 0x20 && c != 0x7F) c = 0;  // a printing character comes as text, or not at all
    }
    if (c == 0 || (alt && msg->wParam == VK_F10)) return TRUE;
    // Retrieved next, before any message that was queued behind the key.
    Post(msg->hwnd, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(c), msg->lParam, true);
    return TRUE;
}
