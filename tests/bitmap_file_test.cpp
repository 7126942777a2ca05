// Bitmap files: LoadImageA over every common BMP variant, broken files, and
// Screen::LoadBitmapFile copying a block of one onto a surface.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "platform/gdi/bmp_decode.h"
#include "platform/gdi/surface.h"
#include "support/fixture.h"

namespace {

// The fixtures' colours (tests/data/bmp/make.sh): colour k at index k, black
// at 21, everything else a brown that no fixture uses.
void FixturePalette(PALETTEENTRY* p) {
    static const BYTE colours[21][3] = {
        {0, 0, 0},     {255, 0, 0},     {0, 255, 0},  {0, 0, 255},  {255, 255, 255}, {255, 255, 0},  {0, 255, 255},
        {255, 0, 255}, {85, 0, 0},      {0, 85, 0},   {0, 0, 85},   {170, 0, 0},     {0, 170, 0},    {0, 0, 170},
        {85, 85, 85},  {170, 170, 170}, {255, 85, 0}, {0, 85, 255}, {85, 255, 170},  {170, 85, 255}, {255, 170, 85},
    };
    for (int i = 0; i < 256; ++i) p[i] = {128, 64, 32, 0};
    for (int k = 1; k <= 20; ++k) p[k] = {colours[k][0], colours[k][1], colours[k][2], 0};
    p[21] = {0, 0, 0, 0};
}

// Reads the whole file as bytes. A file that cannot be opened reads as an empty vector, which the
// size check in the first test then catches.
std::vector<BYTE> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Every call with the same name overwrites the same file in the test temporary directory. The
// temporary ofstream is destroyed, and so flushed and closed, at the end of the statement, so the
// file is complete before its path is returned.
std::string Write(const std::string& name, const std::vector<BYTE>& bytes) {
    const std::string path = ::testing::TempDir() + "qz_" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Little-endian read of four bytes, matching BMP header fields. The top byte is widened to
// uint32_t before the shift because a BYTE promotes to int, and 255 << 24 would overflow a signed
// int.
std::uint32_t U32(const std::vector<BYTE>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}
// Little-endian write of the low 32 bits of v at offset at; the caller must make sure at + 3 is
// inside d.
void Put32(std::vector<BYTE>& d, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = BYTE(v >> (8 * i));
}
// Little-endian write of the low 16 bits, used for the 16-bit planes and bit-count fields.
void Put16(std::vector<BYTE>& d, size_t at, std::uint32_t v) {
    d[at] = BYTE(v);
    d[at + 1] = BYTE(v >> 8);
}

// Twenty distinct colours in row-major order, top row first: the pixel at (x, y) holds 1 + y * 5 +
// x, so (4, 3) holds 20.
const std::vector<BYTE> kMany = [] {  // 5 x 4: colour 1 + y * 5 + x
    std::vector<BYTE> v;
    for (int k = 1; k <= 20; ++k) v.push_back(BYTE(k));
    return v;
}();
// Only colours 1 to 6, few enough for the 4-bit fixtures' colour table; the pattern simply repeats
// across the rows.
const std::vector<BYTE> kFew = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3};                    // 5 x 3
// Only black (21) and white (4), the two colours a 1-bit file can carry.
const std::vector<BYTE> kMono = {21, 4, 21, 4, 21, 4, 21, 4, 4, 4, 21, 21, 4, 4, 21, 4, 4, 21};  // 9 x 2

// The same file with its rows stored top down.
std::vector<BYTE> TopDown(const std::vector<BYTE>& file) {
    std::vector<BYTE> out = file;
    // Uses the offsets of the 40-byte info header: width at 18, height at 22, bit count at 28 (low
    // byte only) and the pixel data offset at 10. It is therefore only valid for uncompressed
    // files with that header.
    const int width = int(U32(file, 18)), height = int(U32(file, 22)), bits = file[28];
    // Rows are padded to a multiple of 4 bytes, for example 5 pixels at 24 bits: (120 + 31) / 32 *
    // 4 = 16 bytes.
    const size_t stride = size_t((width * bits + 31) / 32 * 4), at = U32(file, 10);
    // Output row y takes source row height - 1 - y, turning the stored bottom-up order into
    // top-down order.
    for (int y = 0; y < height; ++y)
        std::copy_n(file.begin() + long(at + size_t(height - 1 - y) * stride), stride,
                    out.begin() + long(at + size_t(y) * stride));
    // A negative height is what marks the rows as top down.
    Put32(out, 22, std::uint32_t(-height));
    return out;
}

// The same 4-bit file with its rows in RLE4: each row one absolute run.
std::vector<BYTE> Rle4(const std::vector<BYTE>& file) {
    // The stride for 4 bits per pixel: for width 5 it is (20 + 31) / 32 * 4 = 4 bytes, of which
    // only (5 + 1) / 2 = 3 hold pixels.
    const int width = int(U32(file, 18)), height = int(U32(file, 22));
    const size_t stride = size_t((width * 4 + 31) / 32 * 4), at = U32(file, 10);
    // The headers and colour table are kept byte for byte; only the pixel data after offset at is
    // re-encoded.
    std::vector<BYTE> out(file.begin(), file.begin() + long(at));
    for (int y = 0; y < height; ++y) {
        const size_t before = out.size();
        // Escape 0 followed by a count starts an absolute run. Counts 0, 1 and 2 would instead
        // mean end of line, end of bitmap and delta, so this encoding only works for widths from 3
        // to 255.
        out.push_back(0);
        out.push_back(BYTE(width));
        out.insert(out.end(), file.begin() + long(at + size_t(y) * stride),
                   file.begin() + long(at + size_t(y) * stride) + (width + 1) / 2);
        // An absolute run must end on a 2-byte boundary. For width 5 the run takes 2 + 3 = 5
        // bytes, so one pad byte is added.
        if ((out.size() - before) % 2) out.push_back(0);
        out.push_back(0);
        out.push_back(0);  // end of line
    }
    out.push_back(0);
    out.push_back(1);  // end of bitmap
    // Compression 2 is BI_RLE4. The image size at 34 and the file size at 2 are rewritten because
    // the encoded data is a different length from the raw rows.
    Put32(out, 30, 2);
    Put32(out, 34, std::uint32_t(out.size() - at));
    Put32(out, 2, std::uint32_t(out.size()));
    return out;
}

class BitmapFile : public QzTest {
protected:
    void OpenDisplay() {
        // Gives the display the fixture palette, so a decoded colour maps back to the index it was
        // drawn with and Block can compare plain index numbers.
        Open(320, 240, 1, 6);
        PALETTEENTRY p[256];
        FixturePalette(p);
        palette->SetEntries(0, 0, 256, p);
    }
    // The w x h block at (x, y) of surface id.
    static std::vector<BYTE> Block(SurfaceId id, int x, int y, int w, int h) {
        // Collected row by row, left to right, the same layout as kMany, kFew and kMono.
        std::vector<BYTE> out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) out.push_back(Pixel(id, x + i, y + j));
        return out;
    }
};

TEST_F(BitmapFile, EveryVariantDecodesToThePaletteIndexes) {
    struct Case {
        std::string name;
        std::vector<BYTE> file;
        int width, height;
        // A reference to one of the namespace-level expected vectors, which outlive the cases
        // array.
        const std::vector<BYTE>& expected;
    } cases[] = {
        {"24 bits", Read(DataPath("bmp/many_rgb24.bmp")), 5, 4, kMany},
        {"8 bits", Read(DataPath("bmp/many_pal8.bmp")), 5, 4, kMany},
        {"RLE8", Read(DataPath("bmp/many_rle8.bmp")), 5, 4, kMany},
        {"16 bits, bit fields", Read(DataPath("bmp/many_rgb565.bmp")), 5, 4, kMany},
        {"32 bits, bit fields, V5 header", Read(DataPath("bmp/many_argb32.bmp")), 5, 4, kMany},
        {"4 bits", Read(DataPath("bmp/few_pal4.bmp")), 5, 3, kFew},
        {"4 bits, core header", Read(DataPath("bmp/few_os2.bmp")), 5, 3, kFew},
        {"1 bit", Read(DataPath("bmp/mono1.bmp")), 9, 2, kMono},
        {"top down", TopDown(Read(DataPath("bmp/many_rgb24.bmp"))), 5, 4, kMany},
        {"RLE4", Rle4(Read(DataPath("bmp/few_pal4.bmp"))), 5, 3, kFew},
    };
    OpenDisplay();
    for (const auto& c : cases) {
        // Catches a fixture that failed to read, since Read gives an empty vector, before anything
        // is written or decoded.
        ASSERT_GT(c.file.size(), 54u) << c.name;
        const std::string path = Write("variant.bmp", c.file);
        // 99 is an index that no expected block contains, so any pixel the copy writes, or fails
        // to write, is visible.
        FillSurface(2, 99);
        // Arguments as these tests use them: block width and height, destination x and y on the
        // surface, source x and y in the file, then the surface id.
        screen.LoadBitmapFile(path.c_str(), c.width, c.height, 10, 20, 0, 0, 2);
        EXPECT_TRUE(SamePixels(c.expected, Block(2, 10, 20, c.width, c.height), c.width)) << c.name;
        // Nothing around the block changed.
        EXPECT_EQ(Pixel(2, 9, 20), 99) << c.name;
        // One pixel just right of the block and, on the next line, one just below, the edges an
        // off-by-one in the size would touch.
        EXPECT_EQ(Pixel(2, 10 + c.width, 20), 99) << c.name;
        EXPECT_EQ(Pixel(2, 10, 20 + c.height), 99) << c.name;
        EXPECT_EQ(Pixel(2, 10, 19), 99) << c.name;
    }
}

TEST_F(BitmapFile, BlockCopyIsClippedToSurfaceAndBitmap) {
    OpenDisplay();
    const std::string path = DataPath("bmp/many_rgb24.bmp");
    FillSurface(2, 99);
    seam::StartLog();
    // Rows 1..2, columns 1..3 of the file; row 1 and column 3 fall off the surface.
    screen.LoadBitmapFile(path.c_str(), 3, 2, 318, -1, 1, 1, 2);
    // The full GDI sequence: load, a memory DC with the bitmap selected, the surface DC around a
    // single BitBlt, then the old object reselected before the DC and the bitmap are freed.
    const std::vector<std::string> expected = {"LoadImageA",   "CreateCompatibleDC",
                                               "SelectObject", "IDirectDrawSurface::GetDC",
                                               "BitBlt",       "IDirectDrawSurface::ReleaseDC",
                                               "SelectObject", "DeleteDC",
                                               "DeleteObject"};
    std::vector<std::string> names;
    for (const auto& n : seam::LogNames())
        if (n != "IDirectDrawSurface::Unlock" && n != "IDirectDrawSurface::Lock") names.push_back(n);
    EXPECT_EQ(names, expected);
    // Type 0 is IMAGE_BITMAP, the requested size is 0 x 0, and 0x2010 is LR_CREATEDIBSECTION |
    // LR_LOADFROMFILE.
    EXPECT_EQ(seam::Log()[0].args, "\"" + path + "\", 0, 0, 0, 0x2010");
    // File row 2, column 1 is colour 1 + 2 * 5 + 1 = 12, and column 2 is 13.
    EXPECT_EQ(Pixel(2, 318, 0), 12);
    EXPECT_EQ(Pixel(2, 319, 0), 13);
    int changed = 0;
    for (BYTE p : Pixels(2)) changed += p != 99;
    EXPECT_EQ(changed, 2);
    // A block running past the bitmap copies only what the bitmap has.
    FillSurface(2, 99);
    // A 10 x 10 block from source (4, 3) of a 5 x 4 bitmap: only the single pixel (4, 3) exists,
    // colour 1 + 3 * 5 + 4 = 20.
    screen.LoadBitmapFile(path.c_str(), 10, 10, 0, 0, 4, 3, 2);
    EXPECT_EQ(Pixel(2, 0, 0), 20);
    // changed is not reset, so it counts on from 2: the one pixel written here makes 3.
    for (BYTE p : Pixels(2)) changed += p != 99;
    EXPECT_EQ(changed, 3);
}

// At exit, fpsText goes to standard error in hex, so that the exact bytes of
// the message can be checked whatever the message box makes of them.
void DumpMessageAtExit() {
    // Registered inside the EXPECT_EXIT child, so it runs when the loader ends that process with
    // exit code 1. The trailing "." lets the expected pattern anchor the end of the bytes.
    std::atexit([] {
        std::string hex;
        char b[3];
        for (const char* p = fpsText; *p; ++p) {
            // The cast to BYTE keeps high bytes such as 0x83 from sign-extending into ffffff83,
            // which would not fit the 3-byte buffer.
            std::snprintf(b, sizeof b, "%02x", unsigned(BYTE(*p)));
            hex += b;
        }
        std::fprintf(stderr, "fpsText=%s.\n", hex.c_str());
    });
}

// The same encoding as the exit handler. Hex digits contain no regular-expression metacharacters,
// so the result can be used in a pattern as it is.
std::string Hex(const std::string& s) {
    std::string hex;
    char b[3];
    for (char c : s) {
        std::snprintf(b, sizeof b, "%02x", unsigned(BYTE(c)));
        hex += b;
    }
    return hex;
}

TEST_F(BitmapFile, MissingFileEndsTheProgramWithTheMessage) {
    OpenDisplay();
    // "%s ファイルが見つかりません"
    const std::string suffix =
        " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    // The process must end with code 1, and standard error must hold exactly the path followed by
    // the suffix.
    EXPECT_EXIT(
        {
            DumpMessageAtExit();
            screen.LoadBitmapFile("/nonexistent/pic.bmp", 1, 1, 0, 0, 0, 0, 2);
        },
        ::testing::ExitedWithCode(1), "fpsText=" + Hex("/nonexistent/pic.bmp" + suffix) + "\\.");
    // A path too long for the 256-byte buffer keeps its end behind "...": the
    // message stays whole in 255 bytes. The cut never splits a character.
    const std::string longPath = "/nonexistent/" + std::string(287, 'x') + "/pic.bmp";
    // The path is 13 + 287 + 8 = 308 bytes. The suffix is 25 bytes (a space and 24 bytes of text),
    // so the message is "..." plus the last 227 bytes of the path: 3 + 227 + 25 = 255, leaving one
    // byte for the terminator.
    EXPECT_EXIT(
        {
            DumpMessageAtExit();
            screen.LoadBitmapFile(longPath.c_str(), 1, 1, 0, 0, 0, 0, 2);
        },
        ::testing::ExitedWithCode(1),
        "fpsText=" + Hex("..." + longPath.substr(longPath.size() - 227) + suffix) + "\\.");
    // Both file loaders cut a path of double-byte characters between two of
    // them, never inside one.
    std::string japanese = "/nonexistent/x";
    while (japanese.size() < 300) japanese += "\x83\x74";  // フ
    // The path grows to 14 + 143 * 2 = 300 bytes. Keeping 227 bytes would start on the second byte
    // of a pair, so only 226 are shown: 300 - 226 = 74 leaves 14 plus 30 whole pairs before the
    // cut, and the message is 254 bytes.
    const std::string shown = "fpsText=" + Hex("..." + japanese.substr(japanese.size() - 226) + suffix) + "\\.";
    EXPECT_EXIT(
        {
            DumpMessageAtExit();
            screen.LoadBitmapFile(japanese.c_str(), 1, 1, 0, 0, 0, 0, 2);
        },
        ::testing::ExitedWithCode(1), shown);
    // LoadPalette must produce the identical output for the same path, since both loaders build
    // the message the same way.
    EXPECT_EXIT(
        {
            DumpMessageAtExit();
            screen.LoadPalette(japanese.c_str());
        },
        ::testing::ExitedWithCode(1), shown);
}

TEST_F(BitmapFile, BrokenFilesFailCleanly) {
    const std::vector<BYTE> rgb = Read(DataPath("bmp/many_rgb24.bmp"));
    const std::vector<BYTE> pal = Read(DataPath("bmp/many_pal8.bmp"));
    const std::vector<BYTE> rle = Read(DataPath("bmp/many_rle8.bmp"));
    const std::vector<BYTE> argb = Read(DataPath("bmp/many_argb32.bmp"));
    const std::vector<BYTE> rgb565 = Read(DataPath("bmp/variants/rgb16_565.bmp"));
    const std::vector<BYTE> os2_64 = Read(DataPath("bmp/variants/pal4_os2_64.bmp"));
    // d is taken by value, so each case changes its own copy and the base files stay intact for
    // the next case.
    auto with = [](std::vector<BYTE> d, auto change) {
        change(d);
        return d;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> file;
    } cases[] = {
        {"empty", {}},
        {"only the magic", {'B', 'M'}},
        {"not a BMP", with(rgb, [](auto& d) { d[0] = 'P'; })},
        {"truncated rows", std::vector<BYTE>(rgb.begin(), rgb.end() - 10)},
        {"truncated header", std::vector<BYTE>(rgb.begin(), rgb.begin() + 30)},
        {"truncated colour table", std::vector<BYTE>(pal.begin(), pal.begin() + 300)},
        {"truncated RLE", std::vector<BYTE>(rle.begin(), rle.end() - 40)},
        {"width 0", with(rgb, [](auto& d) { Put32(d, 18, 0); })},
        {"negative width", with(rgb, [](auto& d) { Put32(d, 18, std::uint32_t(-5)); })},
        {"height 0", with(rgb, [](auto& d) { Put32(d, 22, 0); })},
        {"height INT_MIN", with(rgb, [](auto& d) { Put32(d, 22, 0x80000000u); })},
        {"absurd width", with(rgb, [](auto& d) { Put32(d, 18, 1000000000); })},
        {"absurd area", with(rgb,
                             [](auto& d) {
                                 // 16384 x 16384 is 268,435,456 pixels, which is 768 MiB at 24
                                 // bits.
                                 Put32(d, 18, 16384);
                                 Put32(d, 22, 16384);
                             })},
        {"two planes", with(rgb, [](auto& d) { Put16(d, 26, 2); })},
        {"7 bits", with(rgb, [](auto& d) { Put16(d, 28, 7); })},
        {"unknown compression", with(rgb, [](auto& d) { Put32(d, 30, 9); })},
        {"RLE8 at 24 bits", with(rgb, [](auto& d) { Put32(d, 30, 1); })},
        {"top-down RLE", with(rle, [](auto& d) { Put32(d, 22, std::uint32_t(-4)); })},
        {"pixels past the end", with(rgb, [](auto& d) { Put32(d, 10, 100000); })},
        {"pixels inside the header", with(rgb, [](auto& d) { Put32(d, 10, 20); })},
        {"header size 200", with(rgb, [](auto& d) { Put32(d, 14, 200); })},
        {"too many colours", with(pal, [](auto& d) { Put32(d, 46, 1000); })},
        {"header size 14", with(rgb, [](auto& d) { Put32(d, 14, 14); })},
        {"header size 100", with(rgb, [](auto& d) { Put32(d, 14, 100); })},
        {"JPEG inside", with(rgb, [](auto& d) { Put32(d, 30, 4); })},
        {"bit fields at 24 bits", with(rgb, [](auto& d) { Put32(d, 30, 3); })},
        {"bit fields at 8 bits", with(pal, [](auto& d) { Put32(d, 30, 3); })},
        {"2-bit table of 5 colours", with(pal,
                                          [](auto& d) {
                                              Put16(d, 28, 2);
                                              Put32(d, 46, 5);
                                          })},
        {"mask with a gap", with(argb,
                                 [](auto& d) {
                                     Put32(d, 54, 0x00F0F000);
                                     Put32(d, 58, 0x0000000F);
                                 })},
        {"overlapping masks", with(argb, [](auto& d) { Put32(d, 58, 0x00FFFF00); })},
        {"16-bit mask past 16 bits", with(rgb565, [](auto& d) { Put32(d, 54, 0x1F0000); })},
        {"masks past the end of the file", std::vector<BYTE>(rgb565.begin(), rgb565.begin() + 60)},
        {"OS/2 Huffman", with(os2_64, [](auto& d) { Put32(d, 30, 3); })},
        {"OS/2 RLE24", with(os2_64,
                            [](auto& d) {
                                Put16(d, 28, 24);
                                Put32(d, 30, 4);
                            })},
        {"RLE8 stopping inside an absolute run", with(rle,
                                                      [](auto& d) {
                                                          const size_t at = U32(d, 10);
                                                          d.resize(at);
                                                          // An absolute run of 5 that carries only 2 of its
                                                          // bytes before the data ends.
                                                          for (BYTE b : {0, 5, 1, 2}) d.push_back(b);
                                                          Put32(d, 2, std::uint32_t(d.size()));
                                                      })},
        {"RLE run past the row", with(rle,
                                      [](auto& d) {
                                          const size_t at = U32(d, 10);
                                          d.resize(at);
                                          // A run of 200 pixels and then one of 255 in a row 5
                                          // pixels wide, separated by an end of line and followed
                                          // by an end of bitmap.
                                          for (BYTE b : {200, 7, 0, 0, 255, 1, 0, 1}) d.push_back(b);
                                          Put32(d, 2, std::uint32_t(d.size()));
                                      })},
        {"RLE delta past the end", with(rle,
                                        [](auto& d) {
                                            const size_t at = U32(d, 10);
                                            d.resize(at);
                                            // Each delta moves 255 right and 255 up in a 5 x 4
                                            // picture before a run of 3, and the data ends with an
                                            // end of bitmap.
                                            for (BYTE b : {0, 2, 255, 255, 3, 9, 0, 2, 255, 255, 3, 9, 0, 1})
                                                d.push_back(b);
                                            Put32(d, 2, std::uint32_t(d.size()));
                                        })},
    };
    for (const auto& c : cases) {
        const std::string path = Write("broken.bmp", c.file);
        HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        // A file that does load is only accepted for cases whose names start with "RLE", and it
        // must still have the fixture's width of 5.
        if (image) {
            // Some damage leaves a readable picture (RLE runs are cut at the
            // row's end): it must still be a sane one.
            auto* bitmap = static_cast<HBITMAP>(image);
            // rfind with position 0 can only match at the start, so this is a starts-with test.
            EXPECT_TRUE(std::string(c.name).rfind("RLE", 0) == 0) << c.name;
            EXPECT_EQ(bitmap->width, 5) << c.name;
            DeleteObject(bitmap);
        }
    }
    // A directory and a null name must both fail rather than be read.
    EXPECT_EQ(LoadImageA(nullptr, ::testing::TempDir().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, DataPath("bmp/mono1.bmp").c_str(), 1, 0, 0, LR_LOADFROMFILE), nullptr);  // an icon
    EXPECT_EQ(LoadImageA(nullptr, DataPath("bmp/mono1.bmp").c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);     // a resource
}

// Every variant of tests/data/bmp/variants (variants.py): 1/2/4/8-bit tables,
// short ones, RLE with deltas and an early end, 16 and 32 bits with default
// layouts and with masks of 1 to 16 bits in every header that carries them,
// 24 bits, top-down rows, OS/2 1.x and 2.x headers. Each decodes to exactly
// the colours of its .rgb (ImageMagick's decoding where it reads the file
// right, else the writer's colours), and BitBlt maps every pixel to the
// nearest entry of a random palette.
TEST_F(BitmapFile, VariantsDecodeToTheColoursOfAnIndependentDecoder) {
    // Each line that is neither empty nor starting with "#" gives a name, a width and a height.
    std::ifstream list(DataPath("bmp/variants/list.txt"));
    ASSERT_TRUE(list) << "tests/data/bmp/variants/list.txt";
    PALETTEENTRY palette[256];
    // A fixed seed makes the palette, and so every expected index, the same on each run. Each
    // entry takes the low byte of three 32-bit draws.
    std::mt19937 random(3);
    for (auto& e : palette) e = {BYTE(random()), BYTE(random()), BYTE(random()), 0};
    int files = 0;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        int width = 0, height = 0;
        fields >> name >> width >> height;
        // A name starting with "../" points at a file in tests/data/bmp, but its .rgb reference
        // still lives in variants under the name with the prefix removed.
        const std::string base = name.rfind("../", 0) == 0 ? name.substr(3) : name;
        const std::string bmp = name.rfind("../", 0) == 0 ? "bmp/" + base + ".bmp" : "bmp/variants/" + base + ".bmp";
        const std::vector<BYTE> rgb = Read(DataPath("bmp/variants/" + base + ".rgb"));
        // The reference holds three bytes (red, green, blue) per pixel, row by row.
        ASSERT_EQ(rgb.size(), size_t(width) * size_t(height) * 3) << name;
        auto* bitmap =
            static_cast<HBITMAP>(LoadImageA(nullptr, DataPath(bmp).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        ASSERT_NE(bitmap, nullptr) << name;
        ASSERT_EQ(bitmap->width, width) << name;
        ASSERT_EQ(bitmap->height, height) << name;
        ++files;

        std::vector<BYTE> decoded, expectedIndexes;
        for (int i = 0; i < width * height; ++i) {
            COLORREF c;
            // An indexed bitmap keeps table indexes, and its colour comes from colourTable;
            // otherwise the pixels hold COLORREF values directly.
            if (!bitmap->indexes.empty()) {
                const PALETTEENTRY e = bitmap->colourTable[bitmap->indexes[size_t(i)]];
                c = RGB(e.peRed, e.peGreen, e.peBlue);
            } else {
                c = bitmap->pixels[size_t(i)];
            }
            decoded.insert(decoded.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
            expectedIndexes.push_back(gdi::NearestIndex(palette, RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])));
        }
        EXPECT_TRUE(SamePixels(rgb, decoded, width * 3)) << name;
        // Pictures of 8 bits or fewer stay indexed.
        const int bits = Read(DataPath(bmp))[14] == 12 ? Read(DataPath(bmp))[24] : Read(DataPath(bmp))[28];
        EXPECT_EQ(!bitmap->indexes.empty(), bits <= 8) << name;

        std::vector<BYTE> canvas(size_t(width) * size_t(height), 0);
        HDC dc = gdi::CreateSurfaceDC(canvas.data(), width, width, height, palette);
        // The bitmap is selected into a memory DC and copied onto an 8-bit canvas whose DC uses
        // the random palette, so the canvas must hold each reference colour's nearest index.
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, bitmap);
        EXPECT_TRUE(BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY));
        EXPECT_TRUE(SamePixels(expectedIndexes, canvas, width)) << name;
        // The old object is reselected before the DC is deleted, and only then is the bitmap
        // freed, the same order the block copy test expects.
        SelectObject(memory, old);
        DeleteDC(memory);
        gdi::DeleteSurfaceDC(dc);
        DeleteObject(bitmap);
    }
    // A lower bound on the number of files checked, so a shortened or unreadable list cannot pass
    // by testing almost nothing.
    EXPECT_GE(files, 40);
}

// Widening repeats the bits down to 8: 2 of 2 bits is 10 10 10 10 = 170, and 16 of 5 bits is 10000
// 100 = 132. Narrowing rounds value * 255 / max: 512 of 10 bits is 127.6, giving 128, and
// 0x7FFFFFFF of 32 bits is just under 127.5, giving 127.
TEST(BmpDecode, ChannelsWidenByRepeatingTheirBitsAndNarrowByRounding) {
    struct Case {
        std::uint32_t value;
        int bits;
        BYTE expected;
    } cases[] = {
        {1, 1, 255},
        {0, 1, 0},
        {2, 2, 170},
        {1, 3, 36},
        {15, 4, 255},
        {8, 4, 136},
        {31, 5, 255},
        {3, 5, 24},
        {16, 5, 132},
        {63, 6, 255},
        {33, 6, 134},
        {127, 7, 255},
        {200, 8, 200},
        {511, 9, 255},
        {1, 9, 0},
        {3, 9, 1},
        {1023, 10, 255},
        {512, 10, 128},
        {2047, 11, 255},
        {4095, 12, 255},
        {0x8080, 16, 128},
        {0xFFFF, 16, 255},
        {0xFFFFFFFF, 32, 255},
        {0x7FFFFFFF, 32, 127},
        {0x80000000u, 32, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bmp::Widen(c.value, c.bits), c.expected) << c.value << " of " << c.bits << " bits";
}

// A 1 KB RLE8 file that claims 8192 x 8192 pixels: loading it and copying a
// block costs the picture at 8 bits (64 MiB) and little else. Measured in a
// child process as the growth of its peak resident memory.
TEST_F(BitmapFile, HugeRleFileCostsThePictureAtItsOwnDepth) {
    std::vector<BYTE> file = Read(DataPath("bmp/many_rle8.bmp"));
    const size_t at = U32(file, 10);
    // Keeps only the headers and colour table; the pixel data is replaced by 120 encoded rows.
    file.resize(at);
    for (int k = 0; k < 120; ++k)
        for (int b : {255, 1 + k % 20, 0, 0}) file.push_back(BYTE(b));  // a run of 255, end of line
    file.push_back(0);
    file.push_back(1);
    // 8192 x 8192 at one byte a pixel is 64 MiB, while the file stays under 1600 bytes: the
    // headers, 120 * 4 bytes of rows and 2 bytes of end of bitmap.
    Put32(file, 18, 8192);
    Put32(file, 22, 8192);
    Put32(file, 2, std::uint32_t(file.size()));
    ASSERT_LE(file.size(), 1600u);
    const std::string path = Write("huge_rle8.bmp", file);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Returns the number after the given key in /proc/self/status, in kB, or -1 when the key
        // is absent.
        auto status = [](const char* key) {  // kB
            std::ifstream in("/proc/self/status");
            std::string word;
            long value = -1;
            while (in >> word)
                if (word == key) in >> value;
            return value;
        };
        std::ofstream("/proc/self/clear_refs") << "5";  // peak := now
        const long before = status("VmRSS:");
        long loaded = -1;
        // The child measures only its own growth: the parent's memory does not count, because the
        // peak was reset just before.
        auto* bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (bitmap) {
            PALETTEENTRY palette[256] = {};
            std::vector<BYTE> canvas(64 * 64);
            HDC dc = gdi::CreateSurfaceDC(canvas.data(), 64, 64, 64, palette);
            HDC memory = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(memory, bitmap);
            // Copies the bottom-left 64 x 64 block, which holds the decoded runs; the copy should
            // not need a second full-size copy of the picture.
            BitBlt(dc, 0, 0, 64, 64, memory, 0, 8192 - 64, SRCCOPY);
            // The file's first row is the picture's bottom row, index 8191 in top-down storage.
            // Pixel 254 is the last one of its 255-pixel run of index 1, and pixel 255 was never
            // written, so the value is 1 * 1000 + 0 = 1000.
            loaded = bitmap->indexes[size_t(8191) * 8192 + 254] * 1000 + bitmap->indexes[size_t(8191) * 8192 + 255];
            SelectObject(memory, old);
            DeleteDC(memory);
            gdi::DeleteSurfaceDC(dc);
            DeleteObject(bitmap);
        }
        const long numbers[3] = {before, status("VmHWM:"), loaded};
        const ssize_t written = ::write(pipeFds[1], numbers, sizeof numbers);
        // _exit skips the atexit handlers and test framework teardown inherited from the parent.
        // The exit code tells whether all three numbers were written.
        _exit(written == sizeof numbers ? 0 : 1);
    }
    close(pipeFds[1]);
    long numbers[3] = {};
    // A child that failed before writing gives a short read here, which the size check then
    // reports.
    const ssize_t got = ::read(pipeFds[0], numbers, sizeof numbers);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(sizeof numbers));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(numbers[2], 1000) << "the bottom row: a run of 255 pixels of index 1";
    // VmRSS and VmHWM are in kB, so dividing their difference by 1024 gives MiB. An 8-bit picture
    // is about 64 MiB, and a 24- or 32-bit expansion would pass 80.
    const double growthMiB = double(numbers[1] - numbers[0]) / 1024;
    EXPECT_GT(growthMiB, 60) << "the picture itself is 64 MiB";
    EXPECT_LT(growthMiB, 80) << "peak growth in MiB";
    RecordProperty("peak_growth_mib", std::to_string(growthMiB));
    RecordProperty("peak_rss_mib", std::to_string(double(numbers[1]) / 1024));
}

}  // namespace
