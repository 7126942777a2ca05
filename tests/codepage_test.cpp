// The active code page: choosing it, UTF-8 decoding, and the calls that read
// text in it (text in a DEFAULT_CHARSET font and the default font, face names,
// window titles, message boxes).
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/cp932_table.h"
#include "support/fixture.h"

namespace {

// Code page 932's vendor characters: NEC's row 13 (①, Ⅰ, №, ㈱), the IBM
// extensions NEC selected (纊, 德, ⅰ) and IBM's own (ⅰ, 纊, 髙, 黑).
const char kVendor932[] = "\x87\x40\x87\x54\x87\x82\x87\x8a\xed\x40\xed\x9e\xee\xef\xfa\x40\xfa\x5c\xfb\xfc\xfc\x4b";

// "café 日本語" as UTF-8 and as code page 932 / Windows-1252 bytes.
const char kCafeUtf8[] = "caf\xc3\xa9";
const char kCafe1252[] = "caf\xe9";
const char kNihongoUtf8[] = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
const char kNihongo932[] = "\x93\xfa\x96\x7b\x8c\xea";

class CodePage : public QzTest {
protected:
    // A 200 x 40 canvas with a grey-ramp palette and a fresh DC on it.
    struct Canvas {
        std::vector<BYTE> bits = std::vector<BYTE>(200 * 40, 0);
        PALETTEENTRY palette[256];
        HDC dc;
        Canvas() {
            for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
            dc = gdi::CreateSurfaceDC(bits.data(), 200, 200, 40, palette);
        }
        ~Canvas() { gdi::DeleteSurfaceDC(dc); }
    };

    // The pixels of `text` drawn at (2, 2) in the face at -20 pixels with the
    // character set; the default font when face is null.
    static std::vector<BYTE> Draw(const char* text, DWORD charSet, const char* face = "DejaVu Sans") {
        Canvas c;
        HFONT font = face ? CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, 0, 0, 0, 0, face) : nullptr;
        HGDIOBJ old = font ? SelectObject(c.dc, font) : nullptr;
        TextOutA(c.dc, 2, 2, text, int(std::strlen(text)));
        if (font) {
            SelectObject(c.dc, old);
            DeleteObject(font);
        }
        return c.bits;
    }
    static LONG Width(const char* text, int length, DWORD charSet = DEFAULT_CHARSET, const char* face = "DejaVu Sans") {
        Canvas c;
        HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(c.dc, font);
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(c.dc, text, length, &size));
        SelectObject(c.dc, old);
        DeleteObject(font);
        return size.cx;
    }
    static LONG Width(const char* text) { return Width(text, int(std::strlen(text))); }

    void MakeWindow(const char* title) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "cp";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "cp", title, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
};

std::u32string Utf8(const std::string& bytes) {
    std::u32string out;
    codepage::DecodeUtf8(bytes.data(), bytes.size(), out, U'?');
    return out;
}

}  // namespace

TEST_F(CodePage, ChosenBeforeTheWindowOnlyAmongThreeCodePages) {
    EXPECT_EQ(GetACP(), 932u);
    for (UINT bad : {0u, 437u, 850u, 1200u, 65000u, 65002u, UINT_MAX}) {
        EXPECT_FALSE(SetActiveCodePage(bad)) << bad;
        EXPECT_EQ(GetACP(), 932u) << bad;
    }
    for (UINT good : {1252u, 65001u, 932u, 65001u}) {
        EXPECT_TRUE(SetActiveCodePage(good)) << good;
        EXPECT_EQ(GetACP(), good);
    }
    MakeWindow("w");
    EXPECT_FALSE(SetActiveCodePage(932));
    DestroyWindow(hwnd);
    EXPECT_FALSE(SetActiveCodePage(932)) << "the choice stays made once a window was created";
    EXPECT_EQ(GetACP(), 65001u);
}

TEST_F(CodePage, Utf8DecodesEachBadSequenceAsOneCharacter) {
    const struct {
        std::string bytes;
        std::u32string points;
    } cases[] = {
        {"caf\xc3\xa9", U"caf\u00e9"},
        {"\xe6\x97\xa5\xe6\x9c\xac", U"\u65e5\u672c"},
        {"\xf0\x9f\x98\x80!", U"\U0001F600!"},
        {"\xef\xbf\xbf", U"\uFFFF"},
        {"\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
        {"a\x80"
         "b",
         U"a?b"},                       // a lone continuation byte
        {"\xc0\x80", U"??"},            // overlong: C0 starts nothing
        {"\xe0\x80\x80", U"???"},       // overlong three-byte form
        {"\xed\xa0\x80", U"???"},       // a surrogate
        {"\xf4\x90\x80\x80", U"????"},  // past U+10FFFF
        {"\xf5\xff\xfe", U"???"},
        {"\xe3\x81"
         "A",
         U"?A"},                 // a cut sequence is one bad character
        {"\xf0\x9f\x98", U"?"},  // cut by the end of the text
        {"\xe3\x81\xe3\x81\x82", U"?\u3042"},
        {std::string("\0\xc3\xa9", 3), std::u32string(U"\0\u00e9", 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(c.bytes), c.points) << "bytes of length " << c.bytes.size();

    // The length is a hard end: a sequence completed by bytes after it is cut.
    auto cut = std::make_unique<char[]>(2);
    std::memcpy(cut.get(), "\xe3\x81", 2);
    std::u32string out;
    codepage::DecodeUtf8(cut.get(), 2, out, U'?');
    EXPECT_EQ(out, U"?");
}

TEST_F(CodePage, DefaultCharSetAndTheDefaultFontFollowTheActiveCodePage) {
    // Code page 932 (no choice made): UTF-8 bytes are not the text they mean.
    const auto cafe1252 = Draw(kCafe1252, ANSI_CHARSET);
    const auto nihongo932 = Draw(kNihongo932, SHIFTJIS_CHARSET);
    EXPECT_NE(Draw(kCafeUtf8, DEFAULT_CHARSET), cafe1252);
    EXPECT_NE(Draw(kNihongoUtf8, DEFAULT_CHARSET), nihongo932);
    EXPECT_EQ(Draw(kNihongo932, DEFAULT_CHARSET), nihongo932);
    const auto defaultFont1252 = [] {
        SetActiveCodePage(CP_1252);
        auto pixels = Draw(kCafe1252, 0, nullptr);
        return pixels;
    }();

    ASSERT_TRUE(SetActiveCodePage(CP_UTF8));
    EXPECT_EQ(Draw(kCafeUtf8, DEFAULT_CHARSET), cafe1252);
    EXPECT_EQ(Draw(kNihongoUtf8, DEFAULT_CHARSET), nihongo932);
    EXPECT_EQ(Draw(kCafeUtf8, 0, nullptr), defaultFont1252) << "the default font reads the active code page";
    // Character set 128 stays code page 932 and 0 stays Windows-1252.
    EXPECT_EQ(Draw(kNihongo932, SHIFTJIS_CHARSET), nihongo932);
    EXPECT_EQ(Draw(kCafe1252, ANSI_CHARSET), cafe1252);
    EXPECT_EQ(Width(kNihongoUtf8), Width(kNihongo932, 6, SHIFTJIS_CHARSET));
}

TEST_F(CodePage, BadUtf8MeasuresAsOneMissingGlyphPerSequence) {
    ASSERT_TRUE(SetActiveCodePage(CP_UTF8));
    const LONG missing = Width("\x80");
    ASSERT_GT(missing, 0);
    EXPECT_EQ(Width("a\xe3\x81"
                    "b"),
              Width("ab") + missing);
    EXPECT_EQ(Width("\xc0\x80"), 2 * missing);
    EXPECT_EQ(Width("\xed\xa0\x80"), 3 * missing);
    // Measured up to the length given, never past it.
    EXPECT_EQ(Width("\xe3\x81\x82", 2), missing);
}

TEST_F(CodePage, FaceNamesAreReadInTheActiveCodePage) {
    // "ＭＳ ゴシック": code page 932 bytes under 932, UTF-8 under UTF-8, the same face.
    const char kGothic932[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
    const char kGothicUtf8[] = "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
    const auto in932 = Draw(kNihongo932, SHIFTJIS_CHARSET, kGothic932);
    EXPECT_NE(Draw(kNihongo932, SHIFTJIS_CHARSET, "DejaVu Serif"), in932);
    ASSERT_TRUE(SetActiveCodePage(CP_UTF8));
    EXPECT_EQ(Draw(kNihongo932, SHIFTJIS_CHARSET, kGothicUtf8), in932);
}

TEST_F(CodePage, TitlesAndMessageBoxesReachTheHostAsUtf8) {
    ASSERT_TRUE(SetActiveCodePage(CP_UTF8));
    MakeWindow("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xe3\x81");
    EXPECT_EQ(Host().windowTitle, "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xef\xbf\xbd");
    MessageBoxA(hwnd, kNihongoUtf8, kCafeUtf8, MB_OK);
    ASSERT_EQ(Host().boxes.size(), 1u);
    EXPECT_EQ(Host().boxes[0], std::string(kCafeUtf8) + ": " + kNihongoUtf8);
}

TEST_F(CodePage, Windows1252AsTheActiveCodePage) {
    ASSERT_TRUE(SetActiveCodePage(CP_1252));
    MakeWindow("caf\xe9 \x80 \x81");
    EXPECT_EQ(Host().windowTitle, "caf\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd");  // 0x81 has no character
    EXPECT_EQ(Draw(kCafe1252, DEFAULT_CHARSET), Draw(kCafe1252, ANSI_CHARSET));
}

// The framework's own texts are code page 932 bytes; under another active code
// page they are read as written all the same: the main window's title, the
// error box's caption and the file loaders' message around a path in the
// program's code page (cut, when long, between whole characters). Windows-1252
// has no Japanese: each character it lacks is '?'.
TEST_F(CodePage, TheFrameworksOwnTextsReadAsWrittenUnderEveryCodePage) {
    // "もけぴよ", "エラーが発生したらしい(^^;", " ファイルが見つかりません" and "フ".
    const std::string title932 = "\x82\xe0\x82\xaf\x82\xd2\x82\xe6";
    const std::string caption932 =
        "\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xbd\x82\xe7\x82\xb5\x82\xa2(^^;";
    const std::string notFound932 =
        " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    const std::string fu932 = "\x83\x74";
    auto utf8 = [](const std::string& cp932Text) { return cp932::ToUtf8(cp932Text.c_str()); };
    const std::string fu = utf8(fu932);
    std::string longUtf8 = "/nonexistent/";
    for (int i = 0; i < 100; ++i) longUtf8 += fu;
    std::string longTail;  // what of it fits the 255 bytes: "..." and 71 whole characters
    for (int i = 0; i < 71; ++i) longTail += fu;

    const std::string japanese[] = {utf8(title932), utf8(caption932), utf8(notFound932)};
    const std::string latin[] = {"????", std::string(11, '?') + "(^^;", " " + std::string(12, '?')};
    struct Case {
        UINT codePage;
        std::string path;       // in the code page
        std::string pathUtf8;   // as it reads
        std::string boxedPath;  // as the box shows it
        const std::string* texts;
    } cases[] = {
        {CP_932, "/nonexistent/" + fu932, "/nonexistent/" + fu, "/nonexistent/" + fu, japanese},
        {CP_UTF8, "/nonexistent/" + fu, "/nonexistent/" + fu, "/nonexistent/" + fu, japanese},
        {CP_UTF8, longUtf8, longUtf8, "..." + longTail, japanese},
        {CP_1252, "/nonexistent/caf\xe9", "/nonexistent/" + std::string(kCafeUtf8),
         "/nonexistent/" + std::string(kCafeUtf8), latin},
    };
    auto escape = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (std::strchr(".[]{}()*+?|^$\\", c)) out += '\\';
            out += c;
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The title, the English line of the failure, and the box ("caption: text").
        const std::string shows = "^title: " + escape(c.texts[0]) + "\nqz: " + escape(c.pathUtf8) + ": no such file\n" +
                                  escape(c.texts[1]) + ": " + escape(c.boxedPath + c.texts[2]) + "\n";
        EXPECT_EXIT(
            {
                SetActiveCodePage(c.codePage);
                HINSTANCE none = nullptr;
                int show = SW_SHOWDEFAULT;
                CreateMainWindow(&none, &show);
                std::fprintf(stderr, "title: %s\n", Host().windowTitle.c_str());
                screen.LoadPalette(c.path.c_str());
            },
            ::testing::ExitedWithCode(1), shows);
    }
}

TEST_F(CodePage, Cp932TableDecodesAsTheConverter) {
    // The table the browser build decodes with against this C library's
    // converter: every one-byte text, every pair with a high first byte, and
    // texts mixing characters with bad and cut bytes.
    const auto table = [](const std::string& bytes) {
        std::u32string out;
        cp932::DecodeByTable(bytes.data(), bytes.size(), out, U'\uFFFD');
        return out;
    };
    int differ = 0;
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, char(a));
        if (table(one) != cp932::ToUtf32(one.data(), 1)) ++differ;
        for (int b = 0; a >= 0x80 && b < 256; ++b) {
            const std::string two{char(a), char(b)};
            if (table(two) != cp932::ToUtf32(two.data(), 2)) {
                ADD_FAILURE() << std::hex << a << " " << b;
                if (++differ > 10) return;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    for (const std::string& text : {std::string(kVendor932), std::string("a\x87\x40\x82") + "b\xfa\xfc\xeb\x40\xa0\x80",
                                    std::string("\x81\x5f\x81\x60\x81\x61\x81\x7c\xb1\0x", 12)})
        EXPECT_EQ(table(text), cp932::ToUtf32(text.data(), std::ptrdiff_t(text.size())));
    EXPECT_EQ(cp932::ToUtf32(kVendor932), U"\u2460\u2160\u2116\u3231\u7E8A\u5FB7\u2170\u2170\u7E8A\u9AD9\u9ED1");

    // Drawn: each a glyph of the face, none the missing-glyph shape of a bad pair.
    const auto missing = Draw("\x87\xfc", SHIFTJIS_CHARSET, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
    for (size_t i = 0; i + 1 < sizeof kVendor932; i += 2) {
        const char one[] = {kVendor932[i], kVendor932[i + 1], 0};
        EXPECT_NE(Draw(one, SHIFTJIS_CHARSET, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"), missing)
            << std::hex << (unsigned char)one[0] << (unsigned char)one[1];
    }
}
