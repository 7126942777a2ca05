// The fast block kernels and the 8-bit to ARGB conversion against their plain
// loops: every kernel set the processor runs, random blocks, odd widths, vector
// edges, rows back to back, and the bytes around each block left alone.
#include <random>
#include <vector>

#include "platform/ddraw/pixels.h"
#include "platform/host/convert.h"
#include "support/fixture.h"

namespace {

// Widths around every vector size, then random ones.
std::vector<int> Widths(std::mt19937& rng) {
    // Widths one either side of 4, 8, 16, 32, 64 and 128 bytes, plus 191 and 320.
    std::vector<int> widths = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 191, 320};
    std::uniform_int_distribution<int> any(1, 700);
    // Drawn from the seeded generator, so each run uses the same random widths.
    for (int i = 0; i < 30; ++i) widths.push_back(any(rng));
    return widths;
}

// Source pixels: random values, about half of them the key at random, or the
// key in runs, or no key at all.
std::vector<BYTE> Source(std::mt19937& rng, std::size_t size, int pattern, BYTE key) {
    std::vector<BYTE> s(size);
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 1);
    // Pattern 0 makes about half the bytes the key, pattern 1 fills alternate 16-byte runs with
    // it, and pattern 2 removes it by turning it into key + 1 (255 wraps to 0).
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = BYTE(byte(rng));
        if (pattern == 0 && coin(rng)) s[i] = key;
        if (pattern == 1 && (i / 16) % 2 == 0) s[i] = key;
        if (pattern == 2 && s[i] == key) s[i] = BYTE(key + 1);
    }
    return s;
}

struct Geometry {
    int w, h;
    std::ptrdiff_t dstPitch, srcPitch;
    std::ptrdiff_t dstOffset, srcOffset;  // where the block starts in its buffer
};

Geometry Random(std::mt19937& rng, int w, bool backToBack) {
    std::uniform_int_distribution<int> rows(1, 9), pad(0, 70), offset(0, 67);
    // With back-to-back rows the pitches equal the width, so no gap separates one row from the
    // next.
    Geometry g{w, rows(rng), w, w, 0, 0};
    if (!backToBack) {
        g.dstPitch = w + pad(rng);
        g.srcPitch = w + pad(rng);
    }
    g.dstOffset = offset(rng);
    g.srcOffset = offset(rng);
    return g;
}

std::size_t Span(std::ptrdiff_t offset, std::ptrdiff_t pitch, int w, int h) {
    // Offset plus the start of the last row plus its width reaches the block's end, and 67 more
    // bytes follow; offset 5, pitch 10, width 8 and 3 rows give 5 + 20 + 8 + 67 = 100.
    return std::size_t(offset + pitch * (h - 1) + w + 67);  // room after the block too
}

TEST(PixelKernels, EverySetGivesThePlainLoopsPixels) {
    // A fixed seed makes every failure repeat on the next run.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // The kernel sets run until an entry with a null name.
    for (const pixels::Kernels* k = pixels::Available(); k->name; ++k) {
        SCOPED_TRACE(k->name);
        for (int w : Widths(rng)) {
            for (bool backToBack : {false, true}) {
                const Geometry g = Random(rng, w, backToBack);
                SCOPED_TRACE(testing::Message()
                             << w << " x " << g.h << ", pitches " << g.dstPitch << ", " << g.srcPitch);
                const BYTE key = BYTE(byte(rng));
                // The destination background holds no zero byte; expected and actual each start
                // from it, so the kernel and the plain loop see the same bytes.
                std::vector<BYTE> background = Source(rng, Span(g.dstOffset, g.dstPitch, w, g.h), 2, 0);
                for (int pattern = 0; pattern < 3; ++pattern) {
                    const std::vector<BYTE> src = Source(rng, Span(g.srcOffset, g.srcPitch, w, g.h), pattern, key);
                    std::vector<BYTE> expected = background, actual = background;
                    pixels::reference::CopyKeyed(&expected[g.dstOffset], g.dstPitch, &src[g.srcOffset], g.srcPitch, w,
                                                 g.h, key);
                    k->copyKeyed(&actual[g.dstOffset], g.dstPitch, &src[g.srcOffset], g.srcPitch, w, g.h, key);
                    // The whole buffers are compared, so a write into the gaps between rows or
                    // past the block also fails.
                    ASSERT_TRUE(SamePixels(expected, actual, int(g.dstPitch))) << "keyed, pattern " << pattern;
                }
                const std::vector<BYTE> src = Source(rng, Span(g.srcOffset, g.srcPitch, w, g.h), 2, 0);
                std::vector<BYTE> expected = background, actual = background;
                pixels::reference::Copy(&expected[g.dstOffset], g.dstPitch, &src[g.srcOffset], g.srcPitch, w, g.h);
                k->copy(&actual[g.dstOffset], g.dstPitch, &src[g.srcOffset], g.srcPitch, w, g.h);
                ASSERT_TRUE(SamePixels(expected, actual, int(g.dstPitch))) << "copy";

                const BYTE value = BYTE(byte(rng));
                expected = actual = background;
                pixels::reference::Fill(&expected[g.dstOffset], g.dstPitch, w, g.h, value);
                k->fill(&actual[g.dstOffset], g.dstPitch, w, g.h, value);
                ASSERT_TRUE(SamePixels(expected, actual, int(g.dstPitch))) << "fill";
            }
        }
    }
}

// The vector set is in use wherever the processor family always has it, and the
// plain rows, which other processors get, are tested everywhere.
TEST(PixelKernels, TheProcessorsVectorsAreInUse) {
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2 and every AArch64 one has NEON, so a vector set is expected
    // there.
    EXPECT_STRNE(pixels::Best().name, "plain");
#elif defined(__aarch64__)
    EXPECT_STREQ(pixels::Best().name, "neon");
#endif
    const pixels::Kernels* k = pixels::Available();
    while (k[1].name) ++k;
    EXPECT_STREQ(k->name, "plain");
}

TEST(PixelKernels, EmptyBlocksTouchNothing) {
    BYTE buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const BYTE source[8] = {};
    for (const pixels::Kernels* k = pixels::Available(); k->name; ++k) {
        // Zero and negative widths and heights must leave the buffer untouched for every kernel.
        for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {4, -1}}) {
            k->fill(buffer, 8, w, h, 9);
            k->copy(buffer, 8, source, 8, w, h);
            k->copyKeyed(buffer, 8, source, 8, w, h, 1);
        }
        for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], i + 1) << k->name;
    }
}

TEST(PaletteConversion, EveryConverterGivesThePlainLoopsWords) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), pad(0, 40);
    PALETTEENTRY palette[256];
    for (auto& e : palette) e = {BYTE(byte(rng)), BYTE(byte(rng)), BYTE(byte(rng)), BYTE(byte(rng))};
    // Entries 0 and 255 are pinned to black and white with flags 0.
    palette[0] = {0, 0, 0, 0};
    palette[255] = {255, 255, 255, 0};
    for (const host::Converter* c = host::AvailableConverters(); c->name; ++c) {
        SCOPED_TRACE(c->name);
        for (int w : Widths(rng)) {
            const int h = 1 + pad(rng) % 5;
            // dstWords is the destination pitch in 32-bit words; the converters take it in bytes,
            // hence the * 4 below.
            const std::ptrdiff_t srcPitch = w + pad(rng), dstWords = w + pad(rng) % 9;
            const std::vector<BYTE> src = Source(rng, std::size_t(srcPitch * h), 2, 0);
            // 0xDEADBEEF marks words the conversion must not write, with 16 spare words after the
            // last row.
            const std::vector<std::uint32_t> background(std::size_t(dstWords * h + 16), 0xDEADBEEF);
            std::vector<std::uint32_t> expected = background, actual = background;
            host::ToArgbReference(expected.data(), dstWords * 4, src.data(), srcPitch, w, h, palette);
            c->toArgb(actual.data(), dstWords * 4, src.data(), srcPitch, w, h, palette, nullptr);
            ASSERT_EQ(expected, actual) << w << " x " << h;
            // Keeping the 8-bit pixels on the way changes no word.
            std::vector<BYTE> kept(std::size_t(w) * h + 16, 0xA5), keptExpected = kept;
            for (int y = 0; y < h; ++y)
                std::copy_n(&src[std::size_t(y * srcPitch)], w, &keptExpected[std::size_t(y) * w]);
            actual = background;
            c->toArgb(actual.data(), dstWords * 4, src.data(), srcPitch, w, h, palette, kept.data());
            ASSERT_EQ(expected, actual) << w << " x " << h << ", keeping";
            ASSERT_TRUE(SamePixels(keptExpected, kept, w)) << w << " x " << h;
        }
    }
}

// The reference itself: entry order and the opaque alpha byte.
TEST(PaletteConversion, WordsAreOpaqueRedGreenBlue) {
    PALETTEENTRY palette[256] = {};
    palette[7] = {0x12, 0x34, 0x56, PC_RESERVED};
    const BYTE src[2] = {7, 0};
    std::uint32_t dst[2] = {};
    // Pitches are in bytes: 8 for two destination words and 2 for two source pixels, in one row.
    host::ToArgb(dst, 8, src, 2, 2, 1, palette);
    // Alpha 0xFF on top, then red, green and blue; the PC_RESERVED flag does not reach the word.
    EXPECT_EQ(dst[0], 0xFF123456u);
    EXPECT_EQ(dst[1], 0xFF000000u);
}

// Copies within one surface read the source as it was before the copy, with
// and without the colour key, whichever way the blocks overlap.
class OverlappingCopies : public QzTest {};

TEST_F(OverlappingCopies, MatchACopyFromASnapshot) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC d{};
    d.dwSize = kSurfaceDescSize;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = 97;
    d.dwHeight = 41;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    // Colour key 0 to 0 for source blits, used by the keyed rounds.
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> shift(-9, 9), size(1, 80), rows(1, 30);
    const std::size_t area = std::size_t(97) * 41;
    for (int round = 0; round < 200; ++round) {
        // Even rounds use pattern 0 and a keyed copy; odd rounds use pattern 1 and a plain one.
        const std::vector<BYTE> before = Source(rng, area, round % 2, 0);
        std::copy(before.begin(), before.end(), s->bits());
        // Source corner 9..15, destination corner 0..24: both blocks inside.
        const int w = std::min(size(rng), 97 - 24), h = std::min(rows(rng), 41 - 24);
        // shift / 3 lies in -3..3, giving a source corner of 9 to 15; adding -9..9 gives a
        // destination corner of 0 to 24.
        const int sx = 12 + shift(rng) / 3, sy = 12 + shift(rng) / 3;
        const int dx = sx + shift(rng), dy = sy + shift(rng);
        const bool keyed = round % 2 == 0;
        RECT r{sx, sy, sx + w, sy + h};
        ASSERT_EQ(s->BltFast(DWORD(dx), DWORD(dy), s, &r, keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_WAIT), DD_OK);
        std::vector<BYTE> expected = before;
        // The expected image is built from the snapshot alone, so the blit must behave as though
        // it read every source pixel before writing any.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE p = before[std::size_t(sy + y) * 97 + sx + x];
                if (!keyed || p != 0) expected[std::size_t(dy + y) * 97 + dx + x] = p;
            }
        ASSERT_TRUE(SamePixels(expected, std::vector<BYTE>(s->bits(), s->bits() + area), 97))
            << w << " x " << h << " from " << sx << "," << sy << " to " << dx << "," << dy << (keyed ? " keyed" : "");
    }
    s->Release();
    dd->Release();
}

}  // namespace
