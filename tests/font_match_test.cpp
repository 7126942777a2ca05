// Face matching: the table of bundled faces, used where fontconfig is not
// (the browser build), picks faces in fontconfig's order and so draws the same
// glyphs as the desktop for the same request, when both see the same files.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_match.h"
#include "platform/gdi/surface.h"
#include "support/fixture.h"

namespace {

// Where Debian installs the bundled faces (fonts-dejavu-core, fonts-liberation2,
// fonts-ipafont-gothic, fonts-ipafont-mincho).
const std::vector<std::string> kSystemFolders = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/opentype/ipafont-gothic", "/usr/share/fonts/opentype/ipafont-mincho"};

class FontMatch : public QzTest {
protected:
    void TearDown() override {
        gdi::UseFaceMatcher(nullptr);
        QzTest::TearDown();
    }
};

struct Request {
    const char* face;
    int height, weight;
    bool italic;
    DWORD charSet;
    const char* text;  // in the font's character set
};

// The request drawn black on white into a 320 x 64 picture of grey indexes.
std::vector<BYTE> Draw(const Request& r) {
    constexpr int kW = 320, kH = 64;
    std::vector<BYTE> bits(size_t(kW) * kH, 0);
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    HDC dc = gdi::CreateSurfaceDC(bits.data(), kW, kW, kH, palette);
    HFONT font = CreateFontA(r.height, 0, 0, 0, r.weight, DWORD(r.italic), 0, 0, r.charSet, 0, 0, 0, 0, r.face);
    HGDIOBJ old = SelectObject(dc, font);
    TextOutA(dc, 4, 4, r.text, int(std::strlen(r.text)));
    SelectObject(dc, old);
    DeleteObject(font);
    gdi::DeleteSurfaceDC(dc);
    return bits;
}

int Ink(const std::vector<BYTE>& bits) {
    int n = 0;
    for (BYTE b : bits) n += b == 0;
    return n;
}

TEST_F(FontMatch, TableDrawsTheGlyphsFontconfigDraws) {
    const Request cases[] = {
        {"DejaVu Sans", 30, FW_BOLD, false, ANSI_CHARSET, "DejaVu Sans bold"},
        {"DejaVu Sans", 17, FW_NORMAL, true, ANSI_CHARSET, "Italic, gjpqy"},
        {"DejaVu Sans Mono", 16, FW_NORMAL, false, DEFAULT_CHARSET, "FPS 60"},
        {"DejaVu Serif", -20, FW_NORMAL, false, ANSI_CHARSET, "Serif Qg"},
        {"IPAGothic", 36, FW_NORMAL, false, SHIFTJIS_CHARSET, "\x93\xfa\x96\x7b\x8c\xea ABC"},
        {"IPAGothic", 24, FW_BOLD, false, SHIFTJIS_CHARSET, "\x89\xf1\x93\x5d"},  // synthesised bold
        {"IPAMincho", 32, FW_NORMAL, false, SHIFTJIS_CHARSET, "\x96\xbe\x92\xa9 xyz"},
        {"MS Gothic", 20, FW_NORMAL, false, SHIFTJIS_CHARSET, "\x82\xa0\x82\xa2\x82\xa4"},
        {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", 20, FW_NORMAL, false, SHIFTJIS_CHARSET, "\x82\xa0 Mincho"},
        {"Arial", 20, FW_NORMAL, false, ANSI_CHARSET, "Arial stands in"},
        {"Times New Roman", 22, FW_BOLD, true, ANSI_CHARSET, "Times bold italic"},
        {"Courier New", 18, FW_NORMAL, false, ANSI_CHARSET, "Courier 0123"},
        {"No Such Face", 20, FW_NORMAL, false, ANSI_CHARSET, "generic sans"},
        {"DejaVu Sans", 24, FW_NORMAL, false, SHIFTJIS_CHARSET, "Latin \x93\xfa\x96\x7b"},  // borrowed glyphs
    };
    for (const Request& r : cases) {
        SCOPED_TRACE(std::string(r.face) + " / " + r.text);
        gdi::UseFaceMatcher(nullptr);
        const std::vector<BYTE> desktop = Draw(r);
        gdi::UseFaceMatcher(gdi::TableMatcher(kSystemFolders));
        const std::vector<BYTE> table = Draw(r);
        EXPECT_GT(Ink(desktop), 20) << "nothing drawn";
        EXPECT_TRUE(SamePixels(desktop, table, 320));
    }
}

TEST_F(FontMatch, TableOrder) {
    auto matcher = gdi::TableMatcher(kSystemFolders);
    struct Case {
        std::vector<std::string> families;
        const char* generic;
        const char* lang;
        int weight;
        bool italic;
        const char* first;  // file name of the best face
    } cases[] = {
        {{"dejavu  SANS"}, "sans-serif", "en", 400, false, "DejaVuSans.ttf"},            // case and spaces ignored
        {{"DejaVu Sans"}, "sans-serif", "ja", 700, true, "DejaVuSans-BoldOblique.ttf"},  // a name beats the language
        {{"IPAGothic"}, "sans-serif", "en", 700, false, "ipag.ttf"},  // no bold: the family still wins
        {{"Nothing", "Liberation Serif"}, "serif", "en", 700, false, "LiberationSerif-Bold.ttf"},
        {{"Nothing"}, "serif", "ja", 400, false, "ipam.ttf"},
        {{"Nothing"}, "monospace", "en", 400, true, "DejaVuSansMono-Oblique.ttf"},
        {{}, "sans-serif", "en", 400, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        gdi::FaceQuery q;
        q.families = c.families;
        q.generic = c.generic;
        q.lang = c.lang;
        q.weight = c.weight;
        q.italic = c.italic;
        auto list = matcher->Sort(q);
        ASSERT_TRUE(list && list->Count() > 0);
        const std::string file = list->Entry(0).file;
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.first) << c.first;
    }
    // Only faces present in the folders given are listed.
    auto none = gdi::TableMatcher({"/nonexistent"})->Sort({});
    EXPECT_EQ(none ? none->Count() : 0, 0);
    auto dejavu = gdi::TableMatcher({kSystemFolders[0]})->Sort({});
    ASSERT_TRUE(dejavu);
    for (int i = 0; i < dejavu->Count(); ++i) EXPECT_NE(dejavu->Entry(i).file.find("/dejavu/"), std::string::npos);
}

}  // namespace
