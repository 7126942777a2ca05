// Text from the 16 x 16 tile sheet on rows 464..479 of surface 2.
#include <cstdio>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

// One tile copy as logged: where it went, which tile, with which flag word.
struct TileCall {
    // x and y are the logged destination; tile is the sheet cell index, -1 for a copy from outside
    // a cell, -2 for a log entry that could not be parsed.
    int x, y, tile;
    DWORD flags;
    bool operator==(const TileCall&) const = default;
};

// Flags print in hex, so a sign-widened word shows as fffffff0 in a failure message.
std::ostream& operator<<(std::ostream& os, const TileCall& c) {
    return os << "{x " << c.x << ", y " << c.y << ", tile " << c.tile << ", flags 0x" << std::hex << c.flags << std::dec
              << "}";
}

// The tile copies in the log; a copy from anywhere but a 16 x 16 cell of the
// sheet shows up as tile -1.
std::vector<TileCall> TileCalls() {
    std::vector<TileCall> out;
    for (const seam::Call& c : seam::Log()) {
        if (c.name != "IDirectDrawSurface::BltFast") continue;
        unsigned x, y, flags;
        int l, t, r, b;
        char src[32];
        // Parses destination x and y, a source name of up to 31 characters ending at the comma,
        // the source rectangle and the flag word; all eight fields must be read.
        if (std::sscanf(c.args.c_str(), "%u, %u, %31[^,], {%d,%d,%d,%d}, 0x%x", &x, &y, src, &l, &t, &r, &b, &flags) !=
            8) {
            // Tile -2 keeps an unreadable entry apart from -1, so any comparison with expected
            // calls fails on it.
            out.push_back({0, 0, -2, 0});
            continue;
        }
        // A cell is 16 pixels wide from a multiple of 16 and covers rows 464..480 exactly, e.g.
        // {48,464,64,480} is tile 3.
        const bool cell = l % 16 == 0 && r == l + 16 && t == 464 && b == 480;
        out.push_back({int(x), int(y), cell ? l / 16 : -1, flags});
    }
    return out;
}

class TileText : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Open(640, 480, 1, 6);
        // Tile t: a glyph of value t + 1 on a background of 0.
        for (int t = 0; t < 37; ++t)
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i) SetPixel(2, 16 * t + i, 464 + j, (i + j) % 3 ? BYTE(t + 1) : 0);
        // Tile pixels take only 0..37, so the 0x55 fill tells untouched pixels from drawn ones.
        FillSurface(3, 0x55);
    }

    std::vector<TileCall> Draw(int x, int y, const char* text, std::int8_t flags = 0x10) {
        // Only the one PutTileText call is logged; every logged call must target surface 3.
        seam::ClearLog();
        seam::StartLog();
        screen.PutTileText(3, x, y, text, flags);
        seam::StopLog();
        for (const seam::Call& c : seam::Log()) EXPECT_EQ(c.object, surfaces[3]);
        return TileCalls();
    }

    // Surface 3 with the given cells drawn (cells wholly inside the surface).
    static std::vector<BYTE> Expected(const std::vector<TileCall>& cells, bool keyed) {
        // Starts from the 0x55 fill and copies each cell from surface 2; with `keyed`, pixels of 0
        // are skipped, as a source colour key of 0 does.
        std::vector<BYTE> p(640 * 480, 0x55);
        for (const TileCall& c : cells)
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i) {
                    const BYTE v = Pixel(2, 16 * c.tile + i, 464 + j);
                    if (!(keyed && v == 0)) p[size_t(c.y + j) * 640 + c.x + i] = v;
                }
        return p;
    }
};

}  // namespace

TEST_F(TileText, EveryByteMapsToItsTileOrToABlankCell) {
    const std::string digits = "0123456789", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "abcdefghijklmnopqrstuvwxyz";
    // Byte 0 would end the string, so it is skipped. Digits expect tiles 0..9, letters of either
    // case 10..35, the full stop 36, every other byte no call.
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
        const char text[2] = {char(b), 0};
        int tile = -1;
        if (digits.find(char(b)) != std::string::npos) tile = int(digits.find(char(b)));
        if (upper.find(char(b)) != std::string::npos) tile = 10 + int(upper.find(char(b)));
        if (lower.find(char(b)) != std::string::npos) tile = 10 + int(lower.find(char(b)));
        if (b == '.') tile = 36;
        const auto calls = Draw(32, 8, text);
        if (tile < 0)
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, (std::vector<TileCall>{{32, 8, tile, 0x10}}));
    }
}

// An x of -1 centres the line: it starts at 320 minus 8 per byte, e.g. "ABCD" at 320 - 32 = 288
// and "A B" at 320 - 24 = 296. A blank or line feed advances a cell without a call; in "\x83\x41"
// the lead byte is a blank cell and 'A' lands at 16.
TEST_F(TileText, LinesAdvanceOneCellPerByte) {
    struct Case {
        const char* name;
        int x;
        const char* text;
        std::vector<TileCall> calls;
    } cases[] = {
        {"digits and a full stop",
         100,
         "3.14",
         {{100, 40, 3, 0x10}, {116, 40, 36, 0x10}, {132, 40, 1, 0x10}, {148, 40, 4, 0x10}}},
        {"capitals", 0, "ABC", {{0, 40, 10, 0x10}, {16, 40, 11, 0x10}, {32, 40, 12, 0x10}}},
        {"small letters share the tiles", 0, "abc", {{0, 40, 10, 0x10}, {16, 40, 11, 0x10}, {32, 40, 12, 0x10}}},
        {"a blank leaves a gap", 50, "A B", {{50, 40, 10, 0x10}, {82, 40, 11, 0x10}}},
        {"a line feed is a blank cell", 0, "1\n2", {{0, 40, 1, 0x10}, {32, 40, 2, 0x10}}},
        {"centred on column 320",
         -1,
         "ABCD",
         {{288, 40, 10, 0x10}, {304, 40, 11, 0x10}, {320, 40, 12, 0x10}, {336, 40, 13, 0x10}}},
        {"centring counts blank cells", -1, "A B", {{296, 40, 10, 0x10}, {328, 40, 11, 0x10}}},
        {"empty and centred", -1, "", {}},
        {"double-byte character: lead blank, trail byte looked up", 0, "\x83\x41", {{16, 40, 10, 0x10}}},
    };
    // Refilling surface 3 keeps one case's pixels out of the next case's comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillSurface(3, 0x55);
        EXPECT_EQ(Draw(c.x, 40, c.text), c.calls);
        EXPECT_TRUE(SamePixels(Expected(c.calls, false), Pixels(3), 640));
    }
}

TEST_F(TileText, CellsPartlyOutsideAreRefusedAndTheRestDrawn) {
    // 41 cells of 16 pixels make 656, wider than the 640-pixel surface.
    const std::string line(41, '7');
    const auto calls = Draw(-1, 100, line.c_str());
    // Every cell is tried, starting at 320 - 8 * 41 = -8.
    ASSERT_EQ(calls.size(), 41u);
    EXPECT_EQ(calls.front().x, -8);
    EXPECT_EQ(calls.back().x, -8 + 40 * 16);
    // The first cell (columns -8..7) and the last (632..647) reach outside.
    std::vector<TileCall> drawn;
    // Only cells 1..39, at x 8 to 616, lie wholly inside and show in the pixels.
    for (int i = 1; i < 40; ++i) drawn.push_back({-8 + 16 * i, 100, 7, 0x10});
    EXPECT_TRUE(SamePixels(Expected(drawn, false), Pixels(3), 640));
}

TEST_F(TileText, FlagsAreWidenedWithTheirSign) {
    // flags is a signed byte: 0x11 stays 0x11, while -16 (0xF0) widens to 0xFFFFFFF0 in the flag
    // word.
    EXPECT_EQ(Draw(0, 0, "1", 0x11), (std::vector<TileCall>{{0, 0, 1, 0x11}}));
    EXPECT_EQ(Draw(0, 0, "1", std::int8_t(-16)), (std::vector<TileCall>{{0, 0, 1, 0xFFFFFFF0u}}));
}

TEST_F(TileText, ColourKeyedTilesLeaveTheBackgroundVisible) {
    DDCOLORKEY key{0, 0};
    surfaces[2]->SetColorKey(DDCKEY_SRCBLT, &key);
    // 'Q' is tile 10 + 16 = 26 and '9' tile 9, one cell on at x 80; flag word 0x11 uses the key.
    Draw(64, 32, "Q9", 0x11);
    const std::vector<TileCall> cells{{64, 32, 26, 0x11}, {80, 32, 9, 0x11}};
    // Pixel (64, 32) is the tile's i 0, j 0, where (0 + 0) % 3 is 0.
    EXPECT_TRUE(SamePixels(Expected(cells, true), Pixels(3), 640));
    EXPECT_EQ(Pixel(3, 64, 32), 0x55);  // a background pixel of the tile
    // Without the key bit the whole cell is copied, background included.
    FillSurface(3, 0x55);
    Draw(64, 32, "Q9", 0x10);
    EXPECT_TRUE(SamePixels(Expected(cells, false), Pixels(3), 640));
    EXPECT_EQ(Pixel(3, 64, 32), 0);
}

// A null pointer gives no copy at all.
TEST_F(TileText, NullTextDrawsNothing) { EXPECT_TRUE(Draw(0, 0, nullptr).empty()); }

using SmallTileText = QzTest;

TEST_F(SmallTileText, NoTileSheetOnA320x240Display) {
    // A 240-row surface 2 has no rows 464..479, so no text draws, centred or not, and surface 3
    // stays all 0x55.
    Open(320, 240, 1, 6);
    FillSurface(2, 7);
    FillSurface(3, 0x55);
    screen.PutTileText(3, 0, 0, "0123456789ABCDEFGHIJ", 0x10);
    screen.PutTileText(3, -1, 100, "Z.", 0x10);
    EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0x55), Pixels(3), 320));
}
