// Colour fills: whole surfaces, rectangles, palette-index fills and clears.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

// One colour-fill Blt as the stand-in logged it.
struct FillCall {
    const void* surface;
    std::string rect;  // "{l,t,r,b}" or "null"
    DWORD flags;
    DWORD fill;
};

std::vector<FillCall> FillCalls() {
    std::vector<FillCall> calls;
    for (const seam::Call& c : seam::Log()) {
        if (c.name != "IDirectDrawSurface::Blt") continue;
        char rect[64] = {}, src[32] = {}, srcRect[64] = {};
        unsigned flags = 0, fill = 0;
        if (std::sscanf(c.args.c_str(), "%63[^ ] %31[^,], %63[^,], 0x%x, fill=%u", rect, src, srcRect, &flags, &fill) ==
            5) {
            std::string r(rect);
            if (!r.empty() && r.back() == ',') r.pop_back();
            calls.push_back({c.object, r, flags, fill});
        }
    }
    return calls;
}

// Surface `id` as a picture of the fixture's 320 x 240 display with the block
// (x, y, w, h) set to value over a background.
std::vector<BYTE> Picture(BYTE background, int x, int y, int w, int h, BYTE value) {
    std::vector<BYTE> p(320 * 240, background);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) p[size_t(yy) * 320 + xx] = value;
    return p;
}

class Fills : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Open(320, 240, 1, 6);
        FillSurface(2, 0x33);
    }
};

struct FillCase {
    const char* name;
    std::function<void()> fill;
    const char* rect;   // as logged
    DWORD fill_colour;  // dwFillColor handed to the platform
    int x, y, w, h;     // what changes on surface 2
    BYTE value;         // to what
    DWORD fillFxAfter;  // fillFx.dwFillColor afterwards (starts at 0)
};

}  // namespace

TEST_F(Fills, EachFillIsOneColourFillBlt) {
    const FillCase cases[] = {
        {"Fill", [] { screen.Fill(2, 7); }, "null", 7, 0, 0, 320, 240, 7, 7},
        {"FillRect", [] { screen.FillRect(2, 10, 20, 30, 5, 9); }, "{10,20,40,25}", 9, 10, 20, 30, 5, 9, 9},
        {"FillRect whole", [] { screen.FillRect(2, 0, 0, 320, 240, 4); }, "{0,0,320,240}", 4, 0, 0, 320, 240, 4, 4},
        {"FillRectIndex", [] { screen.FillRectIndex(2, 300, 230, 20, 10, 200); }, "{300,230,320,240}", 200, 300, 230,
         20, 10, 200, 200},
        {"ClearRect", [] { screen.ClearRect(2, 1, 2, 3, 4); }, "{1,2,4,6}", 0, 1, 2, 3, 4, 0, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillSurface(2, 0x33);
        screen.fillFx.dwFillColor = 0;
        seam::ClearLog();
        seam::StartLog();
        c.fill();
        seam::StopLog();
        ASSERT_EQ(seam::Log().size(), 1u) << "one platform call";
        const auto calls = FillCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].surface, surfaces[2]);
        EXPECT_EQ(calls[0].rect, c.rect);
        EXPECT_EQ(calls[0].flags, 0x01000400u);
        EXPECT_EQ(calls[0].fill, c.fill_colour);
        EXPECT_TRUE(SamePixels(Picture(0x33, c.x, c.y, c.w, c.h, c.value), Pixels(2), 320));
        EXPECT_EQ(screen.fillFx.dwFillColor, c.fillFxAfter);
    }
}

TEST_F(Fills, RectanglesReachingPastTheEdgeFillNothing) {
    const int rects[][4] = {
        {310, 0, 20, 10},             // past the right edge
        {0, 235, 10, 10},             // past the bottom
        {-1, 0, 10, 10},              // left of the surface
        {0, -5, 10, 10},              // above it
        {5, 5, 0, 10},                // empty
        {5, 5, -3, 10},               // inverted
        {2147483647 - 2, 0, 10, 10},  // the right edge wraps
    };
    for (const auto& r : rects) {
        SCOPED_TRACE(testing::Message() << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3]);
        screen.FillRect(2, r[0], r[1], r[2], r[3], 9);
        screen.FillRectIndex(2, r[0], r[1], r[2], r[3], 9);
        screen.ClearRect(2, r[0], r[1], r[2], r[3]);
        EXPECT_TRUE(SamePixels(Picture(0x33, 0, 0, 0, 0, 0), Pixels(2), 320));
    }
}

TEST_F(Fills, IndexFillTakesTheLowByteWhileFillRectPassesAllBits) {
    int wide = 0x1FF;  // what a caller may hold; FillRectIndex takes a byte
    seam::StartLog();
    screen.FillRectIndex(2, 0, 0, 4, 4, wide);
    EXPECT_EQ(screen.fillFx.dwFillColor, 0xFFu);
    screen.FillRect(2, 10, 0, 4, 4, DWORD(wide));
    EXPECT_EQ(screen.fillFx.dwFillColor, 0x1FFu);
    const auto calls = FillCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].fill, 0xFFu);
    EXPECT_EQ(calls[1].fill, 0x1FFu);
    // The 8-bit surface keeps the low byte of either.
    EXPECT_EQ(Pixel(2, 0, 0), 0xFF);
    EXPECT_EQ(Pixel(2, 10, 0), 0xFF);
}

TEST_F(Fills, FillFxKeepsTheLastFillColour) {
    screen.Fill(2, 5);
    screen.FillRect(2, 0, 0, 8, 8, 6);
    EXPECT_EQ(screen.fillFx.dwFillColor, 6u);
    screen.FrameRect(2, 0, 0, 8, 8, 11);
    screen.ClearRect(2, 0, 0, 2, 2);
    EXPECT_EQ(screen.fillFx.dwFillColor, 6u);
    EXPECT_EQ(screen.clearFx.dwFillColor, 0u);
    EXPECT_EQ(Pixel(2, 0, 7), 11);  // the outline was drawn in its own colour
    EXPECT_EQ(Pixel(2, 0, 0), 0);
    EXPECT_EQ(Pixel(2, 3, 3), 6);
}

TEST_F(Fills, RefusedFillDrawsNothing) {
    seam::Refuse("IDirectDrawSurface::Blt", DDERR_SURFACELOST, 1);
    screen.Fill(2, 9);
    EXPECT_TRUE(SamePixels(Picture(0x33, 0, 0, 0, 0, 0), Pixels(2), 320));
    EXPECT_EQ(screen.fillFx.dwFillColor, 9u);
}

TEST_F(Fills, BadIdsDoNothing) {
    seam::StartLog();
    for (SurfaceId id : {-1, 6, 15, 1000}) {
        screen.Fill(id, 1);
        screen.FillRect(id, 0, 0, 1, 1, 1);
        screen.FillRectIndex(id, 0, 0, 1, 1, 1);
        screen.ClearRect(id, 0, 0, 1, 1);
        screen.FrameRect(id, 0, 0, 4, 4, 1);
    }
    EXPECT_TRUE(seam::Log().empty());
}
