// The noise demonstration: generator, noise buffer, frame copy, FPS line,
// palette ramp, trigonometric tables, start-up and the whole program.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/entry.h"
#include "examples/noise_demo/noise_demo.h"
#include "palette/palette.h"
#include "support/fixture.h"

namespace {

constexpr int kW = 320, kH = 240;
// The generator values after the 1,000,000 that fill the buffer, modulo 60,001:
// the start of each frame's noise.
constexpr int kFirstOffsets[] = {21384, 10793, 8779, 28677, 9698, 8922};

class NoiseDemo : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        ResetNoiseDemo();
        // The frame's wait ends once the clock reads above 0.
        seam::UseFakeClock(5000);
    }
    void TearDown() override {
        QzTest::TearDown();
        ResetNoiseDemo();
    }

    // The demo's display with the grey palette, and the noise buffer filled.
    void OpenDemo() {
        Open(kW, kH, 1, 6);
        BuildGreyRamp();
        pal.Reset();
        noise.resize(kNoiseBytes);
        FillNoise(noise.data());
    }

    // Surface 2 as a frame with noise from `offset` should leave it: even rows
    // from the buffer, odd rows from `before`.
    std::vector<BYTE> Expected(int offset, const std::vector<BYTE>& before) const {
        std::vector<BYTE> out = before;
        for (int y = 0; y < kH; y += 2)
            std::memcpy(&out[size_t(y) * kW], &noise[size_t(offset) + size_t(y / 2) * kW], kW);
        return out;
    }

    // True once the stand-in's GDI draws text (surface 3 is scratch).
    bool GdiDraws() {
        FillSurface(3, 77);
        screen.PutText(3, 0, 0, "FPS 0");
        const bool drew = Pixel(3, 0, 0) != 77;
        FillSurface(3, 0);
        return drew;
    }

    // What PutText(0, 0, text) leaves on a surface, drawn on scratch surface 3
    // over `under`.
    std::vector<BYTE> WithText(std::vector<BYTE> under, const char* text) {
        IDirectDrawSurface* s = surfaces[3];
        for (int y = 0; y < kH; ++y) std::memcpy(s->bits() + y * s->pitch(), &under[size_t(y) * kW], kW);
        screen.PutText(3, 0, 0, text);
        return Pixels(3);
    }

    std::vector<BYTE> noise;
};

TEST_F(NoiseDemo, GeneratorFillsTheBufferWithItsLowBytes) {
    std::vector<BYTE> buffer(kNoiseBytes);
    FillNoise(buffer.data());
    const BYTE first[] = {41, 35, 190, 132, 225, 108, 214, 174};
    for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(buffer[i], first[i]) << "byte " << i;
    // Exactly 1,000,000 values went into the buffer: the next ones are the
    // frame offsets.
    for (int offset : kFirstOffsets) EXPECT_EQ(NextRandom() % kNoiseOffsetModulus, offset);
}

TEST_F(NoiseDemo, GeneratorYieldsFifteenBits) {
    int highest = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        const int v = NextRandom();
        ASSERT_GE(v, 0);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(highest, 32767);  // reached, never passed
}

TEST_F(NoiseDemo, FramesCopyRunsOntoEvenRowsAndLeaveOddRows) {
    OpenDemo();
    FillSurface(2, 77);  // odd rows keep whatever they hold
    std::vector<BYTE> before = Pixels(2);
    for (int frame = 0; frame < 3; ++frame) {
        DrawNoise(noise.data());
        const std::vector<BYTE> expected = Expected(kFirstOffsets[frame], before);
        ASSERT_TRUE(SamePixels(expected, Pixels(2), kW)) << "frame " << frame;
        before = expected;
    }
}

TEST_F(NoiseDemo, HighestOffsetReadsUpToTheLastByteOfItsRuns) {
    Open(kW, kH, 1, 6);
    // Put the generator just before a 32767, the highest value it yields.
    std::uint32_t state = 1;
    for (;;) {
        randomState = state;
        if (NextRandom() == 32767) break;
        state = randomState;
    }
    randomState = state;
    // A buffer that ends exactly where that frame's reading ends (the sanitizer
    // build catches a read past it).
    noise.resize(32767 + kNoiseRuns * kNoiseRunLength);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = BYTE(i * 7 + 3);
    DrawNoise(noise.data());
    EXPECT_TRUE(SamePixels(Expected(32767, std::vector<BYTE>(kW * kH, 0)), Pixels(2), kW));
    EXPECT_EQ(Pixel(2, kW - 1, kH - 2), noise.back());
}

TEST_F(NoiseDemo, FrameShowsSurfaceTwoThroughTheBackBuffer) {
    OpenDemo();
    NoiseFrame(noise.data());
    EXPECT_EQ(Host().flips, 1);
    EXPECT_EQ(Host().lastWidth, kW);
    EXPECT_EQ(Host().lastHeight, kH);
    EXPECT_TRUE(SamePixels(Pixels(2), Host().lastPixels, kW));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Host().lastPalette[i].peRed, i);
    EXPECT_EQ(frameCount, 1);
}

// A lock that yields no pixels copies nothing; the demo goes on and the next
// good frame draws.
TEST_F(NoiseDemo, FrameWithoutPixelsCopiesNothingAndTheNextDraws) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "surface lost" : "lock refused");
        ResetNoiseDemo();
        OpenDemo();
        FillSurface(2, 77);
        if (lost)
            surfaces[2]->MarkLost();
        else
            seam::Refuse("IDirectDrawSurface::Lock", DDERR_SURFACELOST, 1, surfaces[2]);
        DrawNoise(noise.data());
        EXPECT_EQ(lockedBits[2], nullptr);
        EXPECT_EQ(surfaces[2]->IsLost(), DD_OK) << "restored";
        std::vector<BYTE> before(kW * kH, 77);
        EXPECT_TRUE(SamePixels(before, Pixels(2), kW));
        EndFrame();
        before = Pixels(2);
        NoiseFrame(noise.data());
        const std::vector<BYTE> drawn = Pixels(2);
        EXPECT_EQ(drawn[size_t(100) * kW + 200], noise[size_t(kFirstOffsets[1]) + 50 * kW + 200]);
        EXPECT_EQ(drawn[size_t(101) * kW + 200], 77);
        EXPECT_EQ(frameCount, 2);
        screen.Destroy();
    }
}

// The FPS line: FPS 0 until a frame finds at least 1000 ms since the first
// EndFrame; then the frames of that interval, shown from the next frame on.
TEST_F(NoiseDemo, FpsLineRenewsAfterAtLeastOneSecond) {
    struct Case {
        DWORD start;
        const char* name;
    } cases[] = {{5000, "plain"}, {0xFFFFFE00u, "across the wrap of the clock"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNoiseDemo();
        OpenDemo();
        std::snprintf(fpsText, sizeof fpsText, "FPS 0");
        seam::SetClock(c.start);
        NoiseFrame(noise.data());
        EXPECT_EQ(fpsTimer, c.start);
        seam::SetClock(c.start + 999);
        NoiseFrame(noise.data());
        NoiseFrame(noise.data());
        EXPECT_STREQ(fpsText, "FPS 0");
        EXPECT_EQ(frameCount, 3);
        EXPECT_EQ(fpsTimer, c.start);
        // Exactly 1000 ms is enough. The new stamp is a second reading of the clock.
        seam::SetClock(c.start + 1000);
        seam::OnClockRead([&](DWORD now) {
            if (now == c.start + 1000) seam::SetClock(c.start + 1003);
        });
        NoiseFrame(noise.data());
        seam::OnClockRead(nullptr);
        EXPECT_STREQ(fpsText, "FPS 4");
        EXPECT_EQ(frameCount, 0);
        EXPECT_EQ(fpsTimer, c.start + 1003);
        // The next interval counts from the new stamp.
        seam::SetClock(c.start + 2002);
        NoiseFrame(noise.data());
        EXPECT_STREQ(fpsText, "FPS 4");
        seam::SetClock(c.start + 2003);
        NoiseFrame(noise.data());
        EXPECT_STREQ(fpsText, "FPS 2");
        screen.Destroy();
    }
}

TEST_F(NoiseDemo, NewFpsNumberIsDrawnFromTheNextFrame) {
    OpenDemo();
    ASSERT_TRUE(GdiDraws());
    std::snprintf(fpsText, sizeof fpsText, "FPS 0");
    NoiseFrame(noise.data());
    seam::SetClock(5000 + 1000);
    NoiseFrame(noise.data());  // renews the line after drawing it
    const std::vector<BYTE> noiseOnly = Expected(kFirstOffsets[1], std::vector<BYTE>(kW * kH, 0));
    // Odd rows hold text only: the first frame's text is what remains there.
    EXPECT_TRUE(SamePixels(WithText(noiseOnly, "FPS 0"), Pixels(2), kW));
    seam::SetClock(5000 + 1001);
    NoiseFrame(noise.data());
    const std::vector<BYTE> third = Expected(kFirstOffsets[2], WithText(noiseOnly, "FPS 0"));
    EXPECT_TRUE(SamePixels(WithText(third, "FPS 2"), Pixels(2), kW));
}

// Odd rows keep what was last drawn on them: a longer earlier FPS line leaves
// its remnant beyond the end of a shorter later one.
TEST_F(NoiseDemo, OddRowsKeepTheRemnantOfALongerLine) {
    OpenDemo();
    std::snprintf(fpsText, sizeof fpsText, "FPS 12345");
    NoiseFrame(noise.data());
    std::snprintf(fpsText, sizeof fpsText, "FPS 5");
    NoiseFrame(noise.data());
    const std::vector<BYTE> blank(kW * kH, 0);
    std::vector<BYTE> expected = WithText(blank, "FPS 12345");  // odd rows from the first frame
    expected = WithText(Expected(kFirstOffsets[1], expected), "FPS 5");
    EXPECT_TRUE(SamePixels(expected, Pixels(2), kW));
    ASSERT_TRUE(GdiDraws());
    // The remnant is really there: without the long line the odd rows differ.
    const std::vector<BYTE> shortOnly = WithText(Expected(kFirstOffsets[1], blank), "FPS 5");
    EXPECT_FALSE(SamePixels(shortOnly, Pixels(2), kW));
}

TEST_F(NoiseDemo, GreyRampLeavesFlagsZero) {
    BuildGreyRamp();
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(masterPalette[i].peRed, i);
        EXPECT_EQ(masterPalette[i].peGreen, i);
        EXPECT_EQ(masterPalette[i].peBlue, i);
        EXPECT_EQ(masterPalette[i].peFlags, 0);
    }
}

TEST_F(NoiseDemo, TrigTablesUseTheFactor0_017453292) {
    FillTrigTables();
    struct Value {
        const float* table;
        int degree;
        float expected;
    } exact[] = {
        {cosTable, 0, 1.0f},
        {sinTable, 0, 0.0f},
        {sinTable, 30, 0.5f},
        {cosTable, 60, 0.5f},
        {sinTable, 90, 1.0f},
        {cosTable, 180, -1.0f},
        {sinTable, 270, -1.0f},
        // Not 0: the factor is a little below pi / 180.
        {cosTable, 90, 4.6794895e-08f},
        {sinTable, 180, 9.358979e-08f},
        {cosTable, 270, -1.4038469e-07f},
    };
    for (const Value& v : exact)
        EXPECT_EQ(v.table[v.degree], v.expected) << (v.table == cosTable ? "cos " : "sin ") << v.degree;
    // The shortfall grows with the angle: sin 359 is about 1.9e-7 away from sin -1.
    EXPECT_EQ(sinTable[359], -0.017452594f);
}

// ---- start-up and the whole program --------------------------------------------------

TEST_F(NoiseDemo, StartUpOpensWindowAndDisplayAndWritesFps0) {
    HINSTANCE prevInstance = nullptr;
    int showCommand = SW_SHOWDEFAULT;
    StartUp(&prevInstance, &showCommand);
    EXPECT_NE(hwnd, nullptr);
    EXPECT_TRUE(Host().windowVisible);
    EXPECT_EQ(screen.surfaceCount, 6);
    EXPECT_EQ(screen.fullScreen, 1);
    EXPECT_EQ(Host().modeWidth, 320);
    EXPECT_EQ(Host().modeHeight, 240);
    EXPECT_EQ(Host().modeBits, 8);
    for (int id = 0; id < 6; ++id) EXPECT_NE(surfaces[id], nullptr) << id;
    EXPECT_STREQ(fpsText, "FPS 0");
    EXPECT_EQ(sinTable[90], 1.0f);
    EXPECT_EQ(cosTable[180], -1.0f);
}

TEST_F(NoiseDemo, StartUpFailuresEndWithTheirMessage) {
    const char* noWindow = ": ウィンドウを作成出来ません。\n$";
    const char* noDisplay = ": DirectDrawを初期化出来ません\\(;;\n$";
    struct Case {
        const char* refused;  // or null: no display at all
        const char* shown;
    } cases[] = {
        {"RegisterClassA", noWindow},
        {"DirectDrawCreate", noDisplay},
        {"IDirectDraw::CreateSurface", noDisplay},
        {nullptr, noDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused ? c.refused : "no display");
        if (c.refused)
            seam::Refuse(c.refused, DDERR_GENERIC);
        else
            Host().hasDisplay = false;
        HINSTANCE prevInstance = nullptr;
        int showCommand = SW_SHOWDEFAULT;
        EXPECT_EXIT(StartUp(&prevInstance, &showCommand), ::testing::ExitedWithCode(1), c.shown);
        seam::ClearRefusals();
        Host().hasDisplay = true;
    }
}

// The whole program on the null host: WinMain runs frames of grey static until
// an Escape arrives in the third frame's wait.
namespace program {
std::vector<BYTE> noise;
std::string seen = "no frame";

void Watch(DWORD) {
    host::NullHost& h = *host::Null();
    if (h.flips != 3 || seen != "no frame") return;
    seen = "3 frames";
    // The third frame's noise on the shown picture (rows 2, 4 and 200: runs 1, 2, 100).
    for (int y : {2, 4, 200})
        if (std::memcmp(&h.lastPixels[size_t(y) * kW + 100],
                        &noise[size_t(kFirstOffsets[2]) + size_t(y / 2) * kW + 100], kW - 100) != 0)
            seen += ", wrong noise";
    bool grey = true;
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = h.lastPalette[i];
        grey = grey && e.peRed == i && e.peGreen == i && e.peBlue == i && e.peFlags == 0;
    }
    if (!grey) seen += ", palette not grey";
    if (std::strcmp(fpsText, "FPS 0") != 0) seen += ", fpsText " + std::string(fpsText);
    if (hinstance != GetModuleHandleA(nullptr)) seen += ", instance not recorded";
    h.Script(WM_KEYDOWN, VK_ESCAPE, 1);
}
}  // namespace program

TEST_F(NoiseDemo, ProgramShowsGreyStaticUntilEscape) {
    EXPECT_EXIT(
        {
            program::noise.resize(kNoiseBytes);
            FillNoise(program::noise.data());
            ResetNoiseDemo();
            seam::OnClockRead(program::Watch);
            std::atexit(
                [] { std::fprintf(stderr, "[%s; display %s]\n", program::seen.c_str(), ddraw ? "kept" : "released"); });
            char commandLine[] = "";
            WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
        },
        ::testing::ExitedWithCode(1), "^\\[3 frames; display released\\]\n$");
}

}  // namespace
