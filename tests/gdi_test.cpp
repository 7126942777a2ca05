// The stand-in's GDI: default DCs, colour matching, ellipses, pixels, object
// lifetime and clipping at any coordinates.
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "platform/gdi/nearest.h"
#include "platform/gdi/surface.h"
#include "support/fixture.h"

namespace {

// A grey ramp (index i = grey i), with a few pure colours on top.
void RampPalette(PALETTEENTRY* entries) {
    for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
}

// An 8-bit canvas with a guard band around it: drawing must land inside and
// never touch the band.
struct Guarded {
    static constexpr int kGuard = 8;
    static constexpr BYTE kBand = 0xEE;
    int width, height, pitch;
    std::vector<BYTE> memory;
    PALETTEENTRY palette[256];
    HDC dc = nullptr;

    Guarded(int w, int h) : width(w), height(h), pitch(w + 2 * kGuard) {
        memory.assign(size_t(pitch) * size_t(h + 2 * kGuard), kBand);
        for (int y = 0; y < h; ++y) std::memset(Bits() + y * pitch, 0, size_t(w));
        RampPalette(palette);
        dc = gdi::CreateSurfaceDC(Bits(), pitch, w, h, palette);
    }
    ~Guarded() { gdi::DeleteSurfaceDC(dc); }
    BYTE* Bits() { return memory.data() + kGuard * pitch + kGuard; }
    BYTE At(int x, int y) { return Bits()[y * pitch + x]; }
    bool BandIntact() const {
        for (int y = 0; y < height + 2 * kGuard; ++y)
            for (int x = 0; x < pitch; ++x) {
                const bool inside = y >= kGuard && y < kGuard + height && x >= kGuard && x < kGuard + width;
                if (!inside && memory[size_t(y) * pitch + x] != kBand) return false;
            }
        return true;
    }
    std::string Picture() {  // one character per pixel: '.' for 0, else 'a' + index - 1
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) s += At(x, y) ? char('a' + At(x, y) - 1) : '.';
            s += '\n';
        }
        return s;
    }
};

class Gdi : public QzTest {
protected:
    void OpenWithRamp() {
        Open(320, 240, 1, 6);
        PALETTEENTRY entries[256];
        RampPalette(entries);
        palette->SetEntries(0, 0, 256, entries);
    }
};

TEST_F(Gdi, PutTextDrawsBlackGlyphsOnAWhiteCell) {
    OpenWithRamp();
    FillSurface(2, 100);
    HDC dc = nullptr;
    ASSERT_EQ(surfaces[2]->GetDC(&dc), DD_OK);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "FPS 60", 6, &extent));
    surfaces[2]->ReleaseDC(dc);
    EXPECT_EQ(extent.cy, 16);  // the default cell
    EXPECT_GT(extent.cx, 6 * 4);

    screen.PutText(2, 10, 20, "FPS 60");
    int black = 0, white = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const BYTE p = Pixel(2, x, y);
            const bool inBox = x >= 10 && x < 10 + extent.cx && y >= 20 && y < 20 + extent.cy;
            if (!inBox) {
                ASSERT_EQ(p, 100) << x << ", " << y;
            } else {
                ASSERT_TRUE(p == 0 || p == 255) << x << ", " << y << ": " << int(p);
                (p == 0 ? black : white)++;
            }
        }
    EXPECT_GT(black, 30);
    EXPECT_GT(white, black);
}

TEST_F(Gdi, NearestIndexTiesGoToTheLowestIndex) {
    PALETTEENTRY p[256];
    for (auto& e : p) e = {200, 200, 200, 0};
    p[3] = {10, 0, 0, 0};
    p[7] = {0, 10, 0, 0};  // as far from black as index 3
    p[9] = {250, 0, 0, 0};
    struct Case {
        COLORREF colour;
        BYTE index;
    } cases[] = {
        {RGB(0, 0, 0), 3}, {RGB(0, 20, 0), 7}, {RGB(255, 0, 0), 9}, {RGB(200, 200, 200), 0}, {RGB(255, 255, 255), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gdi::NearestIndex(p, c.colour), c.index) << std::hex << c.colour;
    EXPECT_EQ(gdi::NearestIndex(nullptr, RGB(255, 255, 255)), 0);
}

// The table behind BitBlt's true-colour mapping gives the plain search's index
// for every colour: random palettes (some with many repeats and ties, some
// packed into a corner of the colour space, some a grey ramp) against random
// colours, the palette's own colours and colours halfway between two entries.
TEST_F(Gdi, FastNearestMatchesThePlainSearch) {
    std::mt19937 random(14);
    auto byte = [&] { return BYTE(random() & 0xFF); };
    gdi::NearestTable table;
    for (int round = 0; round < 24; ++round) {
        PALETTEENTRY p[256];
        for (int i = 0; i < 256; ++i) {
            switch (round % 4) {
                case 0: p[i] = {byte(), byte(), byte(), 0}; break;
                case 1:
                    p[i] = {BYTE(byte() % 4 * 85), BYTE(byte() % 4 * 85), BYTE(byte() % 2 * 255), 0};
                    break;                                                                                 // repeats
                case 2: p[i] = {BYTE(byte() % 24), BYTE(byte() % 24), BYTE(200 + byte() % 56), 0}; break;  // one corner
                default: p[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
            }
            p[i].peFlags = byte();  // flags take no part
        }
        table.Use(p);
        std::vector<COLORREF> colours;
        for (int k = 0; k < 20000; ++k) colours.push_back(RGB(byte(), byte(), byte()));
        for (int k = 0; k < 256; ++k) {
            const PALETTEENTRY a = p[k], b = p[random() % 256];
            colours.push_back(RGB(a.peRed, a.peGreen, a.peBlue));
            colours.push_back(
                RGB(BYTE((a.peRed + b.peRed) / 2), BYTE((a.peGreen + b.peGreen) / 2), BYTE((a.peBlue + b.peBlue) / 2)));
        }
        for (COLORREF c : colours)
            ASSERT_EQ(table.Find(c), gdi::NearestIndex(p, c)) << "round " << round << " colour " << std::hex << c;
    }
    // A palette changed in place is noticed; none maps everything to 0.
    PALETTEENTRY p[256];
    for (auto& e : p) e = {0, 0, 0, 0};
    p[5] = {255, 255, 255, 0};
    EXPECT_EQ(gdi::NearestFor(p).Find(RGB(250, 250, 250)), 5);
    p[5] = {0, 0, 0, 0};
    p[6] = {255, 255, 255, 0};
    EXPECT_EQ(gdi::NearestFor(p).Find(RGB(250, 250, 250)), 6);
    EXPECT_EQ(gdi::NearestFor(nullptr).Find(RGB(250, 250, 250)), 0);
}

TEST_F(Gdi, TextAndBackgroundColoursMapThroughThePalette) {
    Guarded g(64, 24);
    g.palette[40] = {255, 0, 0, 0};
    g.palette[41] = {0, 0, 250, 0};
    SetTextColor(g.dc, RGB(250, 10, 0));
    SetBkColor(g.dc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(g.dc, 0, 0, "Hi", 2));
    SIZE extent{};
    GetTextExtentPoint32A(g.dc, "Hi", 2, &extent);
    int red = 0, blue = 0;
    for (int y = 0; y < extent.cy; ++y)
        for (int x = 0; x < extent.cx; ++x) (g.At(x, y) == 40 ? red : blue) += g.At(x, y) == 40 || g.At(x, y) == 41;
    EXPECT_GT(red, 0);
    EXPECT_EQ(red + blue, extent.cx * extent.cy);
    // Transparent: only glyph pixels change.
    Guarded t(64, 24);
    SetBkMode(t.dc, TRANSPARENT);
    SetTextColor(t.dc, RGB(255, 255, 255));
    TextOutA(t.dc, 0, 0, "Hi", 2);
    int lit = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_TRUE(t.At(x, y) == 0 || t.At(x, y) == 255);
            lit += t.At(x, y) == 255;
        }
    EXPECT_EQ(lit, red);
}

TEST_F(Gdi, EllipseFillsWithTheBrushAndOutlinesWithThePen) {
    Guarded g(8, 7);
    g.palette[1] = {255, 0, 0, 0};  // 'a'
    g.palette[2] = {0, 255, 0, 0};  // 'b'
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ oldBrush = SelectObject(g.dc, brush);
    HGDIOBJ oldPen = SelectObject(g.dc, pen);
    ASSERT_TRUE(Ellipse(g.dc, 1, 1, 6, 6));
    EXPECT_EQ(g.Picture(),
              "........\n"
              "..bbb...\n"
              ".baaab..\n"
              ".baaab..\n"
              ".baaab..\n"
              "..bbb...\n"
              "........\n");
    // An empty box draws nothing; a reversed one is put right.
    Guarded h(8, 7);
    h.palette[1] = {255, 0, 0, 0};
    SelectObject(h.dc, brush);
    SelectObject(h.dc, GetStockObject(NULL_PEN));
    const std::string blank = h.Picture();
    EXPECT_TRUE(Ellipse(h.dc, 3, 3, 3, 3));
    EXPECT_TRUE(Ellipse(h.dc, 3, 3, 4, 3));
    EXPECT_EQ(h.Picture(), blank);
    Ellipse(h.dc, 6, 6, 1, 1);
    EXPECT_EQ(h.Picture(),
              "........\n"
              "..aaa...\n"
              ".aaaaa..\n"
              ".aaaaa..\n"
              ".aaaaa..\n"
              "..aaa...\n"
              "........\n");
    SelectObject(h.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(h.dc, GetStockObject(BLACK_PEN));
    SelectObject(g.dc, oldBrush);
    SelectObject(g.dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST_F(Gdi, SetPixelWritesTheNearestIndexAndReportsItsColour) {
    Guarded g(4, 4);
    g.palette[200] = {255, 0, 0, 0};
    EXPECT_EQ(::SetPixel(g.dc, 1, 2, RGB(250, 5, 5)), RGB(255, 0, 0));
    EXPECT_EQ(g.At(1, 2), 200);
    EXPECT_EQ(GetPixel(g.dc, 1, 2), RGB(255, 0, 0));
    EXPECT_EQ(::SetPixel(g.dc, 4, 0, 0), CLR_INVALID);
    EXPECT_EQ(::SetPixel(g.dc, -1, 0, 0), CLR_INVALID);
}

// Text, ellipses and pixels at any coordinates and sizes stay on the canvas.
TEST_F(Gdi, DrawingClipsToTheCanvasWhateverTheCoordinates) {
    Guarded g(40, 30);
    HFONT big = CreateFontA(INT_MIN, INT_MAX, 450, 0, 1000, 1, 0, 0, 128, 0, 0, 0, 0, "");
    ASSERT_NE(big, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HPEN wide = CreatePen(PS_SOLID, INT_MAX, RGB(128, 128, 128));
    HGDIOBJ oldBrush = SelectObject(g.dc, brush);
    HGDIOBJ oldPen = SelectObject(g.dc, wide);
    const int coords[] = {INT_MIN, INT_MIN / 2, -1000, -7, 0, 5, 39, 40, 1000, INT_MAX / 2, INT_MAX};
    const char* text = "Wg\x82\xa0\x82";  // ends on a lone lead byte
    for (int x : coords)
        for (int y : coords) {
            TextOutA(g.dc, x, y, text, 5);
            Ellipse(g.dc, x, y, -(x / 2), -(y / 3));
            Ellipse(g.dc, x, y, int(std::min<long long>(x + 20LL, INT_MAX)),
                    int(std::min<long long>(y + 20LL, INT_MAX)));
            ::SetPixel(g.dc, x, y, RGB(9, 9, 9));
        }
    HGDIOBJ oldFont = SelectObject(g.dc, big);
    for (int x : coords)
        for (int y : coords) TextOutA(g.dc, x, y, text, 5);
    ASSERT_TRUE(g.BandIntact());
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) drawn += g.At(x, y) != 0;
    EXPECT_GT(drawn, 0);
    SelectObject(g.dc, oldFont);
    SelectObject(g.dc, oldBrush);
    SelectObject(g.dc, oldPen);
    DeleteObject(big);
    DeleteObject(brush);
    DeleteObject(wide);
}

TEST_F(Gdi, ObjectLifetime) {
    Guarded g(4, 4);
    const int live = gdi::LiveObjects();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(gdi::LiveObjects(), live + 1);
    // Deleting a selected object is deferred until the DC lets it go.
    HGDIOBJ old = SelectObject(g.dc, brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(gdi::LiveObjects(), live + 1);
    EXPECT_TRUE(Ellipse(g.dc, 0, 0, 4, 4));  // still drawable
    EXPECT_EQ(SelectObject(g.dc, old), brush);
    EXPECT_EQ(gdi::LiveObjects(), live);
    // A freed handle is refused, not used.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(g.dc, brush), nullptr);
    // Stock objects are never freed.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(SelectObject(g.dc, GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_EQ(GetStockObject(9), nullptr);
    // A memory DC counts until deleted; surface DCs are not deleted by DeleteDC.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(gdi::LiveObjects(), live + 1);
    EXPECT_FALSE(DeleteDC(g.dc));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    EXPECT_EQ(gdi::LiveObjects(), live);
    // Deleting a DC lets go of what it holds.
    HDC other = CreateCompatibleDC(g.dc);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    SelectObject(other, pen);
    DeleteObject(pen);
    DeleteDC(other);
    EXPECT_EQ(gdi::LiveObjects(), live);
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr);  // styles other than solid and null are refused
}

TEST_F(Gdi, SurfaceDCsComeAndGoWithGetDCAndReleaseDC) {
    OpenWithRamp();
    const int live = gdi::LiveObjects();
    HDC dc = nullptr;
    ASSERT_EQ(surfaces[3]->GetDC(&dc), DD_OK);
    EXPECT_EQ(gdi::LiveObjects(), live + 1);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    surfaces[3]->ReleaseDC(dc);
    EXPECT_EQ(gdi::LiveObjects(), live);
    // A fresh DC has the defaults again.
    ASSERT_EQ(surfaces[3]->GetDC(&dc), DD_OK);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    surfaces[3]->ReleaseDC(dc);
    // A lost surface has no DC; PutText draws nothing.
    FillSurface(3, 7);
    surfaces[3]->MarkLost();
    screen.PutText(3, 0, 0, "lost");
    surfaces[3]->Restore();
    EXPECT_EQ(Pixel(3, 0, 0), 7);
}

// The Windows core faces by name come from their metric-compatible stand-ins
// (fonts-liberation2): the same advance widths, so a layout measured in them
// holds. Bold and italic too; "Arial" is not DejaVu Sans.
TEST_F(Gdi, CoreFaceNamesGetTheirMetricCompatibleFaces) {
    const char kText[] = "The quick brown fox, 0123456789 WMil.";
    auto draw = [&](const char* face, int weight, DWORD italic, SIZE* extent) {
        Guarded g(400, 40);
        HFONT font = CreateFontA(-18, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        EXPECT_NE(font, nullptr) << face;
        HGDIOBJ old = SelectObject(g.dc, font);
        GetTextExtentPoint32A(g.dc, kText, int(sizeof kText - 1), extent);
        TextOutA(g.dc, 0, 0, kText, int(sizeof kText - 1));
        SelectObject(g.dc, old);
        DeleteObject(font);
        return g.Picture();
    };
    const struct {
        const char *face, *standIn;
    } faces[] = {{"Arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},
                 {"arial", "Liberation Sans"}};
    for (const auto& f : faces)
        for (int weight : {FW_NORMAL, FW_BOLD})
            for (DWORD italic : {0u, 1u}) {
                SIZE asked{}, standIn{};
                const std::string picture = draw(f.face, weight, italic, &asked);
                EXPECT_EQ(picture, draw(f.standIn, weight, italic, &standIn))
                    << f.face << " " << weight << " " << italic;
                EXPECT_EQ(asked.cx, standIn.cx) << f.face << " " << weight << " " << italic;
                EXPECT_EQ(asked.cy, standIn.cy) << f.face << " " << weight << " " << italic;
            }
    SIZE arial{}, dejaVu{};
    draw("Arial", FW_NORMAL, 0, &arial);
    draw("DejaVu Sans", FW_NORMAL, 0, &dejaVu);
    EXPECT_LT(arial.cx, dejaVu.cx) << "Arial is narrower than DejaVu Sans";
}

}  // namespace
