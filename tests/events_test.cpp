// The one input path: host events become the messages a window hears (sent and
// posted, in order, in client coordinates), the input state follows them, the
// bounded queue keeps its overflow rule; and each host's key table.
#include <SDL.h>

#include <vector>

#include "platform/host/sdl/sdl_keys.h"
#include "platform/host/web/web_keys.h"
#include "platform/user/events.h"
#include "support/fixture.h"

namespace {

struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Heard> heard;

LRESULT Record(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR || message == WM_MOVE || (message >= WM_KEYDOWN && message <= WM_MOUSEWHEEL) ||
        message == WM_CLOSE)
        heard.push_back({message, wParam, lParam});
    return message == WM_CLOSE ? 0 : DefWindowProcA(h, message, wParam, lParam);
}

class Events : public QzTest {
protected:
    // A bordered window whose client area starts at (101, 51) on the desktop.
    void SetUp() override {
        QzTest::SetUp();
        heard.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Record;
        wc.lpszClassName = "events";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "events", "", WS_POPUP | WS_BORDER, 100, 50, 326, 264, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(hwnd, nullptr);
        heard.clear();
    }
    // Every pending message, sent ones as they are sent, posted ones dispatched.
    static void DeliverAll() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
};

}  // namespace

TEST_F(Events, HostEventsBecomeTheWindowsMessages) {
    const WPARAM keys = events::MouseKeys(1 | 4, true, false);
    EXPECT_EQ(keys, MK_LBUTTON | MK_MBUTTON | MK_SHIFT);
    events::Key('A', true, false, false, false);
    events::Key(VK_LEFT, true, true, true, false);
    events::Key('X', false, false, false, true);  // Alt held: a system key
    events::Key(VK_MENU, true, false, false, false);
    events::Key('Q', true, false, false, false);  // AltGr is Ctrl+Alt: not held as Alt
    events::Key(0, true, false, false, false);    // no key: nothing
    events::Move({111, 71}, 0);
    events::Press(events::Button::Left, true, {131, 81}, keys);
    events::Wheel(-2, keys);
    events::Press(events::Button::Right, false, {90, 40}, 0);  // outside the client area: negative
    events::PointerEntered();
    events::WindowMoved();
    events::Close();
    DeliverAll();

    // Sent messages reach the procedure as the input is taken, before the
    // posted ones are retrieved.
    const LPARAM cursorMove = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    const Heard expected[] = {
        {WM_SETCURSOR, 0, cursorMove},
        {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
        {WM_SETCURSOR, 0, cursorMove},
        {WM_MOVE, 0, MAKELPARAM(101, 51)},
        {WM_KEYDOWN, 'A', 1},
        {WM_KEYDOWN, VK_LEFT, 1 | KF_EXTENDED | KF_REPEAT},
        {WM_SYSKEYUP, 'X', 1 | KF_ALTDOWN | KF_REPEAT | KF_UP},
        {WM_SYSKEYDOWN, VK_MENU, 1 | KF_ALTDOWN},
        {WM_KEYDOWN, 'Q', 1},
        {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        {WM_LBUTTONDOWN, keys, MAKELPARAM(30, 30)},
        {WM_MOUSEWHEEL, MAKEWPARAM(int(keys), -2 * WHEEL_DELTA), MAKELPARAM(131, 81)},  // on the screen
        {WM_RBUTTONUP, 0, MAKELPARAM(-11, -11)},
        {WM_CLOSE, 0, 0},
    };
    ASSERT_EQ(heard.size(), std::size(expected));
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].message, expected[i].message);
        EXPECT_EQ(heard[i].wParam, expected[i].wParam);
        EXPECT_EQ(heard[i].lParam, expected[i].lParam);
    }
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 90);
    EXPECT_EQ(p.y, 40);
    EXPECT_LT(GetAsyncKeyState(VK_LEFT), 0);
    EXPECT_EQ(GetAsyncKeyState('X') & 0x8000, 0);
}

// Full, the queue keeps what it holds, in order, and drops what comes after;
// once emptied it takes events again.
TEST_F(Events, AFullQueueDropsTheNewestAndKeepsTheRest) {
    for (size_t i = 0; i < events::kCapacity + 5; ++i) events::Key(0x30 + WPARAM(i % 10), true, false, false, false);
    EXPECT_EQ(events::Pending(), events::kCapacity);
    EXPECT_EQ(events::Dropped(), 5u);
    events::Message m;
    for (size_t i = 0; i < events::kCapacity; ++i) {
        ASSERT_TRUE(events::Take(&m));
        ASSERT_EQ(m.wParam, 0x30 + WPARAM(i % 10)) << i;
    }
    EXPECT_FALSE(events::Take(&m));
    events::Close();
    EXPECT_EQ(events::Pending(), 1u);
}

TEST(KeyTables, SdlKeysByCharacterPlaceAndNumLock) {
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        WPARAM vk;
        bool extended;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 'A', false},
        {SDLK_q, SDL_SCANCODE_A, 0, 'Q', false},          // the layout's letter
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 0, '1', false},  // no digit: by place
        {SDLK_0, SDL_SCANCODE_0, 0, '0', false},
        {SDLK_F13, SDL_SCANCODE_F13, 0, 0x7C, false},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0x67, false},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, VK_HOME, false},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL, false},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, VK_DELETE, false},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, VK_RETURN, true},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0, VK_MENU, true},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, VK_NEXT, true},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA, false},
        {SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL3, 0, 0xDC, false},
        {SDLK_UNKNOWN, SDL_SCANCODE_MUTE, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        SDL_Keysym key{};
        key.sym = c.sym;
        key.scancode = c.scancode;
        key.mod = c.mod;
        bool extended = true;
        EXPECT_EQ(host::VirtualKey(key, &extended), c.vk);
        EXPECT_EQ(extended, c.extended);
    }
}

TEST(KeyTables, WebKeysByCodeAndPlace) {
    const struct {
        unsigned keyCode;
        const char* code;
        bool taken;
        bool extended;
    } cases[] = {
        {0x41, "KeyA", true, false},       {0x25, "ArrowLeft", true, true},     {0x0D, "Enter", true, false},
        {0x0D, "NumpadEnter", true, true}, {0x11, "ControlLeft", true, false},  {0x11, "ControlRight", true, true},
        {0x12, "AltRight", true, true},    {0x2E, "Delete", true, true},        {0x6F, "NumpadDivide", true, true},
        {0x5B, "MetaLeft", false, false},  {0x5D, "ContextMenu", false, false}, {0, "Unidentified", false, false},
        {0xFF, "Lang1", false, false},     {0x70, "F1", true, false},           {0x41, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "(none)");
        WPARAM vk = 0;
        bool extended = false;
        EXPECT_EQ(host::WebVirtualKey(c.keyCode, c.code, &vk, &extended), c.taken);
        if (c.taken) {
            EXPECT_EQ(vk, c.keyCode);
            EXPECT_EQ(extended, c.extended);
        }
    }
}

// Typed text from a host that gives it: a key's characters come from the host,
// in the active code page, a byte a message, when the program translates that
// key; characters typed without a key come as they are; keys typed with no
// text give only their control characters.
class TypedText : public Events {
protected:
    static std::vector<Heard> Translated() {
        heard.clear();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        std::vector<Heard> keysAndChars;
        for (const Heard& h : heard)
            if (h.message != WM_SETCURSOR && h.message != WM_KEYUP && h.message != WM_SYSKEYUP)
                keysAndChars.push_back(h);
        return keysAndChars;
    }
    // Re-creates the window with `codePage` active.
    void Reopen(UINT codePage) {
        DestroyWindow(hwnd);
        seam::ResetCodePage();
        ASSERT_TRUE(SetActiveCodePage(codePage));
        hwnd = CreateWindowExA(0, "events", "", WS_POPUP | WS_BORDER, 100, 50, 326, 264, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    static void Typed(WPARAM vk, const char* text, bool altHeld = false) {
        events::Key(vk, true, false, false, altHeld);
        if (text) events::Text(text, false);
        events::Key(vk, false, false, false, altHeld);
    }
};

TEST_F(TypedText, CharactersComeFromTheHostInTheActiveCodePage) {
    const struct {
        UINT codePage;
        std::vector<BYTE> e, nihon;  // "é" and "日本" in that code page
    } pages[] = {
        {CP_932, {'?'}, {0x93, 0xFA, 0x96, 0x7B}},
        {CP_UTF8, {0xC3, 0xA9}, {0xE6, 0x97, 0xA5, 0xE6, 0x9C, 0xAC}},
        {CP_1252, {0xE9}, {'?', '?'}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.codePage);
        Reopen(page.codePage);
        events::SetHostGivesText(true);
        Typed('A', "a");
        Typed(0xBA, "\xC3\xA9");                          // é on a French layout
        Typed('Q', "@", true);                            // AltGr+Q on a German layout: Alt as X reports it
        Typed(VK_RETURN, nullptr);                        // no text: its control character
        Typed(VK_LEFT, nullptr);                          // nothing
        events::Text("\xE6\x97\xA5\xE6\x9C\xAC", false);  // 日本 from the input method, no key
        Typed('B', "b");
        std::vector<Heard> expected = {{WM_KEYDOWN, 'A', 1}, {WM_CHAR, 'a', 1}, {WM_KEYDOWN, 0xBA, 1}};
        for (BYTE b : page.e) expected.push_back({WM_CHAR, b, 1});
        expected.push_back({WM_SYSKEYDOWN, 'Q', 1 | KF_ALTDOWN});
        expected.push_back({WM_CHAR, '@', 1 | KF_ALTDOWN});
        expected.push_back({WM_KEYDOWN, VK_RETURN, 1});
        expected.push_back({WM_CHAR, '\r', 1});
        expected.push_back({WM_KEYDOWN, VK_LEFT, 1});
        for (BYTE b : page.nihon) expected.push_back({WM_CHAR, b, 1});
        expected.push_back({WM_KEYDOWN, 'B', 1});
        expected.push_back({WM_CHAR, 'b', 1});
        const std::vector<Heard> got = Translated();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].message, expected[i].message);
            EXPECT_EQ(got[i].wParam, expected[i].wParam);
            EXPECT_EQ(got[i].lParam, expected[i].lParam);
        }
    }
}

// Without TranslateMessage a program hears the keys, not their characters
// (those typed without a key still come); a key message the program posts
// itself is translated by the US layout.
TEST_F(TypedText, KeysGiveCharactersOnlyThroughTranslateMessage) {
    events::SetHostGivesText(true);
    Typed('A', "a");
    events::Text("x", false);
    heard.clear();
    DeliverAll();
    std::vector<UINT> messages;
    for (const Heard& h : heard) messages.push_back(h.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
    PostMessageA(hwnd, WM_KEYDOWN, 'Z', 1);
    const std::vector<Heard> got = Translated();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].message, WM_CHAR);
    EXPECT_EQ(got[1].wParam, WPARAM('z'));
}
