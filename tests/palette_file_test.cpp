// Palette files: the colour table read from byte 54 of a BMP file, the send, the
// colour keys, and the end of the program when the file is missing.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "palette/palette.h"
#include "support/fixture.h"

namespace {

using Rgb = std::tuple<int, int, int>;

// A path that fails to open yields an empty vector, which LoadFixture reports as a failure.
std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes when the function returns, so the bytes are on disk before the caller loads
// the path; trunc lets a rerun overwrite a file left by an earlier run.
std::string WriteTemp(const std::string& name, const std::vector<BYTE>& bytes) {
    const std::string path = ::testing::TempDir() + "qz_palette_" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// What a load of `bytes` gives, worked out from the file itself: entry i from
// bytes 54 + 4i (blue, green, red), 255 for a byte past the end, flags 0x01.
std::array<PALETTEENTRY, 256> TableOf(const std::vector<BYTE>& bytes) {
    // Bytes past the end of the file read as 255, so a short table pads out to white.
    auto at = [&](std::size_t k) { return k < bytes.size() ? bytes[k] : BYTE(255); };
    std::array<PALETTEENTRY, 256> table{};
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t k = 54 + 4 * i;
        // The file stores blue, green, red, then a fourth byte that is ignored; entry 1, for
        // example, takes red from byte 60, green from 59 and blue from 58.
        table[i] = PALETTEENTRY{at(k + 2), at(k + 1), at(k), 0x01};
    }
    return table;
}

bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

std::string Show(const PALETTEENTRY& e) {
    char text[40];
    std::snprintf(text, sizeof text, "{%d, %d, %d, 0x%02x}", e.peRed, e.peGreen, e.peBlue, e.peFlags);
    return text;
}

// Every entry of `store` from first to last equals `expected`'s.
::testing::AssertionResult StoreIs(const PALETTEENTRY* store, const std::array<PALETTEENTRY, 256>& expected,
                                   int first = 0, int last = 255) {
    // Bounds are inclusive, and only the first mismatching entry is reported.
    for (int i = first; i <= last; ++i)
        if (!Same(store[i], expected[i]))
            return ::testing::AssertionFailure()
                   << "entry " << i << " is " << Show(store[i]) << ", expected " << Show(expected[i]);
    return ::testing::AssertionSuccess();
}

std::array<PALETTEENTRY, 256> Filled(PALETTEENTRY e) {
    std::array<PALETTEENTRY, 256> table;
    table.fill(e);
    return table;
}

// A set ignores order and duplicates, so comparing with it checks which colours are present, not
// at which index.
std::set<Rgb> ColoursOf(const PALETTEENTRY* store, int first, int last) {
    std::set<Rgb> colours;
    for (int i = first; i <= last; ++i) colours.insert({store[i].peRed, store[i].peGreen, store[i].peBlue});
    return colours;
}

// The fixed text of the message, as the message box shows it (in UTF-8).
const std::string kNotFound =
    "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\x8c\xe8\xa6\x8b\xe3\x81\xa4\xe3\x81\x8b"
    "\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93";

class PaletteFile : public QzTest {
protected:
    // Loads a fixture on an open full-screen display; stores and display must
    // hold what the file's bytes say.
    std::vector<BYTE> LoadFixture(const std::string& name) {
        // Full screen with six surfaces, as in the colour-key cases below.
        Open(320, 240, 1, 6);
        const std::string path = DataPath("palette/" + name);
        const std::vector<BYTE> bytes = ReadBytes(path);
        EXPECT_FALSE(bytes.empty()) << path;
        screen.LoadPalette(path.c_str());
        const auto table = TableOf(bytes);
        EXPECT_TRUE(StoreIs(masterPalette, table));
        EXPECT_TRUE(StoreIs(workPalette, table));
        EXPECT_TRUE(StoreIs(palette->Entries(), table));
        return bytes;
    }
};

TEST_F(PaletteFile, FullTableOf256Colours) {
    const auto bytes = LoadFixture("colours256.bmp");
    ASSERT_EQ(bytes.size(), 1334u);
    // Bytes 10 and 11 hold the low half of the pixel offset, little-endian: 1078 = 54 + 256 * 4,
    // and the file's 1334 bytes leave 256 pixel bytes after it.
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 54 + 1024);  // the pixels follow a 256-entry table
    std::set<Rgb> drawn;
    // Blue equals the index, so all 256 colours are distinct and the set must have 256 members.
    for (int i = 0; i < 256; ++i) drawn.insert({(i * 37) & 255, (i * 101 + 7) & 255, i});
    EXPECT_EQ(ColoursOf(masterPalette, 0, 255), drawn);
}

TEST_F(PaletteFile, TwentyColoursAndAPaddedTable) {
    LoadFixture("colours20.bmp");
    std::set<Rgb> drawn;
    for (int i = 0; i < 20; ++i) drawn.insert({12 * i, 255 - 12 * i, (50 * i) & 255});
    EXPECT_EQ(ColoursOf(masterPalette, 0, 19), drawn);
    // Entries 20 to 255 come from zero table bytes, giving black with flags 0x01.
    EXPECT_TRUE(StoreIs(masterPalette, Filled({0, 0, 0, 0x01}), 20, 255));
}

TEST_F(PaletteFile, ShortTableReadsOnIntoPixelsThenWhite) {
    // 16 table entries, 128 pixel bytes (entries 16..47), then the end of the file.
    const auto bytes = LoadFixture("gradient16.bmp");
    // 246 = 54 header bytes + 64 table bytes (16 entries) + 128 pixel bytes (32 more entries, 16
    // to 47), so entries 48 to 255 lie past the end.
    ASSERT_EQ(bytes.size(), 246u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // Entry i has red 255 - 17i and blue 17i: entry 0 is {255, 0, 0} and entry 15 is {0, 0,
        // 255}.
        EXPECT_TRUE(Same(masterPalette[i], {BYTE(255 - 17 * i), 0, BYTE(17 * i), 0x01})) << Show(masterPalette[i]);
    }
    EXPECT_TRUE(StoreIs(masterPalette, Filled({255, 255, 255, 0x01}), 48, 255));
}

TEST_F(PaletteFile, HeadersOnlyFileGivesWhite) {
    Open(320, 240, 1, 6);
    auto bytes = ReadBytes(DataPath("palette/colours256.bmp"));
    // Cutting the file at the end of its headers puts every table entry past the end, so all 256
    // read as white.
    bytes.resize(54);
    screen.LoadPalette(WriteTemp("headers.bmp", bytes).c_str());
    const auto white = Filled({255, 255, 255, 0x01});
    EXPECT_TRUE(StoreIs(masterPalette, white));
    EXPECT_TRUE(StoreIs(workPalette, white));
    EXPECT_TRUE(StoreIs(palette->Entries(), white));
}

TEST_F(PaletteFile, ZeroTableGivesBlackWithFlags) {
    Open(320, 240, 1, 6);
    // Both stores start as grey with flags 0x40, so the checks show that the load rewrites every
    // entry, flags included.
    for (auto& e : masterPalette) e = {9, 9, 9, 0x40};
    for (auto& e : workPalette) e = {9, 9, 9, 0x40};
    auto bytes = ReadBytes(DataPath("palette/colours256.bmp"));
    std::fill(bytes.begin() + 54, bytes.begin() + 54 + 1024, BYTE(0));
    screen.LoadPalette(WriteTemp("zero.bmp", bytes).c_str());
    const auto black = Filled({0, 0, 0, 0x01});
    EXPECT_TRUE(StoreIs(masterPalette, black));
    EXPECT_TRUE(StoreIs(workPalette, black));
    EXPECT_TRUE(StoreIs(palette->Entries(), black));
}

TEST_F(PaletteFile, WindowedLoadLeavesTheDesktopEntries) {
    // What the display palette is made from when it opens.
    std::array<PALETTEENTRY, 256> before;
    // The stores are set before Open because the display palette is built from masterPalette when
    // it opens.
    for (int i = 0; i < 256; ++i) before[i] = masterPalette[i] = {BYTE(i), BYTE(255 - i), 7, 0};
    Open(320, 240, 0, 4);
    seam::StartLog();
    const std::string path = DataPath("palette/colours256.bmp");
    screen.LoadPalette(path.c_str());
    const auto table = TableOf(ReadBytes(path));
    EXPECT_TRUE(StoreIs(masterPalette, table));
    EXPECT_TRUE(StoreIs(workPalette, table));
    // Windowed, display entries 0 to 9 and 246 to 255 keep their values from the open; only 10 to
    // 245 take the file's colours.
    EXPECT_TRUE(StoreIs(palette->Entries(), before, 0, 9));
    EXPECT_TRUE(StoreIs(palette->Entries(), table, 10, 245));
    EXPECT_TRUE(StoreIs(palette->Entries(), before, 246, 255));
    std::vector<std::string> sends;
    for (const auto& call : seam::Log())
        if (call.name == "IDirectDrawPalette::SetEntries") sends.push_back(call.args);
    // Exactly one SetEntries call, with flags 0, start 10 and count 236, which covers entries 10
    // to 245.
    EXPECT_EQ(sends, std::vector<std::string>{"0, 10, 236"});
}

TEST_F(PaletteFile, ColourKeyZeroFromFullScreenOrWindowedFirstSurface) {
    struct Case {
        int fullScreen, count;
    };
    for (const Case c : {Case{1, 6}, Case{0, 4}, Case{1, 2}}) {
        SCOPED_TRACE(c.fullScreen ? "full screen" : "windowed");
        Open(320, 240, c.fullScreen, c.count);
        seam::StartLog();
        screen.LoadPalette(DataPath("palette/colours20.bmp").c_str());
        for (int id = 0; id < c.count; ++id) {
            SCOPED_TRACE(id);
            // Surface 0 stays unkeyed in full screen, and every surface is keyed when windowed:
            // Case{1, 6} expects keys on surfaces 1 to 5, Case{0, 4} on 0 to 3.
            const bool keyed = id >= c.fullScreen;
            EXPECT_EQ(surfaces[id]->hasColorKey(), keyed);
            if (keyed) {
                EXPECT_EQ(surfaces[id]->colorKey(), 0);
            }
        }
        int keyCalls = 0;
        for (const auto& call : seam::Log())
            if (call.name == "IDirectDrawSurface::SetColorKey") {
                ++keyCalls;
                // 0x8 is DDCKEY_SRCBLT, and the key range is 0 to 0.
                EXPECT_EQ(call.args, "0x8, 0..0");
            }
        EXPECT_EQ(keyCalls, c.count - c.fullScreen);
        // The display is destroyed and the log cleared, so the next case opens from scratch and
        // counts only its own calls.
        screen.Destroy();
        seam::StopLog();
        seam::ClearLog();
    }
}

TEST_F(PaletteFile, MissingFileEndsTheProgramWithItsName) {
    Open(320, 240, 1, 6);
    // The death test runs the load in a child that must exit with status 1; the message is matched
    // as a regular expression, hence the escaped dot.
    EXPECT_EXIT(screen.LoadPalette("/nonexistent/qz/missing.bmp"), ::testing::ExitedWithCode(1),
                ": /nonexistent/qz/missing\\.bmp " + kNotFound);
}

TEST_F(PaletteFile, LongPathsStayWithinTheMessageBuffer) {
    // The message holds a path of up to 230 bytes whole; a longer one keeps its
    // last 227 bytes behind "...". Run under AddressSanitizer, an overflow of
    // the buffer would end the child otherwise than with status 1.
    auto path = [](std::size_t length) {
        // Builds a path of exactly length bytes: 13 for the head, 8 for the tail and the rest 'a',
        // so path(230) holds 209 of them.
        const std::string head = "/nonexistent/", tail = "-end.bmp";
        return head + std::string(length - head.size() - tail.size(), 'a') + tail;
    };
    struct Case {
        std::string path, shown;
    };
    // path(231) keeps its last 227 bytes, which start at existent/ (9 + 210 + 8 = 227); path(300)
    // and path(5000) keep 219 'a' and the tail.
    const Case cases[] = {
        {path(230), ": /nonexistent/a{209}-end\\.bmp "},
        {path(231), ": \\.\\.\\.existent/a{210}-end\\.bmp "},
        {path(300), ": \\.\\.\\.a{219}-end\\.bmp "},
        {path(5000), ": \\.\\.\\.a{219}-end\\.bmp "},
    };
    Open(320, 240, 1, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        EXPECT_EXIT(screen.LoadPalette(c.path.c_str()), ::testing::ExitedWithCode(1), c.shown + kNotFound);
    }
    // A null path shows as an empty name, leaving only the two spaces around it.
    EXPECT_EXIT(screen.LoadPalette(nullptr), ::testing::ExitedWithCode(1), ":  " + kNotFound);
}

}  // namespace
