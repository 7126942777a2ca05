// Software pixel effects: rotation, dither copy, wave rows and mosaic.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "draw/rotation.h"
#include "support/fixture.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr BYTE kBackground = 0xEE;  // never a value of the source patterns

// A source pattern with zeros in it and without kBackground.
BYTE Pattern(int x, int y) { return (x * 5 + y * 3) % 7 == 0 ? 0 : BYTE(1 + (x * 31 + y * 17) % 200); }

class Effects : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Open(kW, kH, 1, 6);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) SetPixel(3, x, y, Pattern(x, y));
        FillSurface(4, kBackground);
    }
    static std::vector<BYTE> Background() { return std::vector<BYTE>(size_t(kW) * kH, kBackground); }
    static void Put(std::vector<BYTE>& image, int x, int y, BYTE v) { image[size_t(y) * kW + x] = v; }
};

}  // namespace

// ---- rotation ------------------------------------------------------------------

TEST_F(Effects, RotationKeepsTheCentrePixelAtEveryAngle) {
    const int sizes[][2] = {{9, 7}, {4, 4}, {1, 1}, {10, 3}, {2, 5}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1], cx = w / 2, cy = h / 2;
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        FillSurface(3, 0);
        SetPixel(3, 50 + cx, 60 + cy, 77);
        for (int angle = -720; angle <= 720; ++angle) {
            screen.RotateCopy(100, 200, 50, 60, w, h, angle, 4, 3);
            ASSERT_EQ(Pixel(4, 100 + cx, 200 + cy), 77) << "angle " << angle;
            SetPixel(4, 100 + cx, 200 + cy, kBackground);
        }
        EXPECT_TRUE(SamePixels(Background(), Pixels(4), kW)) << "only the centre pixel is ever written";
    }
}

TEST_F(Effects, RotationLandsPixelsAsTruncationDecides) {
    // One non-zero pixel at a time in a 3 x 3 block (centre (1, 1)) placed at
    // (200, 100). The constants are slightly short of pi / 180, so a pixel left of
    // the centre at angle 0 lands a hair above its row and truncates onto the
    // row above.
    struct Case {
        int angle, x, y, X, Y;
    } cases[] = {
        {0, 2, 1, 2, 1},   {0, 1, 0, 1, 0},   {0, 0, 1, 0, 0},   {0, 0, 2, 0, 1},  {0, 2, 2, 1, 2},
        {90, 2, 1, 1, 0},  {90, 1, 0, 0, 0},  {90, 1, 2, 1, 1},  {90, 0, 1, 0, 1}, {-90, 1, 0, 2, 1},
        {-90, 2, 1, 1, 1}, {180, 2, 1, 0, 0}, {180, 0, 0, 1, 2}, {45, 2, 0, 1, 0}, {45, 2, 2, 2, 1},
        {30, 0, 1, 0, 1},  {400, 2, 2, 2, 1}, {360, 2, 1, 1, 1},  // a full turn falls short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", pixel (" << c.x << ", " << c.y << ")");
        FillSurface(3, 0);
        FillSurface(4, kBackground);
        SetPixel(3, 10 + c.x, 20 + c.y, 9);
        screen.RotateCopy(200, 100, 10, 20, 3, 3, c.angle, 4, 3);
        auto expected = Background();
        Put(expected, 200 + c.X, 100 + c.Y, 9);
        EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
    }
}

TEST_F(Effects, RotationLeavesZerosOutHolesAndLetsLaterPixelsWin) {
    // The whole 3 x 3 block, values 10..90 in reading order, at 90 degrees: the
    // top-right pixel (30) lands after the top-centre one (20) on the same spot,
    // the bottom-centre one (80) covers the centre (50).
    FillSurface(3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) SetPixel(3, x, y, BYTE(10 * (1 + x + 3 * y)));
    screen.RotateCopy(0, 0, 0, 0, 3, 3, 90, 4, 3);
    const BYTE E = kBackground;
    const BYTE rows[3][3] = {{30, 60, 90}, {40, 80, E}, {E, 70, E}};
    auto expected = Background();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) Put(expected, x, y, rows[y][x]);
    EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));

    // Angle 0: the centre row right of the centre stays in place.
    FillSurface(3, 0);
    for (int x = 0; x < 11; ++x) SetPixel(3, 30 + x, 40 + 3, BYTE(1 + x));
    FillSurface(4, kBackground);
    screen.RotateCopy(300, 200, 30, 40, 11, 7, 0, 4, 3);
    for (int x = 5; x < 11; ++x) EXPECT_EQ(Pixel(4, 300 + x, 200 + 3), 1 + x) << "column " << x;
}

TEST_F(Effects, RotationWindowEndsBeforeColumn639AndRow479) {
    FillSurface(3, 0);
    SetPixel(3, 0, 0, 5);
    struct Case {
        int dstX, dstY;
        bool written;
    } cases[] = {{638, 478, true}, {639, 0, false}, {0, 479, false},  {-1, 0, false},
                 {0, -1, false},   {0, 0, true},    {639, 479, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dstX << ", " << c.dstY);
        FillSurface(4, kBackground);
        screen.RotateCopy(c.dstX, c.dstY, 0, 0, 1, 1, 33, 4, 3);
        auto expected = Background();
        if (c.written) Put(expected, c.dstX, c.dstY, 5);
        EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
    }
}

TEST_F(Effects, RotationTruncatesTowardZeroAtTheLeftEdge) {
    FillSurface(3, 0);
    // 3 x 3, pixel (0, 0) at 45 degrees: cos * dist + cx = -0.414..., truncated to 0.
    SetPixel(3, 0, 0, 5);
    screen.RotateCopy(0, 10, 0, 0, 3, 3, 45, 4, 3);
    auto expected = Background();
    Put(expected, 0, 10, 5);
    EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
    // 7 x 7, pixel (0, 0) at 45 degrees: -1.24... truncates to -1 and is dropped
    // at dstX 0, written on column 0 at dstX 1 (row 3 - 0.0000004... -> 2).
    FillSurface(4, kBackground);
    screen.RotateCopy(0, 10, 0, 0, 7, 7, 45, 4, 3);
    EXPECT_TRUE(SamePixels(Background(), Pixels(4), kW));
    screen.RotateCopy(1, 10, 0, 0, 7, 7, 45, 4, 3);
    EXPECT_EQ(Pixel(4, 0, 12), 5);
}

TEST_F(Effects, RotationStaysInsideSmallSurfaces) {
    screen.Destroy();
    Open(320, 240, 1, 6);
    FillSurface(3, 0);
    SetPixel(3, 0, 0, 5);
    FillSurface(4, kBackground);
    // Inside the fixed window but outside a 320 x 240 surface: dropped.
    for (auto [x, y] : {std::pair{400, 10}, {10, 300}, {319, 239}, {320, 0}, {0, 240}, {638, 478}})
        screen.RotateCopy(x, y, 0, 0, 1, 1, 0, 4, 3);
    auto expected = std::vector<BYTE>(320 * 240, kBackground);
    expected[239 * 320 + 319] = 5;
    EXPECT_TRUE(SamePixels(expected, Pixels(4), 320));
    // A large rotated block hanging over every edge.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) SetPixel(3, x, y, Pattern(x, y) | 1);
    for (int angle : {0, 17, 90, 135, 200}) screen.RotateCopy(-100, -80, -50, -40, 420, 330, angle, 4, 3);
}

// ---- the fast rotation against the plain formula -----------------------------------

namespace {

// The plain formula, pixel by pixel, from surface `src` onto surface `dst`
// (both 640 x 480), locking as the operation does.
void PlainRotation(int dstX, int dstY, int srcX, int srcY, int w, int h, int angle, SurfaceId dst, SurfaceId src) {
    screen.Lock(dst);
    screen.Lock(src);
    rotation::Source block;
    block.x0 = std::max(0, -srcX);
    block.y0 = std::max(0, -srcY);
    block.x1 = std::min<std::int64_t>(w, std::int64_t(kW) - srcX);
    block.y1 = std::min<std::int64_t>(h, std::int64_t(kH) - srcY);
    block.pitch = lockedPitch[src];
    block.bits = lockedBits[src] + (srcY + block.y0) * lockedPitch[src] + (srcX + block.x0);
    if (block.x1 > block.x0 && block.y1 > block.y0)
        rotation::reference::Rotate(block, rotation::Target{lockedBits[dst], lockedPitch[dst], dstX, dstY, 639, 479}, w,
                                    h, angle);
    screen.Unlock(dst);
    screen.Unlock(src);
}

}  // namespace

TEST_F(Effects, FastRotationPlacesEveryPixelAsThePlainFormula) {
    // Random blocks (about one pixel in eight 0) of many shapes, at angles of
    // every kind, both with the table cold and warm; surface 4 gets the
    // operation, surface 5 the plain formula.
    std::mt19937 random(17);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) SetPixel(3, x, y, random() % 8 == 0 ? 0 : BYTE(1 + random() % 255));
    struct Shape {
        int w, h;
    } shapes[] = {{1, 1}, {1, 40}, {40, 1}, {2, 2}, {7, 9}, {64, 64}, {63, 17}, {128, 128}, {200, 150}, {600, 30}};
    const int angles[] = {0,     90,      180, 270, 360,     -90,     -180,         -270,         -360,
                          450,   720,     1,   45,  89,      91,      179,          181,          269,
                          271,   359,     361, -1,  -45,     -719,    100000,       -100000,      123457,
                          89999, 9000000, -7,  33,  INT_MAX, INT_MIN, INT_MAX - 90, INT_MIN + 270};
    struct Place {
        int dstX, dstY, srcX, srcY;
    } places[] = {{300, 200, 10, 20}, {0, 0, 0, 0}, {-30, -20, 400, 300}, {600, 440, -5, -7}};
    for (bool cold : {true, false}) {
        for (const Shape& shape : shapes) {
            for (const int angle : angles) {
                const Place& at = places[(std::size_t(shape.w) * 7 + std::size_t(std::abs(angle % 1000))) % 4];
                SCOPED_TRACE(testing::Message() << shape.w << " x " << shape.h << " at " << angle << " degrees, "
                                                << (cold ? "cold" : "warm") << ", to " << at.dstX << ", " << at.dstY);
                if (cold) rotation::DropTable();
                FillSurface(4, kBackground);
                FillSurface(5, kBackground);
                screen.RotateCopy(at.dstX, at.dstY, at.srcX, at.srcY, shape.w, shape.h, angle, 4, 3);
                PlainRotation(at.dstX, at.dstY, at.srcX, at.srcY, shape.w, shape.h, angle, 5, 3);
                ASSERT_TRUE(SamePixels(Pixels(5), Pixels(4), kW));
            }
        }
    }
}

TEST_F(Effects, FastRotationErrorBoundHoldsAndDecidesOnlyClearTruncations) {
    // Every point of blocks up to the table's reach at many angles: the
    // formula's positions lie within the approximation's bound (within it by the
    // margin the bound was given, 1.3), and a truncation the fast path accepts is
    // the formula's own.
    struct Block {
        int w, h;
    } blocks[] = {{33, 33}, {512, 2}, {3, 512}};
    std::vector<int> angles;
    for (int a = -400; a <= 400; a += 3) angles.push_back(a);
    for (int a : {INT_MAX, INT_MIN, 1 << 30, -(1 << 29) - 7, 8191 * 90, 2000000001}) angles.push_back(a);
    double worst = 0;  // largest |formula - approximation| / bound
    std::int64_t refused = 0, accepted = 0;
    for (const Block& b : blocks) {
        const std::int64_t cx = b.w / 2, cy = b.h / 2;
        for (int angle : angles)
            for (std::int64_t y = 0; y < b.h; ++y)
                for (std::int64_t x = 0; x < b.w; ++x) {
                    const std::int64_t dx = x - cx, dy = cy - y;
                    const rotation::Approximation fast = rotation::Approximate(angle, dx, dy, cx, cy);
                    const rotation::Approximation exact = rotation::Formula(angle, dx, dy, cx, cy);
                    worst = std::max({worst, std::fabs(fast.vx - exact.vx) / fast.bound,
                                      std::fabs(fast.vy - exact.vy) / fast.bound});
                    std::int32_t tx, ty;
                    const bool clearX = rotation::TruncateClear(fast.vx, fast.bound, &tx);
                    const bool clearY = rotation::TruncateClear(fast.vy, fast.bound, &ty);
                    if (clearX) {
                        ASSERT_EQ(tx, std::int64_t(exact.vx)) << angle << " (" << dx << ", " << dy << ")";
                    }
                    if (clearY) {
                        ASSERT_EQ(ty, std::int64_t(exact.vy)) << angle << " (" << dx << ", " << dy << ")";
                    }
                    (clearX && clearY ? accepted : refused) += 1;
                }
    }
    EXPECT_LT(worst, 1 / 1.3);
    EXPECT_GT(refused, 0) << "the multiples of 90 degrees put points on whole numbers";
    EXPECT_LT(double(refused), 1e-2 * double(accepted));
}

TEST_F(Effects, FastRotationDecisionNearWholeNumbers) {
    // Values at and around whole numbers with a bound of 1e-9: within it the
    // formula decides, beyond it the approximation's truncation stands.
    const double b = 1e-9;
    struct Case {
        double v;
        bool clear;
        std::int32_t t;
    } cases[] = {
        {3.0, false, 0},
        {3 + 0.5e-9, false, 0},
        {3 - 0.5e-9, false, 0},
        {3 + 2e-9, true, 3},
        {3 - 2e-9, true, 2},
        {-3.0, false, 0},
        {-3 - 0.5e-9, false, 0},
        {-3 - 2e-9, true, -3},
        {-3 + 2e-9, true, -2},
        {0.5, true, 0},
        {-0.5, true, 0},
        {-0.5e-9, false, 0},
        {0.5e-9, false, 0},
        {1 - 0.5e-9, false, 0},
        {-1 + 0.5e-9, false, 0},
        {638.999999, true, 638},
        {2147483647.5, true, INT_MAX},
        {-2147483647.5, true, -INT_MAX},
        {2147483648.5, false, 0},
        {-2147483648.5, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t t = 12345;
        EXPECT_EQ(rotation::TruncateClear(c.v, b, &t), c.clear) << c.v;
        if (c.clear) {
            EXPECT_EQ(t, c.t) << c.v;
        }
    }

    // Angle 0 puts the centre row of a block exactly on whole numbers (sine 0):
    // those pixels go through the formula and land where it puts them; at angle
    // 30 almost every pixel is placed from the approximation.
    FillSurface(3, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) SetPixel(3, x, y, BYTE(1 + x + 9 * y));
    for (int angle : {0, 30}) {
        const rotation::Counts before = rotation::Counted();
        FillSurface(4, kBackground);
        FillSurface(5, kBackground);
        screen.RotateCopy(100, 100, 0, 0, 9, 9, angle, 4, 3);
        PlainRotation(100, 100, 0, 0, 9, 9, angle, 5, 3);
        EXPECT_TRUE(SamePixels(Pixels(5), Pixels(4), kW)) << angle;
        const rotation::Counts& after = rotation::Counted();
        const auto nearWhole = after.nearWhole - before.nearWhole, fast = after.fast - before.fast;
        EXPECT_EQ(nearWhole + fast + after.plain - before.plain, 81u) << angle;
        EXPECT_GE(angle == 0 ? nearWhole : fast, angle == 0 ? 9u : 75u)
            << angle << ": at 0 the centre row at least goes through the formula";
    }
}

TEST_F(Effects, RotationTableIsBoundedAndStopsGrowingOnceWarm) {
    rotation::DropTable();
    EXPECT_EQ(rotation::TableBytes(), 0u);
    FillSurface(3, 7);
    screen.RotateCopy(0, 0, 0, 0, 64, 64, 10, 4, 3);
    const std::size_t warm = rotation::TableBytes();
    EXPECT_GT(warm, 0u);
    for (int angle = 0; angle < 360; angle += 13) screen.RotateCopy(0, 0, 0, 0, 64, 64, angle, 4, 3);
    EXPECT_EQ(rotation::TableBytes(), warm) << "repeated calls reuse the table";
    // Blocks far larger than its reach fill it once and no further; their
    // pixels beyond it go through the formula.
    screen.RotateCopy(0, 0, 0, 0, 640, 480, 10, 4, 3);
    const std::size_t full = rotation::TableBytes();
    EXPECT_LE(full, std::size_t(8) << 20);
    screen.RotateCopy(0, 0, 0, 0, 640, 480, 11, 4, 3);
    screen.RotateCopy(-200, 0, 0, 0, INT_MAX, 480, 11, 4, 3);
    EXPECT_EQ(rotation::TableBytes(), full);
}

TEST(Trigonometry, SincosGivesSinAndCosBitForBit) {
#if defined(__GLIBC__)
    // Through pointers, so that the compiler cannot fold the pair into sincos.
    double (*volatile sine)(double) = std::sin;
    double (*volatile cosine)(double) = std::cos;
    std::mt19937_64 random(5);
    std::vector<double> values = {0.0,   -0.0,  1e-300, 0.7853981633974483, 1.5707963267948966, 3.141592653589793, 1e22,
                                  -1e22, 1e300, 3.7e7};
    for (int angle = -1000; angle <= 1000; ++angle)
        for (double direction : {0.0, 90.0, 180.0, 270.0, 12.345678, 359.9999})
            values.push_back((double(angle) + direction) * 0.017453292);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::ldexp(double(random() >> 11), -53) * 100 - 50);
        values.push_back(std::ldexp(double(random() >> 11), int(random() % 80) - 60));
    }
    for (double v : values) {
        double s, c;
        ::sincos(v, &s, &c);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(sine(v))) << v;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(cosine(v))) << v;
    }
#else
    GTEST_SKIP() << "sincos is a GNU C library function";
#endif
}

// ---- dither copy ------------------------------------------------------------------

TEST_F(Effects, SixteenDitherLevelsCopyEveryPixelOnce) {
    // The level that copies each position of a 4 x 4 cell.
    const int kCell[4][4] = {{0, 8, 2, 11}, {12, 4, 15, 7}, {3, 10, 1, 9}, {14, 6, 13, 5}};
    const int dx = 21, dy = 30, sx = 3, sy = 5, w = 10, h = 7;
    for (DWORD flags : {0x10u, 0x11u}) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        FillSurface(4, kBackground);
        auto before = Pixels(4);
        for (int level = 0; level < 16; ++level) {
            screen.DitherCopy(dx, dy, sx, sy, w, h, 4, 3, std::int8_t(level), flags);
            const auto after = Pixels(4);
            auto expected = before;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const BYTE s = Pixel(3, sx + x, sy + y);
                    if (kCell[y % 4][x % 4] == level && !(flags == 0x11 && s == 0)) Put(expected, dx + x, dy + y, s);
                }
            ASSERT_TRUE(SamePixels(expected, after, kW)) << "level " << level;
            before = after;
        }
        // Every pixel of the block came over exactly once (zeros left out when keyed).
        auto expected = Background();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE s = Pixel(3, sx + x, sy + y);
                if (!(flags == 0x11 && s == 0)) Put(expected, dx + x, dy + y, s);
            }
        EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
    }
}

TEST_F(Effects, DitherFlagsOtherThan0x11CopyZeros) {
    FillSurface(3, 0);
    for (DWORD flags : {0x10u, 0x01u, 0x111u, 0u}) {
        FillSurface(4, kBackground);
        screen.DitherCopy(0, 0, 0, 0, 4, 4, 4, 3, 0, flags);
        EXPECT_EQ(Pixel(4, 0, 0), 0) << "flags " << flags;
    }
}

TEST_F(Effects, DitherLevelsThatCopyNothing) {
    // Level 5 copies offset (3, 3): nothing on a 3-wide block; level 13 (2, 3)
    // nothing on a 3-high one.
    screen.DitherCopy(0, 0, 0, 0, 3, 8, 4, 3, 5, 0x10);
    screen.DitherCopy(0, 0, 0, 0, 8, 3, 4, 3, 13, 0x10);
    EXPECT_TRUE(SamePixels(Background(), Pixels(4), kW));
    // Levels outside 0..15 do nothing at all, not even lock.
    seam::StartLog();
    for (int level : {16, 127, -1, -128}) screen.DitherCopy(0, 0, 0, 0, 8, 8, 4, 3, std::int8_t(level), 0x10);
    EXPECT_TRUE(seam::Log().empty());
    EXPECT_TRUE(SamePixels(Background(), Pixels(4), kW));
}

// ---- wave ----------------------------------------------------------------------

namespace {

// (destination row, source row) of every BltFast in the log, with a check of the
// rest of the call.
std::vector<std::pair<int, int>> WaveRows(int dstX, int srcX, int w) {
    std::vector<std::pair<int, int>> rows;
    for (const seam::Call& c : seam::Log()) {
        if (c.name != "IDirectDrawSurface::BltFast") continue;
        unsigned x, y, flags;
        int l, t, r, b;
        char src[32];
        if (std::sscanf(c.args.c_str(), "%u, %u, %31[^,], {%d,%d,%d,%d}, 0x%x", &x, &y, src, &l, &t, &r, &b, &flags) !=
            8) {
            ADD_FAILURE() << c.args;
            continue;
        }
        EXPECT_EQ(int(x), dstX);
        EXPECT_EQ(l, srcX);
        EXPECT_EQ(r, srcX + w);
        EXPECT_EQ(b, int(std::int64_t(t) + 1));  // wraps at the top of the range, as the call does
        rows.push_back({int(y), t});
    }
    return rows;
}

using Rows = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(Effects, WaveWithoutAmplitudeCopiesRowByRow) {
    seam::StartLog();
    screen.WaveBlt(100, 50, 7, 8, 30, 5, 4, 3, 0x10, 37.0f, 11.0f, 0.0f);
    EXPECT_EQ(WaveRows(100, 7, 30), (Rows{{50, 8}, {51, 9}, {52, 10}, {53, 11}, {54, 12}}));
    auto expected = Background();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 30; ++x) Put(expected, 100 + x, 50 + y, Pixel(3, 7 + x, 8 + y));
    EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
}

TEST_F(Effects, WaveSkipsARowThatRepeatsThePreviousTarget) {
    // Amplitude 2, 60 degrees per row: targets 10, 12.73, 13.73, 13.00, 12.27,
    // 13.27, 15.99..., 18.73 truncate to 10, 12, 13, 13, 12, 13, 15, 18. Row 3
    // repeats row 2 and is left out; row 5 reaches row 13 again and is drawn.
    seam::StartLog();
    screen.WaveBlt(0, 10, 0, 0, 16, 8, 4, 3, 0x10, 0.0f, 60.0f, 2.0f);
    EXPECT_EQ(WaveRows(0, 0, 16), (Rows{{10, 0}, {12, 1}, {13, 2}, {12, 4}, {13, 5}, {15, 6}, {18, 7}}));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Pixel(4, x, 13), Pixel(3, x, 5)) << "the later row covers";
}

TEST_F(Effects, WaveAlwaysDrawsItsFirstRowAndClipsTheRest) {
    seam::StartLog();
    screen.WaveBlt(5, 20, 0, 0, 8, 1, 4, 3, 0x10, 90.0f, 0.0f, -3.0f);  // 20 - 2.99... -> 17
    EXPECT_EQ(WaveRows(5, 0, 8), (Rows{{17, 0}}));
    seam::ClearLog();
    screen.WaveBlt(5, -2, 0, 0, 8, 4, 4, 3, 0x10, 0.0f, 0.0f, 0.0f);  // rows 0 and 1 are above the clip
    EXPECT_EQ(WaveRows(5, 0, 8), (Rows{{0, 2}, {1, 3}}));
}

TEST_F(Effects, WaveSkipsRowsBeyondTheIntegerRange) {
    seam::StartLog();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    screen.WaveBlt(0, 0, 0, 0, 8, 10, 4, 3, 0x10, 0.0f, 10.0f, nan);
    screen.WaveBlt(0, 0, 0, 0, 8, 10, 4, 3, 0x10, 0.0f, 10.0f, inf);
    screen.WaveBlt(0, 0, 0, 0, 8, 10, 4, 3, 0x10, inf, 10.0f, 1.0f);
    screen.WaveBlt(0, 0, 0, 0, 8, 10, 4, 3, 0x10, 0.0f, nan, 1.0f);
    screen.WaveBlt(0, 0, 0, 0, 8, 10, 4, 3, 0x10, 90.0f, 0.0f, 1e30f);  // every row far below
    EXPECT_TRUE(seam::Log().empty());
    // Only row 0 (sine 0) stays within range; the others are skipped.
    screen.WaveBlt(0, 0, 0, 0, 8, 10, 4, 3, 0x10, 0.0f, 180.0f, 1e30f);
    EXPECT_EQ(WaveRows(0, 0, 8), (Rows{{0, 0}}));
    // Row and source numbers near the ends of the integer range.
    seam::ClearLog();
    screen.WaveBlt(0, INT_MAX - 1, 0, 0, 8, 5, 4, 3, 0x10, 0.0f, 0.0f, 0.0f);
    screen.WaveBlt(0, INT_MIN, 0, 0, 8, 5, 4, 3, 0x10, 270.0f, 0.0f, 5.0f);
    EXPECT_TRUE(seam::Log().empty());
    screen.WaveBlt(0, 0, 0, INT_MAX - 2, 8, 10, 4, 3, 0x10, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(WaveRows(0, 0, 8), (Rows{{0, INT_MAX - 2}, {1, INT_MAX - 1}, {2, INT_MAX}}));
}

TEST_F(Effects, WaveWithHugeHeightStopsBelowTheClip) {
    seam::StartLog();
    screen.WaveBlt(0, 0, 0, 0, 8, 500, 4, 3, 0x10, 0.0f, 7.0f, 3.0f);
    const auto rows = WaveRows(0, 0, 8);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back().first, 480);
    // Rows past 483 can only land below the 480 rows of the clip rectangle: the
    // huge block draws the same rows and stops.
    seam::ClearLog();
    screen.WaveBlt(0, 0, 0, 0, 8, INT_MAX, 4, 3, 0x10, 0.0f, 7.0f, 3.0f);
    EXPECT_EQ(WaveRows(0, 0, 8), rows);
}

// ---- mosaic --------------------------------------------------------------------

TEST_F(Effects, MosaicCellOneIsACopyZerosIncluded) {
    screen.MosaicCopy(40, 50, 3, 4, 30, 20, 4, 3, 1);
    auto expected = Background();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) Put(expected, 40 + x, 50 + y, Pixel(3, 3 + x, 4 + y));
    EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
}

TEST_F(Effects, MosaicCellCoveringTheBlockFillsItWithTheFirstPixel) {
    for (int cell : {10, 11, 1000, INT_MAX}) {
        FillSurface(4, kBackground);
        screen.MosaicCopy(40, 50, 3, 4, 10, 6, 4, 3, cell);
        auto expected = Background();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) Put(expected, 40 + x, 50 + y, Pixel(3, 3, 4));
        EXPECT_TRUE(SamePixels(expected, Pixels(4), kW)) << "cell " << cell;
    }
}

TEST_F(Effects, MosaicCellsTakeTheirTopLeftSourcePixel) {
    const int kFrom[10] = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8};  // source column / row of each
    struct Case {
        const char* name;
        int dstX, dstY, srcX, srcY;
    } cases[] = {
        {"inside", 40, 50, 3, 4},
        {"destination starts left of the surface", -2, 50, 3, 4},
        {"destination starts above the surface", 40, -3, 3, 4},
        {"source starts left of the surface", 40, 50, -4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillSurface(4, kBackground);
        screen.MosaicCopy(c.dstX, c.dstY, c.srcX, c.srcY, 10, 6, 4, 3, 4);
        auto expected = Background();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const int X = c.dstX + x, Y = c.dstY + y, sx = c.srcX + kFrom[x], sy = c.srcY + kFrom[y];
                if (X < 0 || Y < 0 || sx < 0 || sy < 0) continue;  // outside a surface: left alone
                Put(expected, X, Y, Pixel(3, sx, sy));
            }
        EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
    }
}

TEST_F(Effects, MosaicCellBelowOneDoesNothing) {
    seam::StartLog();
    screen.MosaicCopy(0, 0, 0, 0, 8, 8, 4, 3, 0);
    screen.MosaicCopy(0, 0, 0, 0, 8, 8, 4, 3, -3);
    screen.MosaicCopy(0, 0, 0, 0, 8, 8, 4, 3, INT_MIN);
    EXPECT_TRUE(seam::Log().empty());
    EXPECT_TRUE(SamePixels(Background(), Pixels(4), kW));
}

// ---- the locking effects together -------------------------------------------------

namespace {

struct Effect {
    const char* name;
    // Runs the effect on a block; copies the inside part when the block is whole.
    std::function<void(int dstX, int dstY, int srcX, int srcY, int w, int h, SurfaceId dst, SurfaceId src)> run;
};

const std::vector<Effect>& LockingEffects() {
    static const std::vector<Effect> effects = {
        {"rotation", [](int dx, int dy, int sx, int sy, int w, int h, SurfaceId d,
                        SurfaceId s) { screen.RotateCopy(dx, dy, sx, sy, w, h, 0, d, s); }},
        {"dither",
         [](int dx, int dy, int sx, int sy, int w, int h, SurfaceId d, SurfaceId s) {
             for (int level = 0; level < 16; ++level)
                 screen.DitherCopy(dx, dy, sx, sy, w, h, d, s, std::int8_t(level), 0x10);
         }},
        {"mosaic", [](int dx, int dy, int sx, int sy, int w, int h, SurfaceId d,
                      SurfaceId s) { screen.MosaicCopy(dx, dy, sx, sy, w, h, d, s, 1); }},
    };
    return effects;
}

}  // namespace

TEST_F(Effects, LockDestinationThenSourceAndUnlockInTheSameOrder) {
    for (const Effect& e : LockingEffects()) {
        SCOPED_TRACE(e.name);
        seam::ClearLog();
        seam::StartLog();
        e.run(0, 0, 0, 0, 4, 4, 4, 3);
        seam::StopLog();
        std::vector<std::string> calls;
        for (const seam::Call& c : seam::Log())
            calls.push_back(c.name + (c.object == surfaces[4] ? " dst" : c.object == surfaces[3] ? " src" : " ?"));
        std::vector<std::string> once = {"IDirectDrawSurface::Lock dst", "IDirectDrawSurface::Lock src",
                                         "IDirectDrawSurface::Unlock dst", "IDirectDrawSurface::Unlock src"};
        ASSERT_EQ(calls.size() % 4, 0u);
        for (size_t i = 0; i < calls.size(); i += 4)
            EXPECT_EQ(std::vector<std::string>(calls.begin() + i, calls.begin() + i + 4), once);
    }
}

TEST_F(Effects, RefusedLockDrawsNothingAndUnlocksWhatWasLocked) {
    for (const Effect& e : LockingEffects()) {
        for (SurfaceId refused : {4, 3}) {
            SCOPED_TRACE(testing::Message() << e.name << ", refused " << (refused == 4 ? "destination" : "source"));
            seam::ClearRefusals();
            seam::Refuse("IDirectDrawSurface::Lock", DDERR_SURFACELOST, -1, surfaces[refused]);
            seam::ClearLog();
            seam::StartLog();
            e.run(0, 0, 0, 0, 8, 8, 4, 3);
            seam::StopLog();
            EXPECT_TRUE(SamePixels(Background(), Pixels(4), kW));
            const SurfaceId other = refused == 4 ? 3 : 4;
            int locks = 0, unlocks = 0;
            for (const seam::Call& c : seam::Log()) {
                if (c.name == "IDirectDrawSurface::Unlock") {
                    EXPECT_EQ(c.object, surfaces[other]) << "only the locked surface is unlocked";
                    ++unlocks;
                }
                if (c.name == "IDirectDrawSurface::Lock") ++locks;
            }
            EXPECT_EQ(unlocks * 2, locks);
        }
    }
    // Both surfaces are free again afterwards.
    seam::ClearRefusals();
    screen.MosaicCopy(0, 0, 0, 0, 2, 2, 4, 3, 1);
    EXPECT_EQ(Pixel(4, 1, 1), Pattern(1, 1));
    screen.Lock(4);
    EXPECT_EQ(surfaces[4]->Unlock(lockedBits[4]), DD_OK);
    EXPECT_EQ(surfaces[4]->Unlock(lockedBits[4]), DDERR_NOTLOCKED);
}

TEST_F(Effects, BadIdsDoNothing) {
    seam::StartLog();
    for (auto [d, s] : {std::pair{-1, 3}, {4, 15}, {4, 6}, {100, -100}}) {
        screen.RotateCopy(0, 0, 0, 0, 4, 4, 0, d, s);
        screen.DitherCopy(0, 0, 0, 0, 4, 4, d, s, 0, 0x10);
        screen.MosaicCopy(0, 0, 0, 0, 4, 4, d, s, 1);
    }
    EXPECT_TRUE(seam::Log().empty());
}

TEST_F(Effects, BlocksHangingOverTheEdgesTouchOnlyTheirInsidePart) {
    // Blocks that reach past every edge of the source or the destination surface:
    // the copies land exactly on their inside part; the rotation (which moves
    // pixels) is run for what the sanitizer build sees of its reads and writes.
    struct Place {
        int dx, dy, sx, sy, w, h;
    } places[] = {
        {-5, -6, 10, 10, 20, 20},
        {630, 470, 10, 10, 20, 20},
        {10, 10, -5, -6, 20, 20},
        {10, 10, 630, 470, 20, 20},
        {-30, -30, 0, 0, 20, 20},
        {700, 10, 0, 0, 20, 20},
        {0, 0, 0, 0, 700, 500},
        {-100, -100, -100, -100, 900, 700},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 0, INT_MIN, 0, INT_MAX, 5},
    };
    for (const Effect& e : LockingEffects()) {
        for (const Place& p : places) {
            SCOPED_TRACE(testing::Message() << e.name << " " << p.dx << ", " << p.dy << " from " << p.sx << ", " << p.sy
                                            << ", " << p.w << " x " << p.h);
            FillSurface(4, kBackground);
            e.run(p.dx, p.dy, p.sx, p.sy, p.w, p.h, 4, 3);
            if (std::string(e.name) == "rotation") continue;
            auto expected = Background();
            for (std::int64_t y = 0; y < p.h && y < 2000; ++y)
                for (std::int64_t x = 0; x < p.w && x < 2000; ++x) {
                    const std::int64_t X = p.dx + x, Y = p.dy + y, sx = p.sx + x, sy = p.sy + y;
                    if (X < 0 || Y < 0 || X >= kW || Y >= kH || sx < 0 || sy < 0 || sx >= kW || sy >= kH) continue;
                    Put(expected, int(X), int(Y), Pixel(3, int(sx), int(sy)));
                }
            EXPECT_TRUE(SamePixels(expected, Pixels(4), kW));
        }
    }
}

TEST_F(Effects, SameSurfaceWorksAsACopyFromASeparateOne) {
    // Overlapping blocks on one surface give what a separate source surface gives.
    const int places[][4] = {{12, 9, 10, 10}, {8, 11, 10, 10}, {10, 10, 10, 10}, {-3, 5, 0, 0}};
    auto rotation = [](int angle) {
        return [angle](int dx, int dy, int sx, int sy, int w, int h, SurfaceId d, SurfaceId s) {
            screen.RotateCopy(dx, dy, sx, sy, w, h, angle, d, s);
        };
    };
    const std::vector<Effect> effects = {
        {"rotation 0", rotation(0)},
        {"rotation 90", rotation(90)},
        {"rotation 33", rotation(33)},
        {"dither level 6", [](int dx, int dy, int sx, int sy, int w, int h, SurfaceId d,
                              SurfaceId s) { screen.DitherCopy(dx, dy, sx, sy, w, h, d, s, 6, 0x11); }},
        {"mosaic 3", [](int dx, int dy, int sx, int sy, int w, int h, SurfaceId d,
                        SurfaceId s) { screen.MosaicCopy(dx, dy, sx, sy, w, h, d, s, 3); }},
    };
    for (const Effect& e : effects) {
        for (const auto& p : places) {
            SCOPED_TRACE(testing::Message() << e.name << " to " << p[0] << ", " << p[1]);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    SetPixel(4, x, y, Pattern(x, y));
                    SetPixel(5, x, y, Pattern(x, y));
                }
            e.run(p[0], p[1], p[2], p[3], 40, 30, 4, 3);  // from the separate surface 3
            e.run(p[0], p[1], p[2], p[3], 40, 30, 5, 5);  // within surface 5
            EXPECT_TRUE(SamePixels(Pixels(4), Pixels(5), kW));
        }
    }
}

// ---- the same positions on every processor ------------------------------------------

namespace {

// FNV-1a, 64 bits.
struct Digest {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void Add(std::int64_t v) {
        for (int i = 0; i < 8; ++i) value = (value ^ std::uint64_t((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    }
};

}  // namespace

// Rotated and waved positions come from sine, cosine, arc tangent and square
// root in double precision, truncated to whole pixels. A sweep of angles, block
// shapes and wave settings gives these digests on x86-64 and on 64-bit ARM: a
// change of precision, constants, order of operations or maths library that
// moves any pixel shows here.
TEST_F(Effects, RotationAndWavePositionsAreTheSameEverywhere) {
    Digest rotation;
    for (auto [w, h] : {std::pair{41, 29}, {24, 16}, {7, 40}}) {
        for (int angle = -360; angle <= 360; angle += 5) {
            screen.RotateCopy(300, 200, 11, 13, w, h, angle, 4, 3);
            for (int y = 200 - 40; y < 200 + h + 40; ++y)
                for (int x = 300 - 40; x < 300 + w + 40; ++x) {
                    rotation.Add(Pixel(4, x, y));
                    SetPixel(4, x, y, kBackground);
                }
        }
    }
    Digest wave;
    seam::StartLog();
    for (float phase : {0.0f, 12.5f, 33.3f, 271.7f})
        for (float frequency : {0.5f, 7.0f, 13.37f, 60.0f})
            for (float amplitude : {0.75f, 2.0f, -9.9f, 40.0f}) {
                seam::ClearLog();
                screen.WaveBlt(100, 100, 0, 0, 16, 60, 4, 3, 0x10, phase, frequency, amplitude);
                for (auto [to, from] : WaveRows(100, 0, 16)) {
                    wave.Add(to);
                    wave.Add(from);
                }
            }
    EXPECT_EQ(rotation.value, 0x488df6cb1aceacd6ull);
    EXPECT_EQ(wave.value, 0xbbf18a48feac170cull);
}
