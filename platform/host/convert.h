// 8-bit palette-indexed pixels to 32-bit ARGB8888 (0xFFRRGGBB in a 32-bit word),
// the conversion a host does for every picture it shows.
//
// Picked once for the processor: AVX-512 VBMI (64 pixels by byte permutes of
// the palette held in registers) or AVX2 (8 pixels per gather) on x86-64, or the
// portable table (256 entries, eight pixels per 64-bit read). All give exactly
// the words of the plain loop below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace host {

struct Converter {
    const char* name;  // "avx512vbmi", "avx2", "table"
    // h rows of w pixels; pitches in bytes. `keep`, when not null, also receives
    // the 8-bit pixels, rows back to back (w bytes each), in the same pass: a
    // host that keeps the shown frame reads it once. No two buffers may overlap.
    void (*toArgb)(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h,
                   const PALETTEENTRY* palette, BYTE* keep);
};

// The converter in use: the fastest one the processor runs.
const Converter& BestConverter();
// Every converter this processor can run, fastest first, ending with a null name.
const Converter* AvailableConverters();

inline void ToArgb(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h,
                   const PALETTEENTRY* palette, BYTE* keep = nullptr) {
    BestConverter().toArgb(dst, dstPitch, src, srcPitch, w, h, palette, keep);
}

// The plain per-pixel loop that defines the result.
void ToArgbReference(std::uint32_t* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w,
                     int h, const PALETTEENTRY* palette, BYTE* keep = nullptr);

}  // namespace host
