// Clipping, clipped copies and clipped outlines.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

// One clipping case: the six values handed to ClipBlit, whether it should report that nothing is
// left, and the six values it should leave behind.
struct ClipCase {
    const char* name;
    std::int32_t dstX, dstY, srcX, srcY, w, h;        // in
    bool nothingLeft;                                 // result
    std::int32_t oDstX, oDstY, oSrcX, oSrcY, oW, oH;  // out
};

// ClipBlit rewrites its arguments through references, so the inputs are copied to locals and all
// six are compared afterwards, even when nothing is left.
void CheckClip(const ClipCase& c) {
    SCOPED_TRACE(c.name);
    std::int32_t dstX = c.dstX, dstY = c.dstY, srcX = c.srcX, srcY = c.srcY, w = c.w, h = c.h;
    EXPECT_EQ(screen.ClipBlit(dstX, dstY, srcX, srcY, w, h), c.nothingLeft);
    EXPECT_EQ(dstX, c.oDstX);
    EXPECT_EQ(dstY, c.oDstY);
    EXPECT_EQ(srcX, c.oSrcX);
    EXPECT_EQ(srcY, c.oSrcY);
    EXPECT_EQ(w, c.oW);
    EXPECT_EQ(h, c.oH);
}

// "x, y, {l,t,r,b}, flags" of every BltFast in the log, the source pointer left out.
std::vector<std::string> FastCalls() {
    std::vector<std::string> out;
    for (const seam::Call& c : seam::Log()) {
        if (c.name != "IDirectDrawSurface::BltFast") continue;
        unsigned x, y, flags;
        char src[32], rect[64];
        // The source pointer is read up to its comma and dropped. The rectangle is read up to the
        // next space, so it keeps its trailing comma.
        if (std::sscanf(c.args.c_str(), "%u, %u, %31[^,], %63[^ ] 0x%x", &x, &y, src, rect, &flags) != 5) continue;
        std::string r(rect);
        r.pop_back();  // the comma
        char text[128];
        // x and y were read unsigned and are printed as int, so a negative position shows as
        // negative. For example, a logged "10, 20, <ptr>, {30,40,80,100}, 0x10" becomes "10, 20,
        // {30,40,80,100}, 0x10".
        std::snprintf(text, sizeof text, "%d, %d, %s, 0x%x", int(x), int(y), r.c_str(), flags);
        out.push_back(text);
    }
    return out;
}

using Clip = QzTest;

// Each test starts from a patterned source on surface 3 and a plain 0xEE background on surface 2.
// Results are checked by comparing whole surfaces.
class Clipped : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Open(320, 240, 1, 6);
        // Surface 3: a pattern with zeros in it; surface 2: a plain background.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                SetPixel(3, x, y, BYTE((x * 7 + y * 3) % 5 == 0 ? 0 : 1 + (x + y * 13) % 250));
        FillSurface(2, 0xEE);
    }
    // Surface 2 after copying the w x h block at (sx, sy) of surface 3 to (dx, dy),
    // all inside the surfaces; keyed leaves zeros out.
    static std::vector<BYTE> Expected(int dx, int dy, int sx, int sy, int w, int h, bool keyed) {
        // Everything outside the copied block must stay at the 0xEE background.
        std::vector<BYTE> p(320 * 240, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE v = Pixel(3, sx + x, sy + y);
                // In a keyed copy, the zero pixels of the pattern leave the background showing
                // through.
                if (!(keyed && v == 0)) p[size_t(dy + y) * 320 + dx + x] = v;
            }
        return p;
    }
};

}  // namespace

// Left, right, bottom and top trims are each applied in turn. In "top trim", dstY -3 becomes 0,
// srcY moves 4 to 7 and h drops 5 to 2. In "left trim before a top miss", the left trim's rewrites
// stay even though the top trim then leaves nothing (h -4). A width or height already at zero or
// below is not trimmed and not reported.
TEST_F(Clip, ClipsAgainstTheScreenRectangleInOrder) {
    screen.SetClipRect(0, 0, 320, 240);
    const ClipCase cases[] = {
        {"left trim", -10, 5, 0, 0, 30, 10, false, 0, 5, 10, 0, 20, 10},
        {"left trim leaves nothing", -30, 5, 0, 0, 30, 10, true, 0, 5, 30, 0, 0, 10},
        {"left trim leaves one", -29, 5, 0, 0, 30, 10, false, 0, 5, 29, 0, 1, 10},
        {"right trim keeps the source", 310, 5, 4, 4, 30, 10, false, 310, 5, 4, 4, 10, 10},
        {"right of the clip", 320, 5, 4, 4, 30, 10, true, 320, 5, 4, 4, 30, 10},
        {"bottom trim", 5, 239, 4, 4, 10, 5, false, 5, 239, 4, 4, 10, 1},
        {"below the clip", 5, 240, 4, 4, 10, 5, true, 5, 240, 4, 4, 10, 5},
        {"top trim", 5, -3, 4, 4, 10, 5, false, 5, 0, 4, 7, 10, 2},
        {"top trim leaves nothing", 5, -5, 4, 4, 10, 5, true, 5, 0, 4, 9, 10, 0},
        {"left trim before a top miss", -2, -9, 0, 0, 5, 5, true, 0, 0, 2, 9, 3, -4},
        {"both trims", -2, -3, 0, 0, 400, 300, false, 0, 0, 2, 3, 320, 240},
        {"zero width passes through", 5, 5, 0, 0, 0, 10, false, 5, 5, 0, 0, 0, 10},
        {"negative height passes through", 5, 5, 0, 0, 10, -4, false, 5, 5, 0, 0, 10, -4},
        {"zero width caught by a left trim", -1, 5, 0, 0, 0, 10, true, 0, 5, 1, 0, -1, 10},
        {"inside", 0, 0, 7, 8, 320, 240, false, 0, 0, 7, 8, 320, 240},
    };
    for (const ClipCase& c : cases) CheckClip(c);
}

TEST_F(Clip, ExtremeValuesDoNotOverflow) {
    screen.SetClipRect(0, 0, 320, 240);
    // Width and height come out exact, while the expected source offsets wrap around. In "far
    // left, source wraps", INT_MAX-5 moved right by 10 gives INT_MIN+4. In "huge size", 100 +
    // INT_MAX is trimmed to 220 and 140.
    const ClipCase cases[] = {
        {"far left", INT_MIN, 0, 0, 0, INT_MAX, 1, true, 0, 0, INT_MIN, 0, -1, 1},
        {"far left, source wraps", -10, 0, INT_MAX - 5, 0, 30, 1, false, 0, 0, INT_MIN + 4, 0, 20, 1},
        {"far up", 0, INT_MIN, 0, INT_MIN, 1, INT_MAX, true, 0, 0, 0, 0, 1, -1},
        {"huge size", 100, 100, 0, 0, INT_MAX, INT_MAX, false, 100, 100, 0, 0, 220, 140},
        {"far right", INT_MAX, 0, 0, 0, INT_MAX, 1, true, INT_MAX, 0, 0, 0, INT_MAX, 1},
    };
    for (const ClipCase& c : cases) CheckClip(c);

    // With the clip spanning every int, a block at INT_MAX-1 is trimmed to width 1 without
    // overflowing.
    screen.SetClipRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    const ClipCase wide[] = {
        {"whole range, right trim", INT_MAX - 1, 0, 0, 0, INT_MAX, 1, false, INT_MAX - 1, 0, 0, 0, 1, 1},
        {"whole range, from the far left", INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX, false, INT_MIN, INT_MIN, 0, 0,
         INT_MAX, INT_MAX},
    };
    for (const ClipCase& c : wide) CheckClip(c);

    // With left above right, the left trim gives width INT_MIN and ends the clip at once. That is
    // why dstY stays INT_MIN and is never trimmed.
    screen.SetClipRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);  // inverted
    CheckClip({"inverted", INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX, true, INT_MAX, INT_MIN, -1, 0, INT_MIN, INT_MAX});
}

// The logged rectangle is {left,top,right,bottom} in the source, taken after clipping. In "left
// and top", dx -10 and dy -5 move the source corner from (30,40) to (40,45), and a 40 x 55 block
// lands at (0,0).
TEST_F(Clipped, CopiesTheClippedBlockWithOneBltFast) {
    struct Case {
        const char* name;
        int dx, dy, sx, sy, w, h;
        DWORD flags;
        const char* call;              // the one BltFast
        int ex, ey, esx, esy, ew, eh;  // the block that lands
    } cases[] = {
        {"inside", 10, 20, 30, 40, 50, 60, 0x10, "10, 20, {30,40,80,100}, 0x10", 10, 20, 30, 40, 50, 60},
        {"left and top", -10, -5, 30, 40, 50, 60, 0x10, "0, 0, {40,45,80,100}, 0x10", 0, 0, 40, 45, 40, 55},
        {"right and bottom", 300, 230, 0, 0, 50, 60, 0x10, "300, 230, {0,0,20,10}, 0x10", 300, 230, 0, 0, 20, 10},
        {"colour-keyed", 5, 6, 7, 8, 90, 40, 0x11, "5, 6, {7,8,97,48}, 0x11", 5, 6, 7, 8, 90, 40},
    };
    // A key of 0..0 on surface 3 makes its zero pixels the ones that the 0x11 case, the keyed one,
    // leaves out.
    DDCOLORKEY key{0, 0};
    surfaces[3]->SetColorKey(DDCKEY_SRCBLT, &key);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillSurface(2, 0xEE);
        seam::ClearLog();
        seam::StartLog();
        screen.BltClipped(c.dx, c.dy, c.sx, c.sy, c.w, c.h, 2, 3, c.flags);
        seam::StopLog();
        // Exactly one platform call, made on the destination surface 2.
        ASSERT_EQ(seam::Log().size(), 1u);
        EXPECT_EQ(seam::Log()[0].object, surfaces[2]);
        EXPECT_EQ(FastCalls(), std::vector<std::string>{c.call});
        EXPECT_TRUE(SamePixels(Expected(c.ex, c.ey, c.esx, c.esy, c.ew, c.eh, c.flags == 0x11), Pixels(2), 320));
    }
}

// Each block misses the 320 x 240 clip. The INT_MIN block ends at -1. The clip (10,20,5,5) has its
// right and bottom before its left and top, so it holds nothing.
TEST_F(Clipped, NothingLeftMakesNoPlatformCall) {
    const int blocks[][4] = {
        {-30, 0, 30, 10}, {320, 0, 10, 10}, {0, 240, 10, 10}, {0, -10, 10, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    seam::StartLog();
    for (const auto& b : blocks) screen.BltClipped(b[0], b[1], 0, 0, b[2], b[3], 2, 3, 0x10);
    screen.SetClipRect(10, 20, 5, 5);
    screen.BltClipped(0, 0, 0, 0, 320, 240, 2, 3, 0x10);
    EXPECT_TRUE(seam::Log().empty());
    EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0xEE), Pixels(2), 320));
}

// Zero width is not reported as nothing left, so BltFast still runs with an empty rectangle.
TEST_F(Clipped, ZeroWidthReachesThePlatformAndCopiesNothing) {
    seam::StartLog();
    screen.BltClipped(5, 5, 0, 0, 0, 10, 2, 3, 0x10);
    EXPECT_EQ(FastCalls(), std::vector<std::string>{"5, 5, {0,0,0,10}, 0x10"});
    EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0xEE), Pixels(2), 320));
}

TEST_F(Clipped, SourceOutsideItsSurfaceCopiesNothing) {
    // Clipping looks at the destination only; the platform refuses the rest.
    screen.BltClipped(0, 0, 300, 0, 30, 10, 2, 3, 0x10);
    // This source also wraps past INT_MAX once the left trim moves it.
    screen.BltClipped(-10, 0, INT_MAX - 5, 0, 30, 10, 2, 3, 0x10);
    EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0xEE), Pixels(2), 320));
}

namespace {

// "{l,t,r,b}" of every colour fill in the log, with its colour.
std::vector<std::string> Fills() {
    std::vector<std::string> out;
    for (const seam::Call& c : seam::Log()) {
        if (c.name != "IDirectDrawSurface::Blt") continue;
        char rect[64];
        unsigned fill;
        // Only a plain colour fill matches. Any other Blt is kept as "unexpected: ..." with its
        // raw arguments, so the comparison fails and shows them.
        if (std::sscanf(c.args.c_str(), "%63[^ ] (nil), null, 0x1000400, fill=%u", rect, &fill) != 2) {
            out.push_back("unexpected: " + c.args);
            continue;
        }
        std::string r(rect);
        r.pop_back();
        out.push_back(r + " " + std::to_string(fill));
    }
    return out;
}

// Surface 2 with the outline of (x, y, w, h) (inside the surface) in value.
std::vector<BYTE> Outline(int x, int y, int w, int h, BYTE value) {
    std::vector<BYTE> p(320 * 240, 0xEE);
    // Top and bottom rows first, then the left and right columns. At height 1 or width 1 these
    // coincide.
    for (int xx = x; xx < x + w; ++xx) p[size_t(y) * 320 + xx] = p[size_t(y + h - 1) * 320 + xx] = value;
    for (int yy = y; yy < y + h; ++yy) p[size_t(yy) * 320 + x] = p[size_t(yy) * 320 + x + w - 1] = value;
    return p;
}

}  // namespace

// The rectangle is clipped first, and its outline is then drawn as four one-pixel fills. In "left
// and top", (-5,-7,20,30) becomes (0,0,15,23): right is -5+20 and bottom is -7+30, so the edges
// fall on the clip border.
TEST_F(Clipped, FrameRectDrawsTheClippedOutlineInFourFills) {
    struct Case {
        const char* name;
        int x, y, w, h;
        std::vector<std::string> fills;  // top, bottom, left, right
        int ox, oy, ow, oh;              // the outline drawn
    } cases[] = {
        {"inside",
         10,
         20,
         30,
         40,
         {"{10,20,40,21} 5", "{10,59,40,60} 5", "{10,20,11,60} 5", "{39,20,40,60} 5"},
         10,
         20,
         30,
         40},
        {"right edge on the clip border",
         300,
         10,
         40,
         20,
         {"{300,10,320,11} 5", "{300,29,320,30} 5", "{300,10,301,30} 5", "{319,10,320,30} 5"},
         300,
         10,
         20,
         20},
        {"left and top on the clip border",
         -5,
         -7,
         20,
         30,
         {"{0,0,15,1} 5", "{0,22,15,23} 5", "{0,0,1,23} 5", "{14,0,15,23} 5"},
         0,
         0,
         15,
         23},
        {"one wide",
         50,
         60,
         1,
         5,
         {"{50,60,51,61} 5", "{50,64,51,65} 5", "{50,60,51,65} 5", "{50,60,51,65} 5"},
         50,
         60,
         1,
         5},
        {"one high",
         50,
         60,
         5,
         1,
         {"{50,60,55,61} 5", "{50,60,55,61} 5", "{50,60,51,61} 5", "{54,60,55,61} 5"},
         50,
         60,
         5,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillSurface(2, 0xEE);
        seam::ClearLog();
        seam::StartLog();
        screen.FrameRect(2, c.x, c.y, c.w, c.h, 5);
        seam::StopLog();
        EXPECT_EQ(Fills(), c.fills);
        for (const seam::Call& call : seam::Log()) EXPECT_EQ(call.object, surfaces[2]);
        EXPECT_TRUE(SamePixels(Outline(c.ox, c.oy, c.ow, c.oh, 5), Pixels(2), 320));
    }
}

TEST_F(Clipped, FrameRectOutsideTheClipDrawsNothing) {
    seam::StartLog();
    screen.FrameRect(2, 320, 0, 10, 10, 5);
    screen.FrameRect(2, -10, 0, 10, 10, 5);
    screen.FrameRect(2, 0, 240, 10, 10, 5);
    // INT_MIN plus INT_MAX ends at -1, left of and above the screen.
    screen.FrameRect(2, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 5);
    screen.SetClipRect(10, 20, 5, 5);
    screen.FrameRect(2, 0, 0, 320, 240, 5);
    EXPECT_TRUE(seam::Log().empty());
    EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0xEE), Pixels(2), 320));
}

TEST_F(Clipped, FrameRectFollowsTheClipRectangle) {
    // The clip is left, top, right, bottom, so the full-screen outline shrinks to 100 x 100 at
    // (100,50).
    screen.SetClipRect(100, 50, 200, 150);
    screen.FrameRect(2, 0, 0, 320, 240, 9);
    EXPECT_TRUE(SamePixels(Outline(100, 50, 100, 100, 9), Pixels(2), 320));
}
