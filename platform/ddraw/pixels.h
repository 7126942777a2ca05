// Block kernels of the in-memory DirectDraw: fills, copies and colour-keyed
// copies of 8-bit pixels, row by row with vector loads and stores.
//
// One set of kernels is picked once for the processor: on x86-64 AVX-512 (BW),
// AVX2 or the baseline SSE2; on 64-bit ARM NEON; elsewhere the plain rows (the
// C library's memset / memcpy per row, the colour key byte by byte), which
// every build also offers. Every set gives exactly the pixels of the plain loops
// below; tests compare each set the processor can run against them.
//
// Blocks are h rows of w bytes, rows `pitch` bytes apart. The kernels assume
// that source and destination blocks do not overlap; the caller handles
// overlapping blocks on one surface.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace pixels {

struct Kernels {
    const char* name;  // "avx512", "avx2", "sse2", "neon", "plain"
    void (*fill)(BYTE* dst, std::ptrdiff_t pitch, int w, int h, BYTE value);
    void (*copy)(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h);
    // Leaves out source pixels equal to `key`.
    void (*copyKeyed)(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h,
                      BYTE key);
};

// The set in use: the widest one the processor runs.
const Kernels& Best();

// Every set this processor can run, widest first, ending with a null name.
const Kernels* Available();

// The plain loops that define the results.
namespace reference {
void Fill(BYTE* dst, std::ptrdiff_t pitch, int w, int h, BYTE value);
void Copy(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h);
void CopyKeyed(BYTE* dst, std::ptrdiff_t dstPitch, const BYTE* src, std::ptrdiff_t srcPitch, int w, int h, BYTE key);
}  // namespace reference

}  // namespace pixels
