/*
 * Gives each test a fresh state and checks what it leaves behind. SetUp resets the seams, installs
 * a new null host, closes any open display and zeroes the palette, lock, keyboard and timing
 * globals, then records the number of live GDI objects. TearDown checks each surface's guards,
 * closes the display and compares the DirectDraw and GDI counts against that baseline. The pixel
 * helpers work on the memory of surfaces[id] through bits() and pitch(), so the surface must
 * already exist, which means Open has been called first.
 */
#include "support/fixture.h"

#include <cstdlib>
#include <cstring>

#include "app/waits.h"
#include "palette/palette.h"
#include "platform/gdi/surface.h"

void QzTest::SetUp() {
    // Death tests re-run the binary: safe whatever threads exist. Set here, not
    // from a static initialiser, which may run before GoogleTest's flags exist.
    // GTEST_DEATH_TEST_STYLE=fast (fork only) where the binary cannot start
    // itself again: under qemu-user, which runs only the first program.
    if (!std::getenv("GTEST_DEATH_TEST_STYLE")) GTEST_FLAG_SET(death_test_style, "threadsafe");
    seam::Reset();
    host::Use(std::make_unique<host::NullHost>());
    // With nothing open, Destroy makes no platform call, so this is harmless for a test that never
    // opened the display.
    screen.Destroy();
    screen.SetClipRect(0, 0, 0, 0);
    std::memset(masterPalette, 0, sizeof masterPalette);
    std::memset(workPalette, 0, sizeof workPalette);
    std::memset(lockedBits, 0, sizeof lockedBits);
    std::memset(lockedPitch, 0, sizeof lockedPitch);
    std::memset(keyState, 0, sizeof keyState);
    std::memset(fpsText, 0, sizeof fpsText);
    anyKeyDown = 0;
    waitEnabled = 1;
    waitStart = 0;
    screen.fillFx.dwFillColor = 0;
    hwnd = nullptr;
    // Taken last, after the host and the display are settled, so TearDown counts only the GDI
    // objects made during the test.
    liveGdiAtStart_ = gdi::LiveObjects();
}

void QzTest::TearDown() {
    // This has to run before Destroy, which nulls every entry of surfaces.
    for (SurfaceId id = 0; id < kMaxSurfaces; ++id) {
        if (!surfaces[id]) continue;
        EXPECT_TRUE(surfaces[id]->GuardsIntact()) << "surface " << id << " written outside its pixels";
    }
    screen.Destroy();
    EXPECT_EQ(seam::LiveDdObjects(), 0) << "DirectDraw objects left alive";
    EXPECT_EQ(gdi::LiveObjects(), liveGdiAtStart_) << "GDI objects or DCs left alive";
    // Clears the refusals and the log so they cannot leak into the next test.
    seam::Reset();
}

void QzTest::Open(int width, int height, int fullScreen, int count) {
    ASSERT_EQ(screen.Create(hwnd, width, height, fullScreen, 8, count), 1);
}

// There is no bounds check: x must be below width and y below height.
BYTE QzTest::Pixel(SurfaceId id, int x, int y) {
    IDirectDrawSurface* s = surfaces[id];
    return s->bits()[y * s->pitch() + x];
}

void QzTest::SetPixel(SurfaceId id, int x, int y, BYTE value) {
    IDirectDrawSurface* s = surfaces[id];
    s->bits()[y * s->pitch() + x] = value;
}

std::vector<BYTE> QzTest::Pixels(SurfaceId id) {
    IDirectDrawSurface* s = surfaces[id];
    std::vector<BYTE> out(size_t(s->width()) * s->height());
    // Copies only width bytes per row, so row y starts at out[y * width] whatever the pitch.
    for (int y = 0; y < s->height(); ++y)
        std::memcpy(&out[size_t(y) * s->width()], s->bits() + y * s->pitch(), s->width());
    return out;
}

void QzTest::FillSurface(SurfaceId id, BYTE value) {
    IDirectDrawSurface* s = surfaces[id];
    for (int y = 0; y < s->height(); ++y) std::memset(s->bits() + y * s->pitch(), value, s->width());
}

::testing::AssertionResult SamePixels(const std::vector<BYTE>& expected, const std::vector<BYTE>& actual, int width) {
    // Comparing sizes first lets the loop index both vectors safely.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes differ: " << expected.size() << " vs " << actual.size();
    // i % width and i / width turn the flat index into (x, y): with width 320, index 650 is (10,
    // 2).
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
            return ::testing::AssertionFailure() << "first difference at (" << i % width << ", " << i / width
                                                 << "): expected " << int(expected[i]) << ", got " << int(actual[i]);
    return ::testing::AssertionSuccess();
}

std::string DataPath(const std::string& name) { return std::string(QZ_TEST_DATA) + "/" + name; }
