// The SDL host itself, headless under SDL's dummy video driver (a 1024 x 768
// desktop): input becomes the right messages, pictures are scaled and centred,
// palette changes show at once.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/sdl/sdl_host.h"
#include "platform/user/events.h"
#include "support/fixture.h"

namespace {

class SdlHost : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        host::Use(host::CreateSdlHost());
        hinstance = GetModuleHandleA(nullptr);
        HINSTANCE prev = nullptr;
        int show = SW_SHOW;
        ASSERT_EQ(CreateMainWindow(&prev, &show), 1);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        QzTest::TearDown();
        host::Use(std::make_unique<host::NullHost>());  // closes SDL
    }

    static void PushKey(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                        bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The next input message as the window hears it (client coordinates);
    // false when none is pending.
    static bool NextInput(events::Message* e) {
        if (!events::Pending()) host::Current().Pump();
        if (!events::Take(e)) return false;
        POINT client = e->screen;
        if (e->pointer && e->message != WM_MOUSEWHEEL && ScreenToClient(hwnd, &client))
            e->lParam = MAKELPARAM(client.x, client.y);
        return true;
    }
    // The next posted (not sent) input message.
    static events::Message NextPosted() {
        events::Message e{};
        for (int round = 0; round < 3; ++round)
            while (NextInput(&e))
                if (!e.sent) return e;
        return {};
    }
};

TEST_F(SdlHost, AKeyArrivesAsItsMessage) {
    PushKey(true, SDLK_a, SDL_SCANCODE_A);
    PushKey(false, SDLK_a, SDL_SCANCODE_A);
    PushKey(true, SDLK_LEFT, SDL_SCANCODE_LEFT);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(keyState['A'], 0);
    EXPECT_EQ(keyState[VK_LEFT], 1);
    EXPECT_EQ(anyKeyDown, 1);
}

TEST_F(SdlHost, KeysBecomeVirtualKeys) {
    struct Case {
        bool down;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        bool repeat;
        UINT message;
        WPARAM vk;
        LPARAM flags;  // lParam without the repeat count
    };
    const Case cases[] = {
        {true, SDLK_a, SDL_SCANCODE_A, 0, false, WM_KEYDOWN, 'A', 0},
        {true, SDLK_a, SDL_SCANCODE_A, 0, true, WM_KEYDOWN, 'A', KF_REPEAT},  // auto-repeat
        {false, SDLK_a, SDL_SCANCODE_A, 0, false, WM_KEYUP, 'A', KF_REPEAT | KF_UP},
        {true, SDLK_q, SDL_SCANCODE_A, 0, false, WM_KEYDOWN, 'Q', 0},  // the layout's letter
        {true, SDLK_5, SDL_SCANCODE_5, 0, false, WM_KEYDOWN, '5', 0},
        {true, SDLK_AMPERSAND, SDL_SCANCODE_1, 0, false, WM_KEYDOWN, '1', 0},  // no digit: by place
        {true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, false, WM_KEYDOWN, 0x1B, 0},
        {true, SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, false, WM_KEYDOWN, 0x13, 0},
        {true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, false, WM_KEYDOWN, 0x11, 0},
        {false, SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, false, WM_KEYUP, 0x11, KF_EXTENDED | KF_REPEAT | KF_UP},
        {true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, false, WM_KEYDOWN, 0x10, 0},
        {true, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, false, WM_KEYDOWN, 0x20, 0},
        {true, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, false, WM_KEYDOWN, 0x0D, 0},
        {true, SDLK_UP, SDL_SCANCODE_UP, 0, false, WM_KEYDOWN, 0x26, KF_EXTENDED},
        {true, SDLK_F1, SDL_SCANCODE_F1, 0, false, WM_KEYDOWN, 0x70, 0},
        {true, SDLK_F12, SDL_SCANCODE_F12, 0, false, WM_KEYDOWN, 0x7B, 0},
        {true, SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, false, WM_KEYDOWN, 0x64, 0},
        // Alt and F10 are system keys.
        {true, SDLK_F10, SDL_SCANCODE_F10, 0, false, WM_SYSKEYDOWN, 0x79, 0},
        {false, SDLK_F10, SDL_SCANCODE_F10, 0, false, WM_SYSKEYUP, 0x79, KF_REPEAT | KF_UP},
        {true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, false, WM_SYSKEYDOWN, 0x12, KF_ALTDOWN},
        {true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, false, WM_SYSKEYDOWN, 0x73, KF_ALTDOWN},
        {false, SDLK_x, SDL_SCANCODE_X, KMOD_LALT, false, WM_SYSKEYUP, 'X', KF_ALTDOWN | KF_REPEAT | KF_UP},
        {false, SDLK_LALT, SDL_SCANCODE_LALT, 0, false, WM_SYSKEYUP, 0x12, KF_REPEAT | KF_UP},
        // Ctrl+Alt (AltGr) gives ordinary keys.
        {true, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, false, WM_KEYDOWN, 'Q', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        PushKey(c.down, c.sym, c.scancode, c.mod, c.repeat);
        const events::Message e = NextPosted();
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.wParam, c.vk);
        EXPECT_EQ(e.lParam & ~LPARAM(0xFFFF), c.flags);
        EXPECT_EQ(e.lParam & 0xFFFF, 1);
    }
}

// Characters come from SDL's text input (the user's layout and input method),
// after their key, in the active code page.
TEST_F(SdlHost, TypedTextComesFromTheTextInput) {
    EXPECT_TRUE(events::HostGivesText());
    PushKey(true, SDLK_e, SDL_SCANCODE_2);  // é on a French layout
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xC3\xA9\xE6\x97\xA5");  // "é日": 日 in code page 932, é not in it
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    host::Current().Pump();
    events::Message m{};
    ASSERT_TRUE(events::Take(&m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    for (WPARAM byte : {WPARAM('?'), WPARAM(0x93), WPARAM(0xFA)}) {
        ASSERT_TRUE(events::Take(&m));
        EXPECT_TRUE(m.text);
        EXPECT_EQ(m.message, WM_CHAR);
        EXPECT_EQ(m.wParam, byte);
    }
}

TEST_F(SdlHost, ClicksCloseAndCursor) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 41;  // the window is shown at twice its size
    e.button.y = 61;
    SDL_PushEvent(&e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);

    events::Message in{};
    ASSERT_TRUE(NextInput(&in));
    EXPECT_EQ(in.message, WM_SETCURSOR);  // sent first, as the platform does
    EXPECT_TRUE(in.sent);
    EXPECT_EQ(in.lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    ASSERT_TRUE(NextInput(&in));
    EXPECT_EQ(in.message, WM_LBUTTONDOWN);
    EXPECT_EQ(in.wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(in.lParam), 41 / 2 - 1);  // client area: inside the border
    EXPECT_EQ(GET_Y_LPARAM(in.lParam), 61 / 2 - 1);
    EXPECT_EQ(NextPosted().message, WM_CLOSE);
    while (NextInput(&in)) {
    }

    // Through the pump: WM_SETCURSOR hides the cursor over the window.
    e = {};
    e.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&e);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(SdlHost, FullScreenPictureIsScaledAndCentred) {
    masterPalette[0] = {0, 0, 0, 0};
    masterPalette[7] = {10, 20, 30, 0};
    Open(320, 240, 1, 3);
    FillSurface(1, 7);
    screen.Present();  // a flip
    host::SdlProbe p;
    std::uint32_t argb = 0;
    ASSERT_TRUE(host::ProbeSdl(&p, 32, 24, &argb));
    EXPECT_TRUE(p.fullScreen);
    EXPECT_EQ(p.outputWidth, 1024);
    EXPECT_EQ(p.outputHeight, 768);
    EXPECT_EQ(p.scale, 3);
    EXPECT_EQ(p.pictureX, 32);
    EXPECT_EQ(p.pictureY, 24);
    EXPECT_EQ(p.pictureWidth, 960);
    EXPECT_EQ(p.pictureHeight, 720);
    EXPECT_EQ(argb, 0xFF0A141Eu);
    ASSERT_TRUE(host::ProbeSdl(&p, 31, 24, &argb));
    EXPECT_EQ(argb, 0xFF000000u);  // black around the picture
    ASSERT_TRUE(host::ProbeSdl(&p, 991, 743, &argb));
    EXPECT_EQ(argb, 0xFF0A141Eu);
    ASSERT_TRUE(host::ProbeSdl(&p, 992, 743, &argb));
    EXPECT_EQ(argb, 0xFF000000u);

    // A palette change recolours what is shown, without a flip.
    PALETTEENTRY red{255, 0, 0, 0};
    palette->SetEntries(0, 7, 1, &red);
    ASSERT_TRUE(host::ProbeSdl(&p, 500, 400, &argb));
    EXPECT_EQ(argb, 0xFFFF0000u);

    // The desktop comes back with the windowed size.
    screen.Destroy();
    ASSERT_TRUE(host::ProbeSdl(&p));
    EXPECT_FALSE(p.fullScreen);
    EXPECT_EQ(p.outputWidth, 326 * 2);
}

TEST_F(SdlHost, WindowedShowsTheWindowsPartOfTheDesktop) {
    masterPalette[9] = {0, 0, 255, 0};
    Open(320, 240, 0, 2);
    FillSurface(1, 9);
    screen.Present();  // a blit into the window's part of the primary
    host::SdlProbe p;
    std::uint32_t argb = 0;
    // The window's own size at a whole scale; the picture starts at
    // border + 2 across and caption + border + 2 down.
    ASSERT_TRUE(host::ProbeSdl(&p, 2 * 3, 2 * 21, &argb));
    EXPECT_FALSE(p.fullScreen);
    EXPECT_EQ(p.scale, 2);
    EXPECT_EQ(p.outputWidth, 652);
    EXPECT_EQ(p.outputHeight, 528);
    EXPECT_EQ(argb, 0xFF0000FFu);
    ASSERT_TRUE(host::ProbeSdl(&p, 2 * 3 - 1, 2 * 21, &argb));
    EXPECT_EQ(argb, 0xFF000000u);
}

// Full screen the client area is the display: the picture's pixel under the
// pointer, whatever the scale and the margins, before and after the first
// picture; GetCursorPos gives the same. Windowed: inside the window's border.
TEST_F(SdlHost, MouseMapsToClientCoordinatesInBothModes) {
    auto motion = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        return NextPosted();
    };
    Open(320, 240, 1, 2);  // scale 3, picture at (32, 24) of 1024 x 768
    const struct {
        int x, y, clientX, clientY;
    } fullScreen[] = {
        {32, 24, 0, 0},       {34, 26, 0, 0}, {35, 24, 1, 0},        {32 + 3 * 100 + 2, 24 + 3 * 50, 100, 50},
        {991, 743, 319, 239}, {0, 0, 0, 0},   {1023, 767, 319, 239}, {500, 5, (500 - 32) / 3, 0},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : fullScreen) {
            const events::Message in = motion(c.x, c.y);
            ASSERT_EQ(in.message, WM_MOUSEMOVE);
            EXPECT_EQ(GET_X_LPARAM(in.lParam), c.clientX) << c.x << ", " << c.y << " round " << round;
            EXPECT_EQ(GET_Y_LPARAM(in.lParam), c.clientY) << c.x << ", " << c.y << " round " << round;
        }
        screen.Present();  // the same once a picture is shown
    }
    motion(32 + 3 * 200, 24 + 3 * 7);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    const events::Message in = NextPosted();
    ASSERT_EQ(in.message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(in.wParam), WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(in.lParam), 200);
    EXPECT_EQ(GET_Y_LPARAM(in.lParam), 7);

    // Through the pump, GetCursorPos gives the same place.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 32 + 3 * 17;
    e.motion.y = 24 + 3 * 9 + 1;
    SDL_PushEvent(&e);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(PumpMessages(), 1);  // a poll ends where SDL's queue ended when it began
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 17);
    EXPECT_EQ(p.y, 9);

    // Windowed, at twice the size: inside the border, then on the desktop.
    screen.Destroy();
    Open(320, 240, 0, 2);
    const events::Message moved = motion(2 * (1 + 10), 2 * (1 + 20) + 1);
    EXPECT_EQ(GET_X_LPARAM(moved.lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(moved.lParam), 20);
    e.motion.x = 2 * (1 + 30);
    e.motion.y = 2 * (1 + 40);
    SDL_PushEvent(&e);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(PumpMessages(), 1);
    RECT window{};
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, window.left + 1 + 30);
    EXPECT_EQ(p.y, window.top + 1 + 40);
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
}

TEST_F(SdlHost, HeadlessMessageBoxGoesToStandardError) {
    testing::internal::CaptureStderr();
    MessageBoxA(hwnd, "\x83\x74\x83\x40\x83\x43\x83\x8b", "qz", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "qz: \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\n");
}

}  // namespace
