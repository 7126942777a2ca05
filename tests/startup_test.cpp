// Opening and closing the display: Create's steps in both modes, its failures,
// Destroy's order and the windowed picture position.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "support/fixture.h"

namespace {

// "label name(args)" for a logged call, with every known object (the display
// globals and the main window) written as a label instead of an address.
std::string Describe(const seam::Call& c) {
    std::vector<std::pair<const void*, std::string>> known{
        {ddraw, "dd"}, {palette, "pal"}, {clipper, "clip"}, {hwnd, "win"}};
    for (int i = 0; i < kMaxSurfaces; ++i) known.push_back({surfaces[i], "s" + std::to_string(i)});
    auto label = [&](const void* p) -> std::string {
        if (!p) return "-";
        for (const auto& k : known)
            if (k.first == p) return k.second;
        return "?";
    };
    std::string args = c.args;
    for (const auto& k : known) {
        if (!k.first) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%p", k.first);
        for (size_t at; (at = args.find(text)) != std::string::npos;) args.replace(at, std::strlen(text), k.second);
    }
    return label(c.object) + " " + c.name + "(" + args + ")";
}

std::vector<std::string> Described() {
    std::vector<std::string> out;
    for (const auto& c : seam::Log()) out.push_back(Describe(c));
    return out;
}

class Startup : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        hinstance = GetModuleHandleA(nullptr);
        HINSTANCE prev = nullptr;
        int show = SW_SHOW;
        ASSERT_EQ(CreateMainWindow(&prev, &show), 1);
        Host().windowRect = {100, 50, 100 + 326, 50 + 264};
    }
};

// ---- Create ----------------------------------------------------------------------

TEST_F(Startup, CreateSequences) {
    struct Case {
        int width, height, fullScreen, count;
    };
    for (const Case& c : {Case{320, 240, 1, 6}, Case{640, 480, 1, 6}, Case{320, 240, 0, 6}, Case{320, 240, 1, 2},
                          Case{640, 480, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     " full=" + std::to_string(c.fullScreen) + " count=" + std::to_string(c.count));
        seam::StartLog();
        // The window argument goes to the cooperative level only; the clipper
        // takes the global main window.
        ASSERT_EQ(screen.Create(nullptr, c.width, c.height, c.fullScreen, 8, c.count), 1);
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        std::vector<std::string> expected{"- DirectDrawCreate((nil), (nil))"};
        if (c.fullScreen) {
            expected.push_back(c.width == 320 && c.height == 240 ? "dd IDirectDraw::SetCooperativeLevel(0x51)"
                                                                 : "dd IDirectDraw::SetCooperativeLevel(0x11)");
            expected.push_back("dd IDirectDraw::SetDisplayMode(" + std::to_string(c.width) + ", " +
                               std::to_string(c.height) + ", 8)");
            expected.push_back("dd IDirectDraw::CreateSurface(flags=0x21, caps=0x218, 0 x 0, back=1)");
            expected.push_back("s0 IDirectDrawSurface::GetAttachedSurface(0x4)");
        } else {
            expected.push_back("dd IDirectDraw::SetCooperativeLevel(0x8)");
            expected.push_back("dd IDirectDraw::CreateSurface(flags=0x1, caps=0x200, 0 x 0, back=0)");
            expected.push_back("dd IDirectDraw::CreateClipper(0)");
            expected.push_back("clip IDirectDrawClipper::SetHWnd(0, win)");
            expected.push_back("s0 IDirectDrawSurface::SetClipper(clip)");
        }
        expected.push_back("dd IDirectDraw::CreatePalette(0x4)");
        expected.push_back("s0 IDirectDrawSurface::SetPalette(pal)");
        for (int id = c.fullScreen + 1; id < c.count; ++id)
            expected.push_back(std::string("dd IDirectDraw::CreateSurface(flags=0xf, caps=") +
                               (id == 1 ? "0x40" : "0x840") + ", " + size + ", back=0)");
        for (int id = 0; id < c.count; ++id)
            expected.push_back("s" + std::to_string(id) +
                               " IDirectDrawSurface::Blt(null, (nil), null, 0x1000400, fill=0)");
        if (!c.fullScreen) {
            expected.push_back("win GetWindowRect()");
            expected.push_back("- GetSystemMetrics(5)");
            expected.push_back("- GetSystemMetrics(4)");
            expected.push_back("- GetSystemMetrics(6)");
        }
        EXPECT_EQ(Described(), expected);

        EXPECT_EQ(screen.surfaceCount, c.count);
        EXPECT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
        EXPECT_EQ(screen.fullScreen, c.fullScreen);
        EXPECT_EQ(screen.clipLeft, 0);
        EXPECT_EQ(screen.clipTop, 0);
        EXPECT_EQ(screen.clipRight, c.width);
        EXPECT_EQ(screen.clipBottom, c.height);
        EXPECT_EQ(windowOffsetX, c.fullScreen ? 0 : 103);
        EXPECT_EQ(windowOffsetY, c.fullScreen ? 0 : 71);
        EXPECT_EQ(clipper != nullptr, c.fullScreen == 0);
        for (int id = 1; id < c.count; ++id) {
            EXPECT_EQ(surfaces[id]->width(), c.width);
            EXPECT_EQ(surfaces[id]->height(), c.height);
        }
        for (int id = c.count; id < kMaxSurfaces; ++id) EXPECT_EQ(surfaces[id], nullptr);
        if (c.fullScreen) {
            EXPECT_EQ(Host().modeWidth, c.width);
            EXPECT_EQ(Host().modeHeight, c.height);
            EXPECT_EQ(Host().modeBits, 8);
        }
        seam::StopLog();
        seam::ClearLog();
        screen.Destroy();
        EXPECT_EQ(seam::LiveDdObjects(), 0);
    }
}

TEST_F(Startup, CreateClearsEverySurface) {
    // The display palette is built from masterPalette as it stands.
    masterPalette[9] = {1, 2, 3, 0};
    Open(320, 240, 0, 4);
    for (int id = 0; id < 4; ++id) FillSurface(id, 0x55);
    screen.Destroy();
    Open(320, 240, 0, 4);
    for (int id = 1; id < 4; ++id) EXPECT_EQ(Pixels(id), std::vector<BYTE>(320 * 240, 0)) << id;
    EXPECT_EQ(palette->Entries()[9].peBlue, 3);
}

TEST_F(Startup, ArgumentsTheTableCannotHoldAreRefused) {
    seam::StartLog();
    EXPECT_EQ(screen.Create(hwnd, 320, 240, 1, 8, 16), 0);
    EXPECT_EQ(screen.Create(hwnd, 320, 240, 0, 8, 1), 0);
    EXPECT_EQ(screen.Create(hwnd, 320, 240, 2, 8, 6), 0);
    EXPECT_EQ(screen.Create(hwnd, 320, 240, 1, 8, -1), 0);
    EXPECT_TRUE(seam::Log().empty());
    EXPECT_EQ(screen.surfaceCount, 0);
}

// Full screen with no surface in the table still opens the display: the
// flipping chain is made, nothing is cleared, and Destroy releases it all.
TEST_F(Startup, FullScreenWithNoSurfacesOpens) {
    seam::StartLog();
    ASSERT_EQ(screen.Create(hwnd, 320, 240, 1, 8, 0), 1);
    EXPECT_EQ(screen.surfaceCount, 0);
    EXPECT_NE(surfaces[0], nullptr);
    EXPECT_NE(surfaces[1], nullptr);
    for (const auto& call : seam::LogNames()) EXPECT_EQ(call.find("Blt"), std::string::npos) << call;
    screen.Destroy();
    EXPECT_EQ(seam::LiveDdObjects(), 0);
}

// A refused step returns 0 at once and keeps what was made; Destroy releases it.
TEST_F(Startup, RefusedStepsKeepWhatWasMade) {
    struct Case {
        int fullScreen;
        const char* call;
        int after;  // matching calls that still succeed first
        int made;   // DirectDraw objects alive after the failure
    };
    const Case cases[] = {
        {1, "DirectDrawCreate", 0, 0},
        {1, "IDirectDraw::SetCooperativeLevel", 0, 1},
        {1, "IDirectDraw::CreateSurface", 0, 1},
        {1, "IDirectDrawSurface::GetAttachedSurface", 0, 3},  // the chain exists
        {1, "IDirectDraw::CreatePalette", 0, 3},
        {1, "IDirectDraw::CreateSurface", 1, 4},  // the first work surface
        {1, "IDirectDraw::CreateSurface", 4, 7},  // the last work surface
        {0, "IDirectDraw::CreateSurface", 0, 1},
        {0, "IDirectDraw::CreateClipper", 0, 2},
        {0, "IDirectDrawClipper::SetHWnd", 0, 3},
        {0, "IDirectDrawSurface::SetClipper", 0, 3},
        {0, "IDirectDraw::CreatePalette", 0, 3},
        {0, "IDirectDraw::CreateSurface", 1, 4},  // id 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.after));
        seam::Refuse(c.call, DDERR_GENERIC, 1, nullptr, c.after);
        seam::StartLog();
        EXPECT_EQ(screen.Create(hwnd, 320, 240, c.fullScreen, 8, 6), 0);
        ASSERT_FALSE(seam::Log().empty());
        EXPECT_EQ(seam::Log().back().name, c.call);  // nothing after the failing call
        EXPECT_EQ(seam::LiveDdObjects(), c.made);
        EXPECT_EQ(screen.surfaceCount, 6);
        EXPECT_EQ(screen.clipRight, 320);
        screen.Destroy();
        EXPECT_EQ(seam::LiveDdObjects(), 0);
        EXPECT_EQ(ddraw, nullptr);
        seam::ClearRefusals();
        seam::StopLog();
        seam::ClearLog();
    }
}

TEST_F(Startup, RefusedCooperativeLevelLeavesOnlyDdraw) {
    seam::Refuse("IDirectDraw::SetCooperativeLevel", DDERR_GENERIC);
    EXPECT_EQ(screen.Create(hwnd, 320, 240, 1, 8, 6), 0);
    EXPECT_NE(ddraw, nullptr);
    EXPECT_EQ(screen.surfaceCount, 6);
    seam::StartLog();
    IDirectDraw* made = ddraw;
    screen.Destroy();
    ASSERT_EQ(seam::Log().size(), 1u);
    EXPECT_EQ(seam::Log()[0].name, "Release");
    EXPECT_EQ(seam::Log()[0].object, made);
    EXPECT_EQ(screen.surfaceCount, 0);
}

TEST_F(Startup, RefusedSetPaletteIsIgnored) {
    seam::Refuse("IDirectDrawSurface::SetPalette", DDERR_GENERIC);
    EXPECT_EQ(screen.Create(hwnd, 320, 240, 1, 8, 6), 1);
}

TEST_F(Startup, RefusedDisplayModeQuitsWithoutAMessage) {
    seam::Refuse("IDirectDraw::SetDisplayMode", DDERR_INVALIDMODE);
    EXPECT_EXIT(
        {
            std::atexit([] { std::fprintf(stderr, "[ddraw %s]\n", ddraw ? "kept" : "released"); });
            screen.Create(hwnd, 320, 240, 1, 8, 6);
            std::fprintf(stderr, "Create returned\n");
        },
        ::testing::ExitedWithCode(1), "^\\[ddraw released\\]\n$");
}

// ---- Destroy ----------------------------------------------------------------------

TEST_F(Startup, DestroyClearsThenReleasesInOrder) {
    for (int fullScreen : {1, 0}) {
        SCOPED_TRACE(fullScreen);
        Open(320, 240, fullScreen, 6);
        // The objects as they are now: Destroy nulls the globals.
        std::vector<const void*> objects{ddraw, palette, clipper};
        for (auto* s : surfaces) objects.push_back(s);
        auto label = [&](const void* p) -> std::string {
            if (p == objects[0]) return "dd";
            if (p == objects[1]) return "pal";
            if (p == objects[2]) return "clip";
            for (int i = 0; i < kMaxSurfaces; ++i)
                if (p && p == objects[3 + i]) return "s" + std::to_string(i);
            return "?";
        };
        seam::StartLog();
        screen.Destroy();
        std::vector<std::string> clears, released;
        for (const auto& c : seam::Log()) {
            if (c.name == "IDirectDrawSurface::Blt") clears.push_back(label(c.object));
            if (c.name == "Release") {
                const std::string l = label(c.object);
                // Objects that hold others (the primary holds its palette and
                // clipper) release them as they go: count each object once.
                if (std::find(released.begin(), released.end(), l) == released.end()) released.push_back(l);
            }
        }
        EXPECT_EQ(clears, (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "s5"}));
        if (fullScreen)
            EXPECT_EQ(released, (std::vector<std::string>{"s2", "s3", "s4", "s5", "pal", "s0", "dd"}));
        else
            EXPECT_EQ(released, (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5", "pal", "s0", "clip", "dd"}));
        EXPECT_EQ(seam::LiveDdObjects(), 0);
        EXPECT_EQ(ddraw, nullptr);
        EXPECT_EQ(palette, nullptr);
        EXPECT_EQ(clipper, nullptr);
        for (auto* s : surfaces) EXPECT_EQ(s, nullptr);
        EXPECT_EQ(windowOffsetX, 0);
        EXPECT_EQ(windowOffsetY, 0);
        EXPECT_EQ(screen.surfaceCount, 0);
        EXPECT_EQ(screen.fullScreen, fullScreen);  // members other than the count stay

        // A second Destroy makes no platform call.
        seam::ClearLog();
        screen.Destroy();
        EXPECT_TRUE(seam::Log().empty());
        seam::StopLog();
        seam::ClearLog();
    }
}

TEST_F(Startup, DestroyBeforeAnyCreateDoesNothing) {
    seam::StartLog();
    screen.Destroy();
    EXPECT_TRUE(seam::Log().empty());
}

// ---- UpdateWindowOffset -------------------------------------------------------------

TEST_F(Startup, WindowOffsetFollowsTheWindow) {
    Open(320, 240, 0, 2);
    EXPECT_EQ(windowOffsetX, 103);
    EXPECT_EQ(windowOffsetY, 71);
    // The host moves the window and tells the procedure directly.
    Host().windowRect = {-20, 5, -20 + 326, 5 + 264};
    Host().Script(WM_MOVE, 0, MAKELPARAM(-19, 6), true);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(windowOffsetX, -17);
    EXPECT_EQ(windowOffsetY, 26);
    screen.Destroy();
    // Full screen: (0, 0) wherever the window is.
    Open(320, 240, 1, 2);
    EXPECT_EQ(windowOffsetX, 0);
    EXPECT_EQ(windowOffsetY, 0);
    screen.UpdateWindowOffset();
    EXPECT_EQ(windowOffsetX, 0);
}

// Windowed, the primary's clipper keeps a colour fill inside the window: the
// rest of the desktop is not the program's to clear.
TEST_F(Startup, WindowedClearOfThePrimaryStaysInTheWindow) {
    Open(320, 240, 0, 3);
    FillSurface(0, 7);
    screen.Clear(0);
    const std::vector<BYTE> desktop = Pixels(0);
    const int width = surfaces[0]->width(), height = surfaces[0]->height();
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool in = x >= 100 && x < 426 && y >= 50 && y < 314;
            const BYTE got = desktop[std::size_t(y) * width + x];
            if (got != (in ? 0 : 7)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got);
                return;
            }
            (in ? inside : outside)++;
        }
    EXPECT_EQ(inside, 326 * 264);
    EXPECT_GT(outside, 0);
}

// A window moved on the desktop shows its class's background (black) wherever
// the program has not drawn since, never the picture it left behind.
TEST_F(Startup, AMovedWindowShowsItsBackgroundNotAStalePicture) {
    Open(320, 240, 0, 3);
    FillSurface(1, 200);
    screen.Present();  // the picture at (103, 71)
    ASSERT_EQ(Pixel(0, 103, 71), 200);
    const BYTE black = gdi::NearestIndex(palette->Entries(), RGB(0, 0, 0));
    ASSERT_NE(black, 200);

    Host().windowRect = {140, 80, 140 + 326, 80 + 264};
    Host().Script(WM_MOVE, 0, MAKELPARAM(141, 81), true);
    EXPECT_EQ(PumpMessages(), 1);
    for (int y = 80; y < 80 + 264; ++y)
        for (int x = 140; x < 140 + 326; ++x)
            if (Pixel(0, x, y) != black) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(Pixel(0, x, y));
                return;
            }
    EXPECT_EQ(Pixel(0, 139, 79), 200);  // outside the window: not the system's to paint
    screen.Present();                   // the program draws at its new place
    EXPECT_EQ(Pixel(0, 143, 101), 200);
    EXPECT_EQ(Pixel(0, 142, 100), black);
}

// A window of a class without a background brush (as a program registers its
// own) is not painted when it moves: its picture goes along with it. The
// strip above the picture keeps showing what it showed, never a slice of the
// picture left behind, seen at the wrong place, that the program never draws
// over again.
class BareWindow : public QzTest {};

TEST_F(BareWindow, AMovedWindowTakesItsPictureAlong) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "bare";
    ASSERT_NE(RegisterClassA(&wc), 0);
    hwnd = CreateWindowExA(0, "bare", "", WS_POPUP | WS_BORDER, 100, 50, 326, 264, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    Open(320, 240, 0, 3);
    FillSurface(1, 200);
    screen.Present();  // the picture at (103, 71)
    const std::vector<BYTE> before = Pixels(0);
    const int width = surfaces[0]->width();

    // The window manager frames the window: 1 across and 20 down.
    Host().windowRect = {101, 70, 101 + 326, 70 + 264};
    Host().Script(WM_MOVE, 0, MAKELPARAM(102, 71), true);
    EXPECT_EQ(PumpMessages(), 1);
    for (int y = 0; y < 264; ++y)
        for (int x = 0; x < 326; ++x)
            if (Pixel(0, 101 + x, 70 + y) != before[std::size_t(50 + y) * width + 100 + x]) {
                ADD_FAILURE() << "window pixel (" << x << ", " << y << ") is " << int(Pixel(0, 101 + x, 70 + y));
                return;
            }
    screen.Present();  // the program draws at its new place, where its picture already is
    EXPECT_EQ(Pixel(0, 104, 91), 200);
    EXPECT_EQ(Pixel(0, 103, 90), 0);
}

}  // namespace
