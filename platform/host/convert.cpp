// 8-bit to ARGB8888 conversion: the plain loop, a table, and on x86-64 AVX2
// gathers and AVX-512 VBMI byte permutes.
#include "platform/host/convert.h"

#if defined(__x86_64__)
#define QZ_CONVERT_X86 1
#include <immintrin.h>
#endif

#include <cstring>

namespace host {
namespace {

// One palette entry as 0xFFRRGGBB with alpha always full; every converter must give exactly these
// words.
inline std::uint32_t Argb(const PALETTEENTRY& e) {
    return 0xFF000000u | std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | std::uint32_t(e.peBlue);
}

// Pitches are in bytes, so the row is found by byte offset, not by word index.
inline std::uint32_t* Row(std::uint32_t* dst, std::ptrdiff_t pitch, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<BYTE*>(dst) + std::ptrdiff_t(y) * pitch);
}

void MakeTable(std::uint32_t (&table)[256], const PALETTEENTRY* palette) {
    for (int i = 0; i < 256; ++i) table[i] = Argb(palette[i]);
}

// Eight pixels from one 64-bit read.
inline void TableRow(std::uint32_t* d, const BYTE* s, int w, const std::uint32_t (&table)[256], BYTE* keep) {
    // Eight indexes come from one 8-byte memcpy, and the same 8 bytes are written to `keep` in one
    // store.
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        std::uint64_t v;
        std::memcpy(&v, s + x, 8);
        if (keep) std::memcpy(keep + x, &v, 8);
        d[x + 0] = table[v & 0xFF];
        d[x + 1] = table[(v >> 8) & 0xFF];
        d[x + 2] = table[(v >> 16) & 0xFF];
        d[x + 3] = table[(v >> 24) & 0xFF];
        d[x + 4] = table[(v >> 32) & 0xFF];
        d[x + 5] = table[(v >> 40) & 0xFF];
        d[x + 6] = table[(v >> 48) & 0xFF];
        d[x + 7] = table[v >> 56];
    }
    // The 0 to 7 pixels left after the groups of eight, one at a time.
    for (; x < w; ++x) {
        if (keep) keep[x] = s[x];
        d[x] = table[s[x]];
    }
}

// The row of `keep` for row y, or null.
inline BYTE* KeepRow(BYTE* keep, int w, int y) { return keep ? keep + std::ptrdiff_t(y) * w : nullptr; }

void ToArgbTable(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h,
                 const PALETTEENTRY* palette, BYTE* keep) {
    // An empty area writes nothing and does not read the palette.
    if (w <= 0 || h <= 0) return;
    std::uint32_t table[256];
    MakeTable(table, palette);
    for (int y = 0; y < h; ++y)
        TableRow(Row(dst, dstPitch, y), src + std::ptrdiff_t(y) * srcPitch, w, table, KeepRow(keep, w, y));
}

#if defined(QZ_CONVERT_X86)
// ---- AVX2: eight table words per gather ----------------------------------------------
__attribute__((target("avx2"))) void ToArgbAvx2(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src,
                                                std::ptrdiff_t srcPitch, int w, int h, const PALETTEENTRY* palette,
                                                BYTE* keep) {
    if (w <= 0 || h <= 0) return;
    alignas(32) std::uint32_t table[256];
    MakeTable(table, palette);
    // The gather takes int indexes scaled by 4, so entries are addressed as 32-bit words from this
    // base.
    const int* base = reinterpret_cast<const int*>(table);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* d = Row(dst, dstPitch, y);
        const BYTE* s = src + std::ptrdiff_t(y) * srcPitch;
        BYTE* k = KeepRow(keep, w, y);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            // Eight index bytes; _mm256_cvtepu8_epi32 zero-extends them into eight lanes of
            // 0..255, so every gather stays inside the table.
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x));
            if (k) _mm_storel_epi64(reinterpret_cast<__m128i*>(k + x), bytes);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                                _mm256_i32gather_epi32(base, _mm256_cvtepu8_epi32(bytes), 4));
        }
        for (; x < w; ++x) {
            if (k) k[x] = s[x];
            d[x] = table[s[x]];
        }
    }
}

// ---- AVX-512 VBMI: the palette's red, green and blue planes in registers ------------
#define QZ_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Each channel's 256 bytes spread over four 64-byte registers, so a lookup reads no memory.
struct Planes {
    __m512i red[4], green[4], blue[4];  // entries 0..63, 64..127, 128..191, 192..255
};

// Bytes of one plane for 64 indexes: two 128-entry permutes, picked by bit 7.
QZ_VBMI inline __m512i Look(const __m512i (&plane)[4], __m512i index, __mmask64 high) {
    // Each permute uses the low 7 bits of an index to pick from 128 bytes in two registers. `lo`
    // serves indexes 0..127, `hi` serves 128..255, and bit 7 in `high` chooses between them. Index
    // 200 has low bits 72, which is byte 8 of plane[3], entry 192 + 8 = 200.
    const __m512i lo = _mm512_permutex2var_epi8(plane[0], index, plane[1]);
    const __m512i hi = _mm512_permutex2var_epi8(plane[2], index, plane[3]);
    return _mm512_mask_blend_epi8(high, lo, hi);
}

// 64 pixels into four vectors of 16 words, in order. The interleaving unpacks
// work within 128-bit lanes, so the indexes are first moved (a 4 x 4 transpose
// of 32-bit groups) to where the unpacks put them back in order.
QZ_VBMI inline void Convert64(__m512i index, const Planes& p, __m512i (&out)[4]) {
    // Output dwords 0..3 take input dwords 0, 4, 8 and 12, so lane 0 holds pixels 0-3, 16-19,
    // 32-35 and 48-51. Each unpack below takes one quarter of every lane, so out[0] gets pixels
    // 0-15, out[1] 16-31, out[2] 32-47 and out[3] 48-63.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    index = _mm512_maskz_permutexvar_epi32(0xFFFF, order, index);  // (unmasked form: a false warning in GCC 12)
    // The top bit of each byte, set for indexes 128..255. It is taken after the move so that each
    // bit lines up with its byte.
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i r = Look(p.red, index, high);
    const __m512i g = Look(p.green, index, high);
    const __m512i b = Look(p.blue, index, high);
    const __m512i a = _mm512_set1_epi8(char(0xFF));
    // The interleaves put each pixel's bytes in memory as B, G, R, A, which an x86 word reads as
    // 0xAARRGGBB, with A at 0xFF as in Argb.
    const __m512i bgLo = _mm512_unpacklo_epi8(b, g), bgHi = _mm512_unpackhi_epi8(b, g);
    const __m512i raLo = _mm512_unpacklo_epi8(r, a), raHi = _mm512_unpackhi_epi8(r, a);
    out[0] = _mm512_unpacklo_epi16(bgLo, raLo);
    out[1] = _mm512_unpackhi_epi16(bgLo, raLo);
    out[2] = _mm512_unpacklo_epi16(bgHi, raHi);
    out[3] = _mm512_unpackhi_epi16(bgHi, raHi);
}

QZ_VBMI void ToArgbVbmi(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w,
                        int h, const PALETTEENTRY* palette, BYTE* keep) {
    if (w <= 0 || h <= 0) return;
    // Per-channel arrays aligned to 64 bytes, so the aligned 512-bit loads below are allowed.
    alignas(64) BYTE planes[3][256];
    for (int i = 0; i < 256; ++i) {
        planes[0][i] = palette[i].peRed;
        planes[1][i] = palette[i].peGreen;
        planes[2][i] = palette[i].peBlue;
    }
    Planes p;
    for (int k = 0; k < 4; ++k) {
        p.red[k] = _mm512_load_si512(planes[0] + 64 * k);
        p.green[k] = _mm512_load_si512(planes[1] + 64 * k);
        p.blue[k] = _mm512_load_si512(planes[2] + 64 * k);
    }
    __m512i out[4];
    for (int y = 0; y < h; ++y) {
        std::uint32_t* d = Row(dst, dstPitch, y);
        const BYTE* s = src + std::ptrdiff_t(y) * srcPitch;
        BYTE* k = KeepRow(keep, w, y);
        int x = 0;
        for (; x + 64 <= w; x += 64) {
            const __m512i index = _mm512_loadu_si512(s + x);
            if (k) _mm512_storeu_si512(k + x, index);
            Convert64(index, p, out);
            for (int k = 0; k < 4; ++k) _mm512_storeu_si512(d + x + 16 * k, out[k]);
        }
        if (x < w) {
            // The last pixels of the row: masked loads and stores.
            const int n = w - x;
            // n is 1..63 here, so the shift stays below 64. Bytes past the row are not read and
            // come in as index 0, which is converted but never stored.
            const __mmask64 m = (__mmask64(1) << n) - 1;
            const __m512i index = _mm512_maskz_loadu_epi8(m, s + x);
            if (k) _mm512_mask_storeu_epi8(k + x, m, index);
            Convert64(index, p, out);
            // Only vectors holding some of the n pixels are stored, the last one masked to its
            // remainder: n = 40 stores 16, 16, then 8 words.
            for (int k = 0; k < 4 && 16 * k < n; ++k) {
                const int m = n - 16 * k >= 16 ? 16 : n - 16 * k;
                _mm512_mask_storeu_epi32(d + x + 16 * k, __mmask16((1u << m) - 1), out[k]);
            }
        }
    }
}

#endif

// Filled in the order VBMI, table, AVX2, so entry 0, which BestConverter uses, is VBMI where the
// processor has it and the table otherwise. At most three entries are filled; the zeroed one after
// the last, with its null name, ends the list for AvailableConverters.
struct Table {
    Converter sets[4] = {};
    Table() {
        int n = 0;
#if defined(QZ_CONVERT_X86)
        // All three AVX-512 features are checked: F for the 512-bit operations, BW for byte blends
        // and masked byte loads and stores, VBMI for the byte permutes.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vbmi"))
            sets[n++] = {"avx512vbmi", ToArgbVbmi};
#endif
        sets[n++] = {"table", ToArgbTable};
#if defined(QZ_CONVERT_X86)
        if (__builtin_cpu_supports("avx2")) sets[n++] = {"avx2", ToArgbAvx2};
#endif
    }
};

const Table& Sets() {
    // Built on the first call, when the processor checks run; a function-local static is
    // initialised once even across threads.
    static const Table table;
    return table;
}

}  // namespace

// The per-pixel definition the other converters match; w or h of 0 or less runs no iterations.
void ToArgbReference(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w,
                     int h, const PALETTEENTRY* palette, BYTE* keep) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE index = src[std::ptrdiff_t(y) * srcPitch + x];
            if (keep) keep[std::ptrdiff_t(y) * w + x] = index;
            Row(dst, dstPitch, y)[x] = Argb(palette[index]);
        }
}

const Converter& BestConverter() {
    // Bound once, so every later call uses the same converter.
    static const Converter& best = Sets().sets[0];
    return best;
}

const Converter* AvailableConverters() { return Sets().sets; }

}  // namespace host
