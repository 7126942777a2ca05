// Keyboard and mouse state against scripted input on the null host:
// GetAsyncKeyState, GetKeyState, GetCursorPos, ScreenToClient, ClientToScreen,
// ShowCursor, and the mouse's place in windowed and full-screen mode.
#include <climits>

#include "support/fixture.h"

namespace {

// Bit 15 means down and bit 0 means pressed since the last read, so a down key reads negative;
// kDown is a key still held whose press was already reported.
constexpr SHORT kDownPressed = SHORT(std::uint16_t(0x8001));
constexpr SHORT kDown = SHORT(std::uint16_t(0x8000));

// SetUp gives every test the bordered window before its body runs, so hwnd is always set.
class Input : public QzTest {
protected:
    // A bordered window whose client area starts at (101, 51) on the desktop.
    void MakeWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "input";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "input", "", WS_POPUP | WS_BORDER, 100, 50, 326, 264, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void SetUp() override {
        QzTest::SetUp();
        MakeWindow();
    }
    // Takes the host's input without retrieving any message.
    static void Take() {
        MSG m;
        // PM_NOREMOVE leaves the scripted messages queued, so GetAsyncKeyState already sees them
        // while GetKeyState, which follows retrieved messages, does not.
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    }
    static void RetrieveAll() {
        MSG m;
        // Removes every queued message; the loop body stays empty because only the removal
        // matters.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Key(WPARAM vk, bool down, LPARAM extra = 0) {
        // Each message carries a repeat count of 1 plus extra; releases also carry KF_REPEAT and
        // KF_UP.
        Host().Script(down ? WM_KEYDOWN : WM_KEYUP, vk, 1 | extra | (down ? 0 : KF_REPEAT | KF_UP));
    }
};

}  // namespace

TEST_F(Input, AsyncKeyStateFollowsTheInputTakenFromTheHost) {
    Key('A', true);
    // Scripting a message changes no key state until the host's input is taken.
    EXPECT_EQ(GetAsyncKeyState('A'), 0) << "nothing taken yet";
    Take();
    EXPECT_EQ(GetAsyncKeyState('A'), kDownPressed);
    EXPECT_EQ(GetAsyncKeyState('A'), kDown) << "the press is reported once";
    EXPECT_LT(GetAsyncKeyState('A'), 0) << "down reads as negative";

    // A press and release between two frames is still seen once.
    Key('B', true);
    Key('B', false);
    Take();
    // Both the press and the release happened before the take: the pressed bit remains (1) but the
    // down bit does not.
    EXPECT_EQ(GetAsyncKeyState('B'), 1);
    EXPECT_EQ(GetAsyncKeyState('B'), 0);

    // Auto-repeat counts as a press; asking for one key leaves the others.
    Key('A', true, KF_REPEAT);
    Key('C', true);
    Take();
    EXPECT_EQ(GetAsyncKeyState('C'), kDownPressed);
    // The repeat set A's pressed bit again, and reading C first did not clear it.
    EXPECT_EQ(GetAsyncKeyState('A'), kDownPressed);
    Key('A', false);
    Take();
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    // A went down and up, but Take retrieved no message, so GetKeyState never left 0.
    EXPECT_EQ(GetKeyState('A'), 0) << "nothing was retrieved";
}

TEST_F(Input, KeyStateFollowsTheRetrievedMessagesWithToggles) {
    Key('A', true);
    Take();
    EXPECT_EQ(GetKeyState('A'), 0);
    RetrieveAll();
    EXPECT_LT(GetKeyState('A'), 0);

    // Caps Lock: each press (not its repeats) toggles bit 0.
    Key(VK_CAPITAL, true);
    Key(VK_CAPITAL, true, KF_REPEAT);
    Key(VK_CAPITAL, false);
    RetrieveAll();
    // One press, one repeat and one release: toggled once and not down, so the value is exactly 1.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    Key(VK_CAPITAL, true);
    RetrieveAll();
    // The second press sets the down bits (0xFF80 in the low 16 bits) and clears the toggle bit.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0xFFFF, 0xFF80) << "down, no longer toggled";

    // System keys count too.
    Host().Script(WM_SYSKEYDOWN, VK_MENU, 1 | KF_ALTDOWN);
    RetrieveAll();
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    // VK_MENU without KF_EXTENDED counts as the left Alt.
    EXPECT_LT(GetKeyState(VK_LMENU), 0);
}

TEST_F(Input, ModifiersAreKeptOnTheirSide) {
    // Each case sends a generic modifier with the lParam that picks its side (KF_EXTENDED for
    // Control and Alt, the scan code from bit 16 for Shift) and expects that side down and the
    // other side up.
    const struct {
        WPARAM vk;
        LPARAM lParam;
        WPARAM side, other;
    } cases[] = {
        {VK_CONTROL, 0, VK_LCONTROL, VK_RCONTROL},
        {VK_CONTROL, KF_EXTENDED, VK_RCONTROL, VK_LCONTROL},
        {VK_MENU, KF_EXTENDED, VK_RMENU, VK_LMENU},
        {VK_SHIFT, LPARAM(0x2A) << 16, VK_LSHIFT, VK_RSHIFT},
        {VK_SHIFT, LPARAM(0x36) << 16, VK_RSHIFT, VK_LSHIFT},
    };
    for (const auto& c : cases) {
        Key(c.vk, true, c.lParam);
        RetrieveAll();
        EXPECT_LT(GetAsyncKeyState(int(c.vk)), 0) << c.vk;
        EXPECT_LT(GetAsyncKeyState(int(c.side)), 0) << c.side;
        EXPECT_EQ(GetAsyncKeyState(int(c.other)), 0) << c.other;
        EXPECT_LT(GetKeyState(int(c.side)), 0) << c.side;
        Key(c.vk, false, c.lParam);
        RetrieveAll();
        // Only the down bit is tested after the release.
        EXPECT_EQ(GetAsyncKeyState(int(c.side)) & 0x8000, 0) << c.side;
    }
}

TEST_F(Input, ButtonsAreKeysAndMovesPlaceThePointer) {
    // Windowed: client coordinates start inside the border, at (101, 51).
    Host().Script(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    Host().Script(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 22));
    Host().Script(WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, MAKELPARAM(-3, -4));
    Take();
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    // The last message taken, the middle-button press at client (-3, -4), places the pointer: 101
    // - 3 = 98 and 51 - 4 = 47.
    EXPECT_EQ(p.x, 98);
    EXPECT_EQ(p.y, 47);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), kDownPressed);
    EXPECT_EQ(GetAsyncKeyState(VK_MBUTTON), kDownPressed);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    // Buttons behave as keys here too: GetKeyState waits until their messages are retrieved.
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    RetrieveAll();
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);

    p = {111, 71};
    // 111 - 101 = 10 and 71 - 51 = 20; ClientToScreen then adds the same offset back.
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, 111);
    EXPECT_EQ(p.y, 71);

    // The wheel: screen coordinates, the turn in the high half of wParam.
    Host().Script(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, -2 * WHEEL_DELTA), MAKELPARAM(500, 400));
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(m.wParam), MK_LBUTTON);
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 400);
}

TEST_F(Input, FullScreenClientCoordinatesArePictureCoordinates) {
    Open(320, 240, 1, 2);
    POINT p{319, 239};
    // With the full-screen display open, the client offset is zero, so points come back unchanged.
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, 319);
    EXPECT_EQ(p.y, 239);
    Host().Script(WM_MOUSEMOVE, 0, MAKELPARAM(160, 120));
    Take();
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 160);
    EXPECT_EQ(p.y, 120);

    // Windowed again once the display is released.
    screen.Destroy();
    p = {0, 0};
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, 101);
    EXPECT_EQ(p.y, 51);
}

TEST_F(Input, ShowCursorCountsAndHidesBelowZero) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(Host().cursorVisible);
    // ShowCursor returns the new count, and the cursor shows only while that count is at least 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(Host().cursorVisible);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(Host().cursorVisible);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(Host().cursorVisible);
    EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST_F(Input, BadInputGetsNothingAndChangesNothing) {
    Key('A', true);
    Host().Script(WM_KEYDOWN, 0x1FF, 1);  // a code beyond the table: no key
    Host().Script(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    RetrieveAll();
    // Codes outside the table read 0 from both calls; 0xFF lies inside it but was never pressed.
    for (int vk : {-1, 256, 0x1FF, INT_MIN, INT_MAX}) {
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
        EXPECT_EQ(GetKeyState(vk), 0) << vk;
    }
    EXPECT_EQ(GetAsyncKeyState(0xFF), 0);
    EXPECT_LT(GetAsyncKeyState('A'), 0);

    EXPECT_FALSE(GetCursorPos(nullptr));
    const POINT before{7, 8};
    HWND stale = hwnd;
    int notAWindow = 0;
    // Neither null nor a pointer to an int is a window: both conversions fail and leave the point
    // as it was.
    for (HWND w : {HWND(nullptr), reinterpret_cast<HWND>(&notAWindow)}) {
        POINT p = before;
        EXPECT_FALSE(ScreenToClient(w, &p));
        EXPECT_FALSE(ClientToScreen(w, &p));
        EXPECT_EQ(p.x, 7);
        EXPECT_EQ(p.y, 8);
    }
    EXPECT_FALSE(ScreenToClient(hwnd, nullptr));
    EXPECT_FALSE(ClientToScreen(hwnd, nullptr));
    // Positions at the ends of the range wrap as 32-bit arithmetic does.
    POINT far{INT_MAX, INT_MIN};
    ASSERT_TRUE(ClientToScreen(hwnd, &far));
    ASSERT_TRUE(ScreenToClient(hwnd, &far));
    EXPECT_EQ(far.x, INT_MAX);
    EXPECT_EQ(far.y, INT_MIN);

    DestroyWindow(hwnd);
    POINT p = before;
    EXPECT_FALSE(ScreenToClient(stale, &p));
    EXPECT_EQ(p.x, 7);
    POINT cursor{};
    EXPECT_TRUE(GetCursorPos(&cursor));
    // The last move was to client (1, 2), so 101 + 1 = 102 remains even after the window is gone.
    EXPECT_EQ(cursor.x, 102) << "the pointer stays where it was last seen";
}
