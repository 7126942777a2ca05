// Block kernels: plain loops; 16-byte vectors, which every processor of the two
// 64-bit families has (SSE2 on x86-64, NEON on ARM); and on x86-64 AVX2 and
// AVX-512, picked at run time. Other processors get the plain rows.
//
// Rows shorter than a vector go by smaller stores; a row's last partial vector
// is handled by one more vector ending at the row's end (overlapping what was
// written, which writes the same values again), or in the AVX-512 colour-keyed
// copy by a masked load and store. A block whose rows lie back to back (w equal to both
// pitches) goes to the C library's memset / memcpy as one run.
#include "platform/ddraw/pixels.h"

#if defined(__x86_64__)
// QZ_PIXELS_X86 turns on the SSE2 form of Vec16 and the AVX2 and AVX-512 kernels. Every x86-64
// processor has SSE2, so only the two wider sets are checked at run time.
#define QZ_PIXELS_X86 1
#include <immintrin.h>
#elif defined(__ARM_NEON)
// On this path Vec16 is built from NEON, and only the 16-byte and plain sets exist.
#define QZ_PIXELS_NEON 1
#include <arm_neon.h>
#endif

#include <cstdint>
#include <cstring>

namespace pixels {

// ---- the plain loops -------------------------------------------------------------
namespace reference {

// Row y starts at dst + y * pitch, and bytes between w and pitch are never touched, so row padding
// keeps its contents. A w or h of zero or less writes nothing because the loops never run.
void Fill(BYTE* dst, std::ptrdiff_t pitch, int w, int h, BYTE value) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dst[y * pitch + x] = value;
}

// The two pitches may differ: a 10-byte-wide block can be read from a 640-byte-pitch surface and
// written to a 16-byte-pitch buffer.
void Copy(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dst[y * dstPitch + x] = src[y * srcPitch + x];
}

// A source byte equal to `key` leaves its destination byte as it was. With key 0, source 5 0 7
// over destination 1 1 1 gives 5 1 7.
void CopyKeyed(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h, BYTE key) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src[y * srcPitch + x] != key) dst[y * dstPitch + x] = src[y * srcPitch + x];
}

}  // namespace reference

namespace {

// ---- small rows: below one 16-byte vector ---------------------------------------------
inline void FillSmall(BYTE* d, int n, BYTE value) {
    // For n from 8 to 15, two 8-byte stores are made, one at the start and one ending at byte n.
    // For n = 11 they cover bytes 0–7 and 3–10, so every byte gets the same value once or twice.
    // This needs n below 16, or middle bytes would be missed.
    if (n >= 8) {
        // Multiplying by 0x0101010101010101 repeats the byte in all eight lanes without carries,
        // since value is at most 0xFF: 0xAB becomes 0xABABABABABABABAB.
        const std::uint64_t v = 0x0101010101010101ull * value;
        std::memcpy(d, &v, 8);
        std::memcpy(d + n - 8, &v, 8);
    } else if (n >= 4) {
        const std::uint32_t v = 0x01010101u * value;
        std::memcpy(d, &v, 4);
        std::memcpy(d + n - 4, &v, 4);
    } else {
        // Here n is 0 to 3, and a negative n writes nothing.
        for (int x = 0; x < n; ++x) d[x] = value;
    }
}

// Head and tail pieces overlap for n under 16: for n = 12 they are bytes 0–7 and 4–11. Going
// through memcpy into local integers puts no alignment demand on d or s.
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

// ---- plain rows: the C library's memset / memcpy, the colour key byte by byte ------------
inline void FillRowPlain(BYTE* d, int n, BYTE value) {
    // Rows under 16 bytes use the overlapping small stores, and longer rows use memset.
    if (n < 16) return FillSmall(d, n, value);
    std::memset(d, value, std::size_t(n));
}

inline void CopyRowPlain(BYTE* d, const BYTE* s, int n) {
    if (n < 16) return CopySmall(d, s, n);
    std::memcpy(d, s, std::size_t(n));
}

// The plain set copies keyed rows byte by byte at every length, because no library call skips a
// key value.
inline void CopyKeyedRowPlain(BYTE* d, const BYTE* s, int n, BYTE key) { CopyKeyedSmall(d, s, n, key); }

#if defined(QZ_PIXELS_X86) || defined(QZ_PIXELS_NEON)
// ---- 16-byte vector rows -----------------------------------------------------------
struct Vec16 {
#if defined(QZ_PIXELS_X86)
    static constexpr const char* kName = "sse2";
    using T = __m128i;
    static T Splat(BYTE v) { return _mm_set1_epi8(char(v)); }
    static T Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(BYTE* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // `old` where `v` holds the key, `v` elsewhere.
    static T Keyed(T v, T old, T key) {
        // The compare gives 0xFF in each lane where v equals the key and 0 elsewhere. The and /
        // andnot / or then keeps `old` in those lanes and `v` in the rest.
        const T hole = _mm_cmpeq_epi8(v, key);
        return _mm_or_si128(_mm_and_si128(hole, old), _mm_andnot_si128(hole, v));
    }
#else
    static constexpr const char* kName = "neon";
    using T = uint8x16_t;
    static T Splat(BYTE v) { return vdupq_n_u8(v); }
    static T Load(const BYTE* p) { return vld1q_u8(p); }
    static void Store(BYTE* p, T v) { vst1q_u8(p, v); }
    // vbslq takes bits from `old` where the compare mask is set and from `v` elsewhere, which
    // gives the same bytes as the SSE2 form.
    static T Keyed(T v, T old, T key) { return vbslq_u8(vceqq_u8(v, key), old, v); }
#endif
};

// For n = 40 the stores land at 0 and 16, then one more at 24 covers bytes 24–39. Bytes 24–31 are
// written twice with the same value.
inline void FillRowVec16(BYTE* d, int n, BYTE value) {
    if (n < 16) return FillSmall(d, n, value);
    const Vec16::T v = Vec16::Splat(value);
    int x = 0;
    for (; x + 16 <= n; x += 16) Vec16::Store(d + x, v);
    if (x < n) Vec16::Store(d + n - 16, v);
}

// Copying the overlapping tail again gives the same bytes, because the kernels assume the source
// and destination blocks do not overlap.
inline void CopyRowVec16(BYTE* d, const BYTE* s, int n) {
    if (n < 16) return CopySmall(d, s, n);
    int x = 0;
    for (; x + 16 <= n; x += 16) Vec16::Store(d + x, Vec16::Load(s + x));
    if (x < n) Vec16::Store(d + n - 16, Vec16::Load(s + n - 16));
}

// Writes the destination's own value where the source holds the key: the last,
// overlapping vector writes again what the one before it wrote.
inline void KeyedVec16(BYTE* d, const BYTE* s, Vec16::T key) {
    Vec16::Store(d, Vec16::Keyed(Vec16::Load(s), Vec16::Load(d), key));
}

// Rows under 16 bytes go byte by byte. For n = 20 the vectors start at 0 and 4.
inline void CopyKeyedRowVec16(BYTE* d, const BYTE* s, int n, BYTE key) {
    if (n < 16) return CopyKeyedSmall(d, s, n, key);
    const Vec16::T k = Vec16::Splat(key);
    int x = 0;
    for (; x + 16 <= n; x += 16) KeyedVec16(d + x, s + x, k);
    if (x < n) KeyedVec16(d + n - 16, s + n - 16, k);
}
#endif

#if defined(QZ_PIXELS_X86)
// ---- AVX2 rows ---------------------------------------------------------------------
__attribute__((target("avx2"))) inline void FillRowAvx2(BYTE* d, int n, BYTE value) {
    // Each width falls to the next narrower row function: under 32 bytes to the 16-byte rows,
    // which themselves drop to the small stores under 16. So any length gets the widest vector
    // that fits.
    if (n < 32) return FillRowVec16(d, n, value);
    const __m256i v = _mm256_set1_epi8(char(value));
    int x = 0;
    for (; x + 32 <= n; x += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), v);
    if (x < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), v);
}

__attribute__((target("avx2"))) inline void CopyRowAvx2(BYTE* d, const BYTE* s, int n) {
    if (n < 32) return CopyRowVec16(d, s, n);
    int x = 0;
    for (; x + 32 <= n; x += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)));
    // For n = 70 the full vectors start at 0 and 32, and the tail vector at 38 covers bytes 38–69.
    if (x < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32)));
}

__attribute__((target("avx2"))) inline void KeyedVectorAvx2(BYTE* d, const BYTE* s, __m256i key) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    // blendv takes `old` in lanes whose compare byte has its top bit set, which are the lanes
    // where the source equals the key, and takes `v` elsewhere.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi8(v, key)));
}

__attribute__((target("avx2"))) inline void CopyKeyedRowAvx2(BYTE* d, const BYTE* s, int n, BYTE key) {
    if (n < 32) return CopyKeyedRowVec16(d, s, n, key);
    const __m256i k = _mm256_set1_epi8(char(key));
    int x = 0;
    for (; x + 32 <= n; x += 32) KeyedVectorAvx2(d + x, s + x, k);
    if (x < n) KeyedVectorAvx2(d + n - 32, s + n - 32, k);
}

// ---- AVX-512 rows: masked tails --------------------------------------------------
#define QZ_AVX512 __attribute__((target("avx512f,avx512bw,avx2")))

// The low n bits are set: n = 5 gives 0b11111. For n of 64 or more the full mask is returned
// directly, because shifting a 64-bit value by 64 is undefined in C++.
QZ_AVX512 inline __mmask64 TailMask(int n) { return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1; }

// Fills and copies end rows with an overlapping vector rather than a masked
// store: masked stores are slow on some processors that have AVX-512.
QZ_AVX512 inline void FillRowAvx512(BYTE* d, int n, BYTE value) {
    // Rows under 64 bytes go to the AVX2 path, which can fall further to the 16-byte and small
    // rows.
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

// There is no short-row fallback here: a row under 64 bytes skips the loop and is handled by the
// masked tail alone. The store mask holds only the lanes whose source differs from the key, so key
// lanes are never written and the destination is never loaded.
QZ_AVX512 inline void CopyKeyedRowAvx512(BYTE* d, const BYTE* s, int n, BYTE key) {
    const __m512i k = _mm512_set1_epi8(char(key));
    int x = 0;
    for (; x + 64 <= n; x += 64) {
        const __m512i v = _mm512_loadu_si512(s + x);
        _mm512_mask_storeu_epi8(d + x, _mm512_cmpneq_epi8_mask(v, k), v);
    }
    if (x < n) {
        // For n = 100 the loop covers bytes 0–63, and the tail has x = 64 and a 36-bit mask. The
        // masked load reads no byte past the row's end, and masking the compare by m keeps lanes
        // beyond the row out of the store.
        const __mmask64 m = TailMask(n - x);
        const __m512i v = _mm512_maskz_loadu_epi8(m, s + x);
        _mm512_mask_storeu_epi8(d + x, _mm512_mask_cmpneq_epi8_mask(m, v, k), v);
    }
}

#endif

// ---- blocks ------------------------------------------------------------------------
// Each kernel set is the same three loops over rows, instantiated with its rows.
#define QZ_BLOCK_KERNELS(suffix, attributes)                                                                          \
    attributes void Fill##suffix(BYTE* dst, std::ptrdiff_t pitch, int w, int h, BYTE value) {                         \
        if (w <= 0 || h <= 0) return;                                                                                 \
        if (w == pitch) return void(std::memset(dst, value, std::size_t(w) * std::size_t(h)));                        \
        for (int y = 0; y < h; ++y, dst += pitch) FillRow##suffix(dst, w, value);                                     \
    }                                                                                                                 \
    attributes void Copy##suffix(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, \
                                 int h) {                                                                             \
        if (w <= 0 || h <= 0) return;                                                                                 \
        if (w == dstPitch && w == srcPitch) return void(std::memcpy(dst, src, std::size_t(w) * std::size_t(h)));      \
        for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) CopyRow##suffix(dst, src, w);                   \
    }                                                                                                                 \
    attributes void CopyKeyed##suffix(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch,   \
                                      int w, int h, BYTE key) {                                                       \
        if (w <= 0 || h <= 0) return;                                                                                 \
        if (w == dstPitch && w == srcPitch && std::int64_t(w) * h <= 0x7FFFFFFF) {                                    \
            CopyKeyedRow##suffix(dst, src, w* h, key);                                                                \
            return;                                                                                                   \
        }                                                                                                             \
        for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) CopyKeyedRow##suffix(dst, src, w, key);         \
    }

#if defined(QZ_PIXELS_X86)
// Each block kernel returns at once when w or h is zero or less. When w equals the pitches, the
// rows are back to back and the block goes as one run of w * h bytes. The keyed copy then treats
// the block as one long row only if w * h fits an int: 640 x 480 gives 307,200. The target
// attribute lets these functions call the AVX2 and AVX-512 row functions.
QZ_BLOCK_KERNELS(Avx2, __attribute__((target("avx2"))))
QZ_BLOCK_KERNELS(Avx512, QZ_AVX512)
constexpr Kernels kAvx512{"avx512", FillAvx512, CopyAvx512, CopyKeyedAvx512};
constexpr Kernels kAvx2{"avx2", FillAvx2, CopyAvx2, CopyKeyedAvx2};
#endif
#if defined(QZ_PIXELS_X86) || defined(QZ_PIXELS_NEON)
// The 16-byte kernels need no target attribute, because SSE2 and NEON are part of the baseline of
// these targets.
QZ_BLOCK_KERNELS(Vec16, )
constexpr Kernels kVec16{Vec16::kName, FillVec16, CopyVec16, CopyKeyedVec16};
#endif
// The plain set is built on every processor and is always the last set filled in.
QZ_BLOCK_KERNELS(Plain, )
constexpr Kernels kPlain{"plain", FillPlain, CopyPlain, CopyKeyedPlain};

// The sets run widest first. There are five slots for at most four sets, so at least one
// zero-initialised entry with a null name always ends the list.
struct Table {
    Kernels sets[5] = {};
    Table() {
        int n = 0;
#if defined(QZ_PIXELS_X86)
        // The AVX-512 set needs BW as well as F, because its byte compares and masked byte loads
        // and stores are BW instructions.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) sets[n++] = kAvx512;
        if (__builtin_cpu_supports("avx2")) sets[n++] = kAvx2;
#endif
#if defined(QZ_PIXELS_X86) || defined(QZ_PIXELS_NEON)
        sets[n++] = kVec16;
#endif
        sets[n++] = kPlain;
    }
};

// The function-local static builds the table on first use, and C++ makes that start-up safe across
// threads. So the processor checks run once.
const Table& Sets() {
    static const Table table;
    return table;
}

}  // namespace

const Kernels& Best() {
    // The reference to the first slot stays valid, because the table is static and is never
    // changed after it is built.
    static const Kernels& best = Sets().sets[0];
    return best;
}

// Callers walk the returned array until they reach the entry with a null name.
const Kernels* Available() { return Sets().sets; }

}  // namespace pixels
