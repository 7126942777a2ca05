// Block kernels: plain loops, the x86-64 baseline (SSE2), AVX2 and AVX-512.
//
// Rows shorter than a vector go by smaller stores; a row's last partial vector
// is handled by one more vector ending at the row's end (overlapping what was
// written, which writes the same values again), or in the AVX-512 colour-keyed
// copy by a masked load and store. A block whose rows lie back to back (w equal to both
// pitches) goes to the C library's memset / memcpy as one run.
#include "platform/pixels.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace pixels {

// ---- the plain loops -------------------------------------------------------------
namespace reference {

// Byte-at-a-time kernels that give the same results as the vector kernels; the loops do nothing
// when w or h is zero or below.
void Fill(BYTE* dst, std::ptrdiff_t pitch, int w, int h, BYTE value) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dst[y * pitch + x] = value;
}

void Copy(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dst[y * dstPitch + x] = src[y * srcPitch + x];
}

// A source byte equal to key leaves the destination byte untouched, and every other byte is
// copied.
void CopyKeyed(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h, BYTE key) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src[y * srcPitch + x] != key) dst[y * dstPitch + x] = src[y * srcPitch + x];
}

}  // namespace reference

namespace {

// ---- small rows: below one SSE vector ----------------------------------------------
inline void FillSmall(BYTE* d, int n, BYTE value) {
    // Two stores that may overlap cover any length from 8 to 15: n = 11 writes bytes 0..7 and then
    // 3..10. Multiplying by 0x0101010101010101 repeats the byte in every lane, so 0xAB gives
    // 0xABAB...AB.
    if (n >= 8) {
        const std::uint64_t v = 0x0101010101010101ull * value;
        std::memcpy(d, &v, 8);
        std::memcpy(d + n - 8, &v, 8);
    } else if (n >= 4) {
        const std::uint32_t v = 0x01010101u * value;
        std::memcpy(d, &v, 4);
        std::memcpy(d + n - 4, &v, 4);
    } else {
        for (int x = 0; x < n; ++x) d[x] = value;
    }
}

// The same overlapping halves as FillSmall; both halves are read before either is written, so n =
// 6 reads bytes 0..3 and 2..5 and then writes them.
inline void CopySmall(BYTE* d, const BYTE* s, int n) {
    if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else {
        for (int x = 0; x < n; ++x) d[x] = s[x];
    }
}

inline void CopyKeyedSmall(BYTE* d, const BYTE* s, int n, BYTE key) {
    for (int x = 0; x < n; ++x)
        if (s[x] != key) d[x] = s[x];
}

// ---- SSE2 rows ---------------------------------------------------------------------
inline void FillRowSse2(BYTE* d, int n, BYTE value) {
    // Below 16 bytes no vector fits, so the overlapping scalar stores take the row.
    if (n < 16) return FillSmall(d, n, value);
    const __m128i v = _mm_set1_epi8(char(value));
    int x = 0;
    for (; x + 16 <= n; x += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
    // A partial end takes one more vector ending at n, which rewrites bytes already filled: n = 40
    // stores at 0 and 16, then at 24 to cover 24..39.
    if (x < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), v);
}

inline void CopyRowSse2(BYTE* d, const BYTE* s, int n) {
    if (n < 16) return CopySmall(d, s, n);
    int x = 0;
    for (; x + 16 <= n; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)));
    if (x < n)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
}

// Writes the destination's own value where the source holds the key: the last,
// overlapping vector writes again what the one before it wrote.
inline void KeyedVectorSse2(BYTE* d, const BYTE* s, __m128i key) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    // hole is 0xFF where the source byte equals key. AND and ANDNOT then pick old there and the
    // source elsewhere, which builds a byte blend from SSE2 operations. Rewriting an overlapped
    // lane does no harm because that lane already holds the merged value.
    const __m128i hole = _mm_cmpeq_epi8(v, key);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(hole, old), _mm_andnot_si128(hole, v)));
}

inline void CopyKeyedRowSse2(BYTE* d, const BYTE* s, int n, BYTE key) {
    if (n < 16) return CopyKeyedSmall(d, s, n, key);
    const __m128i k = _mm_set1_epi8(char(key));
    int x = 0;
    for (; x + 16 <= n; x += 16) KeyedVectorSse2(d + x, s + x, k);
    // For n = 20 this merges bytes 0..15 and then 4..19.
    if (x < n) KeyedVectorSse2(d + n - 16, s + n - 16, k);
}

// ---- AVX2 rows ---------------------------------------------------------------------
__attribute__((target("avx2"))) inline void FillRowAvx2(BYTE* d, int n, BYTE value) {
    // Rows below 32 bytes drop to the SSE2 row, which in turn drops to the small path below 16.
    if (n < 32) return FillRowSse2(d, n, value);
    const __m256i v = _mm256_set1_epi8(char(value));
    int x = 0;
    for (; x + 32 <= n; x += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), v);
    if (x < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), v);
}

__attribute__((target("avx2"))) inline void CopyRowAvx2(BYTE* d, const BYTE* s, int n) {
    if (n < 32) return CopyRowSse2(d, s, n);
    int x = 0;
    for (; x + 32 <= n; x += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)));
    if (x < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32)));
}

__attribute__((target("avx2"))) inline void KeyedVectorAvx2(BYTE* d, const BYTE* s, __m256i key) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    // blendv takes old in each byte whose compare mask has its top bit set, so bytes equal to key
    // keep the destination.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi8(v, key)));
}

__attribute__((target("avx2"))) inline void CopyKeyedRowAvx2(BYTE* d, const BYTE* s, int n, BYTE key) {
    if (n < 32) return CopyKeyedRowSse2(d, s, n, key);
    const __m256i k = _mm256_set1_epi8(char(key));
    int x = 0;
    for (; x + 32 <= n; x += 32) KeyedVectorAvx2(d + x, s + x, k);
    if (x < n) KeyedVectorAvx2(d + n - 32, s + n - 32, k);
}

// ---- AVX-512 rows: masked tails --------------------------------------------------
#define QZ_AVX512 __attribute__((target("avx512f,avx512bw,avx2")))

// The low n bits are set, so n = 5 gives 0x1F. The n >= 64 case is handled apart because shifting
// a 64-bit value by 64 is undefined; the keyed row only calls this with 1..63.
QZ_AVX512 inline __mmask64 TailMask(int n) { return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1; }

// Fills and copies end rows with an overlapping vector rather than a masked
// store: masked stores are slow on some processors that have AVX-512.
QZ_AVX512 inline void FillRowAvx512(BYTE* d, int n, BYTE value) {
    if (n < 64) return FillRowAvx2(d, n, value);
    const __m512i v = _mm512_set1_epi8(char(value));
    int x = 0;
    for (; x + 64 <= n; x += 64) _mm512_storeu_si512(d + x, v);
    if (x < n) _mm512_storeu_si512(d + n - 64, v);
}

QZ_AVX512 inline void CopyRowAvx512(BYTE* d, const BYTE* s, int n) {
    if (n < 64) return CopyRowAvx2(d, s, n);
    int x = 0;
    for (; x + 64 <= n; x += 64) _mm512_storeu_si512(d + x, _mm512_loadu_si512(s + x));
    if (x < n) _mm512_storeu_si512(d + n - 64, _mm512_loadu_si512(s + n - 64));
}

// There is no small-row fallback: a row under 64 bytes skips the loop and is done by the masked
// tail alone. The masked store writes only bytes that differ from key, so the destination never
// has to be loaded.
QZ_AVX512 inline void CopyKeyedRowAvx512(BYTE* d, const BYTE* s, int n, BYTE key) {
    const __m512i k = _mm512_set1_epi8(char(key));
    int x = 0;
    for (; x + 64 <= n; x += 64) {
        const __m512i v = _mm512_loadu_si512(s + x);
        _mm512_mask_storeu_epi8(d + x, _mm512_cmpneq_epi8_mask(v, k), v);
    }
    if (x < n) {
        const __mmask64 m = TailMask(n - x);
        // The zero-masking load reads nothing past n. The compare is masked by m as well, so the
        // zeroed lanes beyond the row, which differ from any nonzero key, are never stored.
        const __m512i v = _mm512_maskz_loadu_epi8(m, s + x);
        _mm512_mask_storeu_epi8(d + x, _mm512_mask_cmpneq_epi8_mask(m, v, k), v);
    }
}

// ---- blocks ------------------------------------------------------------------------
// Each kernel set is the same three loops over rows, instantiated with its rows.
#define QZ_BLOCK_KERNELS(suffix, attributes)                                                                       \
    attributes void Fill##suffix(BYTE* dst, std::ptrdiff_t pitch, int w, int h, BYTE value) {                     \
        if (w <= 0 || h <= 0) return;                                                                              \
        if (w == pitch) return void(std::memset(dst, value, std::size_t(w) * std::size_t(h)));                     \
        for (int y = 0; y < h; ++y, dst += pitch) FillRow##suffix(dst, w, value);                                  \
    }                                                                                                              \
    attributes void Copy##suffix(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch,     \
                                 int w, int h) {                                                                   \
        if (w <= 0 || h <= 0) return;                                                                              \
        if (w == dstPitch && w == srcPitch) return void(std::memcpy(dst, src, std::size_t(w) * std::size_t(h)));   \
        for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) CopyRow##suffix(dst, src, w);                \
    }                                                                                                              \
    attributes void CopyKeyed##suffix(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src,                         \
                                      std::ptrdiff_t srcPitch, int w, int h, BYTE key) {                           \
        if (w <= 0 || h <= 0) return;                                                                              \
        if (w == dstPitch && w == srcPitch && std::int64_t(w) * h <= 0x7FFFFFFF) {                                 \
            CopyKeyedRow##suffix(dst, src, w * h, key);                                                            \
            return;                                                                                                \
        }                                                                                                          \
        for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) CopyKeyedRow##suffix(dst, src, w, key);      \
    }

// In every set, a w or h of zero or below does nothing. Fill takes the memset run when w equals
// its pitch, and Copy when w equals both pitches. The keyed copy treats contiguous rows as one row
// of w*h bytes only while that fits the int row length: 40,000 by 60,000 is 2.4 billion, so that
// block goes row by row.
QZ_BLOCK_KERNELS(Sse2, )
QZ_BLOCK_KERNELS(Avx2, __attribute__((target("avx2"))))
QZ_BLOCK_KERNELS(Avx512, QZ_AVX512)

constexpr Kernels kAvx512{"avx512", FillAvx512, CopyAvx512, CopyKeyedAvx512};
constexpr Kernels kAvx2{"avx2", FillAvx2, CopyAvx2, CopyKeyedAvx2};
constexpr Kernels kSse2{"sse2", FillSse2, CopySse2, CopyKeyedSse2};

// Lists the sets the processor can run, fastest first and ending in SSE2, the x86-64 baseline. At
// least one and at most three slots are filled; the fourth slot, and any other unfilled one, stays
// value-initialized.
struct Table {
    Kernels sets[4] = {};
    Table() {
        int n = 0;
        // The byte-wise AVX-512 operations used above, set1_epi8 and the byte masks and compares,
        // need AVX512BW as well as AVX512F.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) sets[n++] = kAvx512;
        if (__builtin_cpu_supports("avx2")) sets[n++] = kAvx2;
        sets[n++] = kSse2;
    }
};

const Table& Sets() {
    // Built once, on first use, through the thread-safe initialization of a function-local static.
    static const Table table;
    return table;
}

}  // namespace

const Kernels& Best() {
    // Entry 0 is the fastest supported set, and it is SSE2 when nothing faster is present.
    static const Kernels& best = Sets().sets[0];
    return best;
}

// The four-entry array in order of preference; the entries after the supported sets are
// value-initialized.
const Kernels* Available() { return Sets().sets; }

}  // namespace pixels
