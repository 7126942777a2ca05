// Text decoding (code page 932, 1252 and the other character sets) and text
// drawing with arbitrary bytes and font arguments: CreateFontA, the extent and
// TextOutA on a guarded canvas, and Screen::PutFontText on a real surface.
//
// Input: the text first, then (read from the end) the font and the position.
// Face names, weights and character sets come from short lists: the font
// mapper keeps one choice per distinct (face, weight, italic, character set),
// as a font mapper does, so unbounded variety there would only measure the
// machine's fontconfig. Heights, widths, escapements, positions, colours and
// the text are free.
#include "fuzz_support.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/cp932.h"

namespace {

// Well-formed UTF-8 (what the message boxes and window titles receive).
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void Setup() {
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
    fuzz::OpenDisplay(320, 240, 0, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    FuzzedDataProvider in(data, size);
    static const char* const faces[] = {
        "",
        "DejaVu Sans",
        "DejaVu Sans Mono",
        "IPAGothic",
        "Arial",
        "Times New Roman",
        "Courier New",
        "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e",  // ＭＳ ゴシック, code page 932
        "MS Mincho",
        "Symbol",
        "no such face at all, thirty-one bytes and more than that",
    };
    static const int weights[] = {-1, 0, 1, 100, 400, 599, 600, 700, 900, 1000, 1001};
    static const DWORD charSets[] = {0, 1, 2, 77, 128, 129, 134, 136, 161, 177, 178, 204, 222, 238, 255, 99};
    const char* face = faces[in.ConsumeIntegralInRange<size_t>(0, std::size(faces) - 1)];
    const int weight = weights[in.ConsumeIntegralInRange<size_t>(0, std::size(weights) - 1)];
    const DWORD charSet = charSets[in.ConsumeIntegralInRange<size_t>(0, std::size(charSets) - 1)];
    const DWORD italic = in.ConsumeBool();
    const int height = fuzz::Coordinate(in, 120), width = fuzz::Coordinate(in, 80);
    const int escapement = in.ConsumeBool() ? fuzz::Coordinate(in, 3600) : 0;
    const int x = fuzz::Coordinate(in, 200), y = fuzz::Coordinate(in, 200);
    const int shadow = in.ConsumeIntegralInRange(-3, 3);
    const COLORREF colour = in.ConsumeIntegral<std::uint32_t>();
    const bool opaque = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();
    const int length = int(text.size());

    // Decoding: never fails, never yields more characters than bytes, always
    // gives well-formed UTF-8.
    const std::u32string points = cp932::ToUtf32(text.data(), length);
    FUZZ_CHECK(points.size() <= text.size());
    FUZZ_CHECK(ValidUtf8(cp932::ToUtf8(text.data(), length)));

    const int liveBefore = gdi::LiveObjects();
    HFONT font = CreateFontA(height, width, escapement, 0, weight, italic, 0, 0, charSet, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    FUZZ_CHECK(font || weight < 0 || weight > 1000);
    if (!font) return 0;

    fuzz::Guarded canvas(131, 47);
    HDC dc = gdi::CreateSurfaceDC(canvas.Bits(), canvas.Pitch(), canvas.Width(), canvas.Height(), palette->Entries());
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    SetTextColor(dc, colour);
    SetBkColor(dc, ~colour);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{-1, -1};
    FUZZ_CHECK(GetTextExtentPoint32A(dc, text.data(), length, &extent));
    FUZZ_CHECK(extent.cx >= 0 && extent.cy >= 0);
    TextOutA(dc, x, y, text.data(), length);
    TextOutA(dc, -extent.cx / 2, 10, text.data(), length);
    SelectObject(dc, old);
    gdi::DeleteSurfaceDC(dc);
    DeleteObject(font);
    FUZZ_CHECK(canvas.BandIntact());

    // The framework's call with the same arguments: the font is known to exist.
    // The text stops at its first NUL there, as a C string does.
    screen.PutFontText(x, y, 160, 120, text.c_str(), height, width, weight, shadow, colour, int(italic), face,
                       int(charSet), 2, escapement);
    screen.PutText(1, x, y, text.c_str());
    FUZZ_CHECK(gdi::LiveObjects() == liveBefore);
    return 0;
}
