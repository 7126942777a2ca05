// The pixel work of Screen::RotateCopy, apart from its locking.
//
// Every non-zero pixel (x, y) of a w x h block goes to
//   X = dstX + truncate(cos t * dist + cx),  Y = dstY + truncate(cy - sin t * dist)
// with cx = w / 2, cy = h / 2, dx = x - cx, dy = cy - y, dist = sqrt(dx^2 + dy^2),
// direction(dx, dy) in degrees and t = (angle + direction) * 0.017453292, all in
// double precision as written, truncated toward zero; a point outside
// 0 <= X < maxX, 0 <= Y < maxY is dropped and a later pixel overwrites an
// earlier one.
//
// Rotate gives exactly the pixels of reference::Rotate, which evaluates that
// formula pixel by pixel. It is faster in two ways: the distance and the
// direction of (dx, dy) (and the direction's cosine and sine) are kept in a
// table shared by all block sizes, and the cosine and sine of t come from the
// angle-sum formula, whose proven error bound decides every truncation that
// lies farther than the bound from a whole number; the rest go through the
// plain formula (rotation.cpp derives the bound).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace rotation {

// The readable part of the source block, block coordinates [x0, x1) x [y0, y1);
// `bits` points at block pixel (x0, y0).
struct Source {
    const BYTE* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where the rotated pixels go: the block's top-left at (dstX, dstY), points
// kept when 0 <= X < maxX and 0 <= Y < maxY.
struct Target {
    BYTE* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    std::int64_t dstX = 0, dstY = 0, maxX = 0, maxY = 0;
};

void Rotate(const Source& src, const Target& dst, std::int32_t w, std::int32_t h, std::int32_t angle);

namespace reference {
// The formula, pixel by pixel, with the standard functions.
void Rotate(const Source& src, const Target& dst, std::int32_t w, std::int32_t h, std::int32_t angle);
}  // namespace reference

// ---- what tests and benchmarks look at -------------------------------------------

// Non-zero pixels placed so far by Rotate: from the bounded approximation;
// by the formula because the approximation lay too near a whole number; by the
// formula because the pixel lay outside the table or the block's centre
// beyond 2^24.
struct Counts {
    std::uint64_t fast = 0, nearWhole = 0, plain = 0;
};
Counts& Counted();

// Frees the table (the next rotation starts cold); its bytes in use now.
void DropTable();
std::size_t TableBytes();
// Table reach: it holds |dx|, |dy| up to this (dx, dy in [-kReach, kReach)).
constexpr std::int64_t kReach = 256;

// The approximation for one point, as the fast path computes it: the unrounded
// positions vx = cos t * dist + cx and vy = cy - sin t * dist, and a bound that
// the exact evaluation's values lie strictly within.
struct Approximation {
    double vx, vy, bound;
};
Approximation Approximate(std::int32_t angle, std::int64_t dx, std::int64_t dy, std::int64_t cx, std::int64_t cy);
// The formula's own unrounded positions for the point (bound 0).
Approximation Formula(std::int32_t angle, std::int64_t dx, std::int64_t dy, std::int64_t cx, std::int64_t cy);

// The fast path's decision: true, with truncate(v) in *t, when v lies farther
// than `bound` from both whole numbers around it (so every value within the
// bound truncates alike); false when one of them lies within the bound (0
// included, although truncation does not change there) or v is beyond 32 bits.
bool TruncateClear(double v, double bound, std::int32_t* t);

}  // namespace rotation
