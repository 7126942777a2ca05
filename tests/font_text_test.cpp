// Drawing through GDI on surfaces: font text with shadow and centring, real
// fonts (Japanese faces, bold, italic, escapement), circles and the colour
// probe.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/surface.h"
#include "support/fixture.h"

namespace {

// "もけぴよ", "ＭＳ ゴシック", "あ", "い" in code page 932.
const char* const kMokepiyo = "\x82\xe0\x82\xaf\x82\xd2\x82\xe6";
const char* const kMsGothic = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
const char* const kA = "\x82\xa0";
const char* const kI = "\x82\xa2";

class FontText : public QzTest {
protected:
    // Grey ramp in the display palette (and masterPalette), pure red at 250.
    void OpenDisplay(int fullScreen = 1) {
        Open(320, 240, fullScreen, 6);
        for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        masterPalette[250] = {255, 0, 0, 0};
        palette->SetEntries(0, 0, 256, masterPalette);
    }
    // The GDI calls of the log, as "name(args)", leaving out the DirectDraw ones
    // other than GetDC and ReleaseDC.
    static std::vector<std::string> GdiCalls() {
        std::vector<std::string> out;
        for (const auto& c : seam::Log()) {
            if (c.name.rfind("IDirectDrawSurface::", 0) == 0 && c.name != "IDirectDrawSurface::GetDC" &&
                c.name != "IDirectDrawSurface::ReleaseDC")
                continue;
            out.push_back(c.name.rfind("IDirectDrawSurface::", 0) == 0 ? c.name.substr(20) : c.ToString());
        }
        return out;
    }
    static std::vector<std::string> TextOuts() {
        std::vector<std::string> out;
        for (const auto& c : seam::Log())
            if (c.name == "TextOutA") out.push_back(c.args);
        return out;
    }
    // Plain text of one font on a cleared surface 2; the surface's pixels.
    std::vector<BYTE> Draw(const char* text, int height, int weight, int italic, const char* face, int charSet,
                           int escapement, int x = 40, int y = 60) {
        FillSurface(2, 0);
        screen.PutFontText(x, y, 0, 0, text, height, 0, weight, 0, RGB(255, 255, 255), italic, face, charSet, 2,
                           escapement);
        return Pixels(2);
    }
    static int Lit(const std::vector<BYTE>& p) {
        int n = 0;
        for (BYTE b : p) n += b != 0;
        return n;
    }
    SIZE Extent(const char* text, int height, int width, int weight, const char* face, int charSet) {
        HFONT font = CreateFontA(height, width, 0, 0, weight, 0, 0, 0, DWORD(charSet), 0, 0, 0, 0, face);
        EXPECT_NE(font, nullptr);
        HDC dc = nullptr;
        surfaces[2]->GetDC(&dc);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
        SelectObject(dc, old);
        surfaces[2]->ReleaseDC(dc);
        DeleteObject(font);
        return size;
    }
};

TEST_F(FontText, NineStepsInOrder) {
    OpenDisplay();
    seam::StartLog();
    screen.PutFontText(10, 20, 0, 0, "Hello", -16, 0, 400, 2, RGB(255, 0, 0), 0, "DejaVu Sans", 0, 2, 0);
    const auto calls = GdiCalls();
    ASSERT_EQ(calls.size(), 14u);
    EXPECT_EQ(calls[0], "CreateFontA(-16, 0, 0, 0, 400, 0, 0, \"DejaVu Sans\")");
    EXPECT_EQ(calls[1], "GetDC");
    EXPECT_EQ(calls[2], "SetBkMode(1)");
    EXPECT_EQ(calls[3].substr(0, 13), "SelectObject(");
    EXPECT_EQ(calls[4], "GetTextExtentPoint32A(\"Hello\", 5)");
    EXPECT_EQ(calls[5], "SetTextColor(0x010101)");
    EXPECT_EQ(calls[6], "TextOutA(12, 22, \"Hello\", 5)");
    EXPECT_EQ(calls[7], "SetTextColor(0x000000)");  // the DC's own colour back
    EXPECT_EQ(calls[8], "SetTextColor(0x0000ff)");
    EXPECT_EQ(calls[9], "TextOutA(10, 20, \"Hello\", 5)");
    EXPECT_EQ(calls[10], "SetTextColor(0x000000)");
    EXPECT_EQ(calls[11].substr(0, 13), "SelectObject(");
    EXPECT_EQ(calls[12], "ReleaseDC");
    EXPECT_EQ(calls[13].substr(0, 13), "DeleteObject(");
    EXPECT_EQ(calls[13].substr(13), calls[3].substr(13));  // the font selected in step 3 goes
    // The extent is stored though nothing was centred.
    SIZE extent = Extent("Hello", -16, 0, 400, "DejaVu Sans", 0);
    EXPECT_EQ(screen.textWidth, extent.cx);
    EXPECT_EQ(screen.textHeight, extent.cy);
    EXPECT_GT(extent.cx, 0);
}

TEST_F(FontText, ShadowPassesAndOffsets) {
    struct Case {
        int fullScreen, id, shadow;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 2, 0, {"10, 20, \"A\", 1"}},
        {1, 2, 2, {"12, 22, \"A\", 1", "10, 20, \"A\", 1"}},
        {1, 2, -3, {"7, 17, \"A\", 1", "10, 20, \"A\", 1"}},
        {1, 0, 2, {"12, 22, \"A\", 1", "10, 20, \"A\", 1"}},    // full screen: no offset on 0
        {0, 0, 2, {"115, 93, \"A\", 1", "113, 91, \"A\", 1"}},  // windowed: offset (103, 71) on 0
        {0, 2, 2, {"12, 22, \"A\", 1", "10, 20, \"A\", 1"}},
    };
    for (const auto& c : cases) {
        Host().windowRect = {100, 50, 100 + 326, 50 + 264};
        OpenDisplay(c.fullScreen);
        seam::StartLog();
        screen.PutFontText(10, 20, 0, 0, "A", 16, 0, 400, c.shadow, RGB(255, 0, 0), 0, "DejaVu Sans", 0, c.id, 0);
        EXPECT_EQ(TextOuts(), c.expected) << c.fullScreen << " " << c.id << " " << c.shadow;
        seam::StopLog();
        seam::ClearLog();
        screen.Destroy();
    }
}

TEST_F(FontText, ShadowIsTheTextInRgb111MovedByShadow) {
    OpenDisplay();
    FillSurface(2, 100);
    screen.PutFontText(50, 50, 0, 0, "Shadow", -24, 0, 700, 0, RGB(255, 0, 0), 0, "DejaVu Sans", 0, 2, 0);
    const auto plain = Pixels(2);
    FillSurface(2, 100);
    screen.PutFontText(50, 50, 0, 0, "Shadow", -24, 0, 700, 2, RGB(255, 0, 0), 0, "DejaVu Sans", 0, 2, 0);
    const auto shadowed = Pixels(2);
    int shadowPixels = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool text = plain[y * 320 + x] == 250;
            const bool under = x >= 2 && y >= 2 && plain[(y - 2) * 320 + x - 2] == 250;
            const BYTE expected = text ? 250 : under ? 1 : 100;  // RGB(1, 1, 1) is grey 1
            ASSERT_EQ(shadowed[y * 320 + x], expected) << x << ", " << y;
            shadowPixels += !text && under;
        }
    EXPECT_GT(shadowPixels, 20);
}

TEST_F(FontText, CentringTruncates) {
    OpenDisplay();
    // One character of a fixed-pitch face 101 pixels wide, in a 16-pixel cell.
    seam::StartLog();
    screen.PutFontText(-1, -1, 160, 120, "M", 16, 101, 400, 0, RGB(255, 0, 0), 0, "DejaVu Sans Mono", 0, 2, 0);
    ASSERT_EQ(screen.textWidth, 101);
    ASSERT_EQ(screen.textHeight, 16);
    EXPECT_EQ(TextOuts(), std::vector<std::string>{"110, 112, \"M\", 1"});
    // Only -1 centres.
    seam::ClearLog();
    screen.PutFontText(-2, 0, 160, 120, "M", 16, 101, 400, 0, RGB(255, 0, 0), 0, "DejaVu Sans Mono", 0, 2, 0);
    EXPECT_EQ(TextOuts(), std::vector<std::string>{"-2, 0, \"M\", 1"});
}

TEST_F(FontText, FontFailureEndsTheProgram) {
    OpenDisplay();
    seam::Refuse("CreateFontA", DDERR_GENERIC);
    EXPECT_EXIT(screen.PutFontText(0, 0, 0, 0, "x", 16, 0, 400, 0, 0, 0, "DejaVu Sans", 0, 2, 0),
                ::testing::ExitedWithCode(1), ": font\n");
}

TEST_F(FontText, LostSurfaceDrawsNothingAndFreesTheFont) {
    OpenDisplay();
    FillSurface(2, 9);
    surfaces[2]->MarkLost();
    screen.PutFontText(0, 0, 0, 0, "lost", 16, 0, 400, 2, RGB(255, 0, 0), 0, "DejaVu Sans", 0, 2, 0);
    screen.DrawCircle(2, 10, 10, 5, 250);
    surfaces[2]->Restore();
    EXPECT_EQ(screen.textWidth, 0);
    EXPECT_EQ(Lit(Pixels(2)), 320 * 240);  // still all 9
    EXPECT_EQ(Pixel(2, 10, 10), 9);
}

TEST_F(FontText, JapaneseTextInAJapaneseFace) {
    OpenDisplay();
    // The face is not on this machine: a Japanese Gothic face stands in.
    const SIZE japanese = Extent(kMokepiyo, 16, 0, 400, kMsGothic, 128);
    const SIZE ascii = Extent("abcd", 16, 0, 400, kMsGothic, 128);
    EXPECT_GT(japanese.cx, ascii.cx);  // four full-width characters
    const auto a = Draw(kA, -24, 400, 0, kMsGothic, 128, 0);
    const auto i = Draw(kI, -24, 400, 0, kMsGothic, 128, 0);
    const auto missing = Draw("\x82", -24, 400, 0, kMsGothic, 128, 0);  // a lone lead byte
    EXPECT_GT(Lit(a), 20);
    EXPECT_GT(Lit(i), 20);
    EXPECT_NE(a, i);
    EXPECT_NE(a, missing);
    // The default character set decodes as code page 932 too; ANSI does not.
    EXPECT_EQ(Extent(kA, 16, 0, 400, kMsGothic, 1).cx, Extent(kA, 16, 0, 400, kMsGothic, 128).cx);
    EXPECT_NE(Extent(kA, 16, 0, 400, "DejaVu Sans", 0).cx, Extent(kA, 16, 0, 400, "DejaVu Sans", 128).cx);
}

TEST_F(FontText, EveryFontArgumentIsHonoured) {
    OpenDisplay();
    const auto plain = Draw("Wig", -24, 400, 0, "DejaVu Sans", 0, 0);
    EXPECT_GT(Lit(plain), 50);
    EXPECT_NE(Draw("Wig", -24, 700, 0, "DejaVu Sans", 0, 0), plain);
    EXPECT_NE(Draw("Wig", -24, 400, 1, "DejaVu Sans", 0, 0), plain);
    EXPECT_NE(Draw("Wig", -24, 400, 0, "DejaVu Serif", 0, 0), plain);
    // Synthesised bold and italic where the face has neither.
    const auto gothic = Draw(kA, -24, 400, 0, kMsGothic, 128, 0);
    EXPECT_NE(Draw(kA, -24, 700, 0, kMsGothic, 128, 0), gothic);
    EXPECT_NE(Draw(kA, -24, 400, 1, kMsGothic, 128, 0), gothic);
    EXPECT_GT(Extent(kA, -24, 0, 700, kMsGothic, 128).cx, Extent(kA, -24, 0, 400, kMsGothic, 128).cx);
    // Escapement 900 runs the text upwards from the start point.
    const auto up = Draw("Wig", -24, 400, 0, "DejaVu Sans", 0, 900, 100, 150);
    int minX = 320, maxX = -1, minY = 240, maxY = -1;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (up[y * 320 + x]) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_GT(maxY - minY, maxX - minX);
    EXPECT_LE(maxY, 150);
    EXPECT_GE(minX, 100);
    // Heights: positive is the cell, negative the character, 0 the default cell.
    EXPECT_EQ(Extent("x", 30, 0, 400, "DejaVu Sans", 0).cy, 30);
    EXPECT_EQ(Extent("x", 0, 0, 400, "DejaVu Sans", 0).cy, 16);
    EXPECT_GT(Extent("x", -30, 0, 400, "DejaVu Sans", 0).cy, 30);
    EXPECT_LE(Extent("x", -100000, 0, 400, "DejaVu Sans", 0).cy, 1500);  // capped
    // Width: the average character width.
    EXPECT_GT(Extent("xxxx", 16, 30, 400, "DejaVu Sans", 0).cx, 2 * Extent("xxxx", 16, 0, 400, "DejaVu Sans", 0).cx);
}

TEST_F(FontText, CircleColourComesFromMasterPalette) {
    OpenDisplay();
    masterPalette[5] = {0x10, 0x20, 0x30, 0x77};
    workPalette[5] = {0xFF, 0xFF, 0xFF, 0};  // a fade in progress changes nothing
    PALETTEENTRY shown[256];
    for (int i = 0; i < 256; ++i) shown[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    shown[5] = {0x10, 0x20, 0x30, 0};
    palette->SetEntries(0, 0, 256, shown);
    FillSurface(2, 200);
    seam::StartLog();
    screen.DrawCircle(2, 100, 80, 10, 5);
    const auto calls = GdiCalls();
    const std::vector<std::string> names = {"GetDC", "CreateSolidBrush(0x302010)", "CreatePen(0, 1, 0x302010)"};
    ASSERT_GE(calls.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), names);
    EXPECT_EQ(calls[5], "Ellipse(90, 70, 110, 90)");
    EXPECT_EQ(calls[10], "ReleaseDC");
    EXPECT_EQ(Pixel(2, 100, 80), 5);
    EXPECT_EQ(Pixel(2, 90, 80), 5);
    EXPECT_EQ(Pixel(2, 109, 80), 5);
    EXPECT_EQ(Pixel(2, 110, 80), 200);
    EXPECT_EQ(Pixel(2, 100, 70), 5);
    EXPECT_EQ(Pixel(2, 91, 71), 200);  // outside the rounded corner
    // A negative radius is 0: the box is a point and nothing is drawn.
    FillSurface(2, 200);
    seam::ClearLog();
    screen.DrawCircle(2, 50, 60, -5, 5);
    EXPECT_EQ(GdiCalls()[5], "Ellipse(50, 60, 50, 60)");
    EXPECT_EQ(Lit(Pixels(2)), 320 * 240);
    EXPECT_EQ(Pixel(2, 50, 60), 200);
}

TEST_F(FontText, ColorToIndexLeavesSurfaceOneAsItWas) {
    OpenDisplay();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) SetPixel(1, x, y, BYTE(x ^ y));
    SetPixel(1, 0, 0, 77);
    const auto before = Pixels(1);
    EXPECT_EQ(screen.ColorToIndex(RGB(255, 0, 0)), 250);
    EXPECT_EQ(screen.ColorToIndex(RGB(12, 13, 11)), 12);
    EXPECT_TRUE(SamePixels(before, Pixels(1), 320));
    // No DC: the pixel as it is.
    seam::Refuse("IDirectDrawSurface::GetDC", DDERR_SURFACELOST, 1);
    EXPECT_EQ(screen.ColorToIndex(RGB(255, 0, 0)), 77);
    // No pixel address: no probe, nothing read or written, 0.
    seam::Refuse("IDirectDrawSurface::Lock", DDERR_SURFACELOST, 1);
    seam::StartLog();
    EXPECT_EQ(screen.ColorToIndex(RGB(255, 0, 0)), 0);
    for (const auto& name : seam::LogNames()) EXPECT_NE(name, "SetPixel");
    EXPECT_TRUE(SamePixels(before, Pixels(1), 320));
}

}  // namespace

namespace {

// The picture in docs/: Japanese text centred with a shadow, drawn through the
// stand-in and shown on the null host. With QZ_SCREENSHOT set to a file name,
// the shown frame is written there as a PPM image (docs/README.md says how it
// becomes the PNG).
TEST_F(FontText, ScreenshotScene) {
    Open(320, 240, 1, 6);
    for (int i = 0; i < 128; ++i) masterPalette[i] = {BYTE(i * 2), BYTE(i * 2), BYTE(i * 2), 0};
    for (int i = 0; i < 64; ++i) masterPalette[128 + i] = {BYTE(i / 2), BYTE(i), BYTE(64 + i * 2), 0};
    masterPalette[250] = {255, 230, 80, 0};
    masterPalette[251] = {240, 60, 60, 0};
    masterPalette[252] = {255, 255, 255, 0};
    masterPalette[253] = {120, 230, 255, 0};
    palette->SetEntries(0, 0, 256, masterPalette);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) SetPixel(1, x, y, BYTE(128 + (y * 63) / 239));
    // "もけぴよ" in "ＭＳ ゴシック", centred on (160, 70), shadow 3.
    screen.PutFontText(-1, -1, 160, 70, kMokepiyo, -48, 0, 700, 3, RGB(255, 230, 80), 0, kMsGothic, 128, 1, 0);
    const int titleWidth = screen.textWidth;
    // "ＧＤＩ の文字" in "ＭＳ 明朝", centred on (160, 130), shadow 2.
    screen.PutFontText(-1, -1, 160, 130, "\x82\x66\x82\x63\x82\x68 \x82\xcc\x95\xb6\x8e\x9a", -28, 0, 400, 2,
                       RGB(255, 255, 255), 0, "\x82\x6c\x82\x72 \x96\xbe\x92\xa9", 128, 1, 0);
    screen.PutFontText(-1, 166, 160, 0, "Italic and bold", -16, 0, 700, 1, RGB(120, 230, 255), 1, "DejaVu Sans", 0, 1,
                       0);
    screen.PutFontText(170, 218, 0, 0, "turned 30\x81\x8b", -16, 0, 400, 1, RGB(240, 60, 60), 0, kMsGothic, 128, 1,
                       300);
    screen.DrawCircle(1, 60, 205, 14, 251);
    screen.PutText(1, 0, 0, "FPS 60");
    screen.Present();

    ASSERT_EQ(Host().lastWidth, 320);
    ASSERT_EQ(Host().lastHeight, 240);
    EXPECT_GT(titleWidth, 150);
    int title = 0, shadow = 0;
    for (BYTE p : Host().lastPixels) {
        title += p == 250;
        shadow += p == 0 || p == 1;  // RGB(1, 1, 1) is index 0 or 1 of the ramp
    }
    EXPECT_GT(title, 300);
    EXPECT_GT(shadow, 100);
    if (const char* out = std::getenv("QZ_SCREENSHOT")) {
        std::FILE* f = std::fopen(out, "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n320 240\n255\n");
        for (BYTE p : Host().lastPixels) {
            const PALETTEENTRY& e = Host().lastPalette[p];
            std::fputc(e.peRed, f), std::fputc(e.peGreen, f), std::fputc(e.peBlue, f);
        }
        std::fclose(f);
    }
}

}  // namespace
