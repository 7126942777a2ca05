// Rotation of a block's pixels: the plain formula and its fast equivalent.
//
// The fast path places a pixel from an approximation of its unrounded position
// whenever every value within the approximation's error bound truncates to the
// same whole number; it then lands exactly where the formula puts it. Other
// pixels (the approximation near a whole number, a pixel outside the table, a
// call outside the bound's range) are placed by the formula itself.
//
// ---- the approximation and its error bound ----
//
// Notation: u = 2^-53 (half an ulp of 1); fl(e) is e rounded to double; every
// named quantity below is a double unless called real. A = angle, D = the
// direction of (dx, dy) in degrees, K = 0.017453292 (the double constant),
// d = dist (the same double in both evaluations), c = cx or cy (a whole number).
//
// The formula computes
//   t  = fl(fl(A + D) * K),  Cg = cos(t),  Sg = sin(t)        (library functions)
//   VX = fl(fl(Cg * d) + c), VY = fl(c - fl(Sg * d))
// The approximation computes, with a' = fl(A * K) once per call and
// b' = fl(D * K) once per (dx, dy) (kept in the table),
//   ca = cos(a'), sa = sin(a'), cb = cos(b'), sb = sin(b')    (library functions)
//   C  = fl(fl(ca * cb) - fl(sa * sb)),  S = fl(fl(sa * cb) + fl(ca * sb))
//   vx = fl(fl(C * d) + c),              vy = fl(c - fl(S * d))
//
// Assumption L: the library's sin and cos are within 1 ulp of the true value
// (glibc and musl document at most 1 ulp for double sin and cos); for results in
// [-1, 1] that is an absolute error of at most 2u.
//
// Let a = A * K and b = D * K (real products); |b| <= 360 K < 6.3.
//  1. t = (A + D)(1 + e1) K (1 + e2) with |e1|, |e2| <= u, so
//     |t - (a + b)| <= (2u + u^2)(|a| + |b|), and as cos is 1-Lipschitz,
//     |cos t - cos(a + b)| <= (2u + u^2)(|a| + |b|).
//  2. |a' - a| <= u|a| and |b' - b| <= u|b|, so
//     |cos(a + b) - cos(a' + b')| <= u(|a| + |b|).
//  3. cos(a' + b') = cos a' cos b' - sin a' sin b'. By L each factor is within 2u
//     of its library value, and all of them are at most 1 + 2u in size:
//     |ca cb - cos a' cos b'| <= 2u(1 + 2u) + 2u, the same for the sine
//     product, together <= 8u + 8u^2.
//  4. The three roundings in C add at most u|ca cb| + u|sa sb| + u|C| <= 4u + 8u^2.
//  Together, with L once more for Cg against cos t:
//     |C - Cg| <= E = u (3(|a| + |b|) + 14) + u^2 (|a| + |b| + 16)
//              <= u (3.01 |a| + 33)     (|b| < 6.3; |a| < 3.8e7, so u^2 terms
//                                         are below 0.01 u |a| + 0.01 u)
//  The sine is the same case: sin(a' + b') = sin a' cos b' + cos a' sin b'.
//  5. |fl(C d) - fl(Cg d)| <= E d + u d (|C| + |Cg|) <= E d + u d (2 + E + 2u).
//  6. The final addition or subtraction rounds once in each evaluation:
//     |vx - VX| <= E d + u d (2 + E + 2u) + u (|fl(C d) + c| + |fl(Cg d) + c|)
//              <= E d + 4.01 u d + 2 u |c|        (E < 1e-8)
//              <= u ((3.01 |a| + 37.1) d + 2 |c|).
// The code uses the bound  B = u ((4 |a'| + 64) d + 4 m + 4)  with
// m = max(|cx|, |cy|): at least 1.3 times the derived one in every term (|a'|
// differs from |a| by u|a|), so the few roundings in computing B itself (a
// relative 4u) and in forming 1 - B (at most u/2 < B / 8, as B >= 4u) are
// covered.
//
// The decision: with t = truncate(v) and f = |v - t| (exact: the fractional part
// of a double is a double), v lies strictly between two consecutive whole
// numbers at a distance of more than B from both when B < f < 1 - B; then the
// formula's value, within B of v, lies between the same two and truncates to
// the same t (truncation toward zero is constant between consecutive whole
// numbers; the pair (-1, 1) around 0 is split at 0 too, which only costs a few
// plain evaluations). Positions must fit 32 bits for the truncation: the fast
// path takes calls with m <= 2^24 only (d < 2^10 in the table).
//
// How often the formula is needed: B is about 1e-14 for the usual angles (a
// few turns) and blocks (d up to a few hundred), 5e-6 at worst (angle near
// 2^31), so almost every pixel is placed from the approximation. Exact
// multiples of 90 degrees put many points on whole numbers (angle 0 puts the
// centre row and column exactly on them): those go through the formula.
#include "draw/rotation.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace rotation {
namespace {

constexpr double kDegreesPerRadian = 57.29577951;
constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kU = 0x1p-53;

// Direction of (dx, dy) in degrees, 0 up to 360, from the positive x axis
// towards the top of the screen (dy grows upwards).
double Direction(std::int64_t dx, std::int64_t dy) {
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0 && dy > 0) return 90;
    if (dx == 0) return 270;
    if (dx < 0 && dy == 0) return 180;
    if (dy == 0) return 0;
    if (dx < 0 && dy > 0) return 180 - std::atan(double(dy) / double(-dx)) * kDegreesPerRadian;
    if (dx > 0 && dy > 0) return std::atan(double(dy) / double(dx)) * kDegreesPerRadian;
    if (dx < 0) return std::atan(double(-dy) / double(-dx)) * kDegreesPerRadian + 180;
    return 360 - std::atan(double(-dy) / double(dx)) * kDegreesPerRadian;
}

double Distance(std::int64_t dx, std::int64_t dy) { return std::sqrt(double(dx * dx + dy * dy)); }

// Truncation toward zero of a double that may lie outside every integer range;
// false for such values and for NaN.
bool Truncate(double v, std::int64_t* out) {
    if (!(v > -4.0e18 && v < 4.0e18)) return false;
    *out = static_cast<std::int64_t>(v);
    return true;
}

// The formula's unrounded position of one pixel.
void Unrounded(std::int64_t dx, std::int64_t dy, double dist, std::int32_t angle, std::int64_t cx, std::int64_t cy,
               double* vx, double* vy) {
    const double theta = (double(angle) + Direction(dx, dy)) * kRadiansPerDegree;
    *vx = std::cos(theta) * dist + double(cx);
    *vy = double(cy) - std::sin(theta) * dist;
}

// The formula for one pixel: its truncated offsets from (dstX, dstY).
bool Place(std::int64_t dx, std::int64_t dy, double dist, std::int32_t angle, std::int64_t cx, std::int64_t cy,
           std::int64_t* tx, std::int64_t* ty) {
    double vx, vy;
    Unrounded(dx, dy, dist, angle, cx, cy, &vx, &vy);
    return Truncate(vx, tx) && Truncate(vy, ty);
}

void Put(const Target& dst, std::int64_t tx, std::int64_t ty, BYTE p) {
    const std::int64_t X = dst.dstX + tx, Y = dst.dstY + ty;
    if (X < 0 || X >= dst.maxX || Y < 0 || Y >= dst.maxY) return;
    dst.bits[Y * dst.pitch + X] = p;
}

// A row of the source block, indexed by block column.
struct Row {
    const BYTE* first;  // block column x0
    std::int64_t x0;
    BYTE operator[](std::int64_t x) const { return first[x - x0]; }
};

// Pixels x0 <= x < x1 of block row y by the formula; the number of non-zero ones.
std::uint64_t PlaceRun(const Row& row, std::int64_t y, std::int64_t x0, std::int64_t x1, const Target& dst,
                       std::int32_t angle, std::int64_t cx, std::int64_t cy) {
    std::uint64_t placed = 0;
    for (std::int64_t x = x0; x < x1; ++x) {
        const BYTE p = row[x];
        if (p == 0) continue;
        ++placed;
        const std::int64_t dx = x - cx, dy = cy - y;
        std::int64_t tx, ty;
        if (Place(dx, dy, Distance(dx, dy), angle, cx, cy, &tx, &ty)) Put(dst, tx, ty, p);
    }
    return placed;
}

// Positive when every value within `bound` of v truncates to i = truncate(v):
// v then lies more than the bound away from both whole numbers around it.
// f = |v - i| is exact (the fractional part of a double is a double), and a
// difference of doubles is positive exactly when the first is the greater.
inline double Clearance(double v, double bound, std::int32_t i) {
    const double f = std::fabs(v - double(i));
    return std::min(f - bound, (1.0 - bound) - f);
}

// What one call shares between its pixels.
struct CallConstants {
    double ca, sa;  // cos a', sin a'
    double cx, cy;
    double bd, b0;  // the bound is bd * d + b0
    bool usable;    // positions fit the fast path's 32-bit truncation
};

CallConstants ForCall(std::int32_t angle, std::int64_t cx, std::int64_t cy) {
    CallConstants k;
    const double a = double(angle) * kRadiansPerDegree;
    k.ca = std::cos(a);
    k.sa = std::sin(a);
    k.cx = double(cx);
    k.cy = double(cy);
    const double m = double(std::max(std::abs(cx), std::abs(cy)));
    k.bd = kU * (4 * std::fabs(a) + 64);
    k.b0 = kU * (4 * m + 4);
    k.usable = m <= 0x1p24;
    return k;
}

struct Point {
    double vx, vy, bound;
};

inline Point Evaluate(const CallConstants& k, double d, double cb, double sb) {
    const double c = k.ca * cb - k.sa * sb;
    const double s = k.sa * cb + k.ca * sb;
    return Point{c * d + k.cx, k.cy - s * d, k.bd * d + k.b0};
}

// ---- the table of distances and directions ----

constexpr int kSide = 32;                               // a tile is kSide x kSide points
constexpr int kTilesPerAxis = int(2 * kReach / kSide);  // tiles cover [-kReach, kReach) on both axes

struct Tile {
    std::uint32_t filled = 0;  // bit r: row r below is filled
    double dist[kSide * kSide];
    double cosb[kSide * kSide];  // cos b', sin b' of the direction (b' = direction * K)
    double sinb[kSide * kSide];
};

struct Table {
    std::unique_ptr<Tile> tiles[kTilesPerAxis * kTilesPerAxis];
    std::size_t count = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

Counts counts;

// Row `r` of the tile holding (dx, dy): points (dx0 + i, dy) for i = 0 .. kSide - 1,
// where dx0 is the tile's first column. Filled on first use.
struct TileRow {
    const double* dist;
    const double* cosb;
    const double* sinb;
};

TileRow RowOf(std::int64_t dx, std::int64_t dy) {
    Table& table = TheTable();
    const std::int64_t col = (dx + kReach) / kSide, rowOfTiles = (dy + kReach) / kSide;
    std::unique_ptr<Tile>& tile = table.tiles[rowOfTiles * kTilesPerAxis + col];
    if (!tile) {
        tile = std::make_unique<Tile>();
        ++table.count;
    }
    const int r = int((dy + kReach) % kSide);
    const int at = r * kSide;
    if (!(tile->filled & (1u << r))) {
        const std::int64_t dx0 = col * kSide - kReach;
        for (int i = 0; i < kSide; ++i) {
            const std::int64_t px = dx0 + i;
            tile->dist[at + i] = Distance(px, dy);
            const double b = Direction(px, dy) * kRadiansPerDegree;
            tile->cosb[at + i] = std::cos(b);
            tile->sinb[at + i] = std::sin(b);
        }
        tile->filled |= 1u << r;
    }
    return TileRow{tile->dist + at, tile->cosb + at, tile->sinb + at};
}

// The approximation for a whole tile row: truncated positions and whether each
// may be trusted. Straight-line work on arrays, which the compiler vectorises.
struct RowResult {
    std::int32_t tx[kSide], ty[kSide];
    double clear[kSide];  // > 0: the positions may be trusted
};

void EvaluateRow(const CallConstants& k, const TileRow& row, RowResult* out) {
    const double* __restrict dist = row.dist;
    const double* __restrict cosb = row.cosb;
    const double* __restrict sinb = row.sinb;
    std::int32_t* __restrict tx = out->tx;
    std::int32_t* __restrict ty = out->ty;
    double* __restrict clear = out->clear;
    for (int i = 0; i < kSide; ++i) {
        const Point p = Evaluate(k, dist[i], cosb[i], sinb[i]);
        const std::int32_t ix = std::int32_t(p.vx), iy = std::int32_t(p.vy);
        tx[i] = ix;
        ty[i] = iy;
        clear[i] = std::min(Clearance(p.vx, p.bound, ix), Clearance(p.vy, p.bound, iy));
    }
}

// Pixels x0 <= x < x1 of block row y, all with dx, dy inside the table.
void FastRun(const Row& row, std::int64_t y, std::int64_t x0, std::int64_t x1, const Target& dst, std::int32_t angle,
             std::int64_t cx, std::int64_t cy, const CallConstants& k) {
    const std::int64_t dy = cy - y;
    RowResult result;
    for (std::int64_t x = x0; x < x1;) {
        const std::int64_t dx = x - cx;
        const std::int64_t first = (dx + kReach) % kSide;  // x's place in its tile row
        const std::int64_t end = std::min(x1, x + (kSide - first));
        const TileRow tileRow = RowOf(dx, dy);
        EvaluateRow(k, tileRow, &result);
        std::uint64_t fast = 0;
        for (std::int64_t i = first; x < end; ++x, ++i) {
            const BYTE p = row[x];
            if (p == 0) continue;
            if (result.clear[i] > 0) {
                Put(dst, result.tx[i], result.ty[i], p);
                ++fast;
                continue;
            }
            std::int64_t tx, ty;
            ++counts.nearWhole;
            if (Place(x - cx, dy, tileRow.dist[i], angle, cx, cy, &tx, &ty)) Put(dst, tx, ty, p);
        }
        counts.fast += fast;
    }
}

}  // namespace

void Rotate(const Source& src, const Target& dst, std::int32_t w, std::int32_t h, std::int32_t angle) {
    const std::int64_t cx = w / 2, cy = h / 2;
    if (src.x1 <= src.x0 || src.y1 <= src.y0) return;
    const CallConstants k = ForCall(angle, cx, cy);
    // dx = x - cx lies in the table for cx - kReach <= x < cx + kReach.
    const std::int64_t xa = std::clamp(cx - kReach, src.x0, src.x1);
    const std::int64_t xb = std::clamp(cx + kReach, src.x0, src.x1);
    for (std::int64_t y = src.y0; y < src.y1; ++y) {
        const Row row{src.bits + (y - src.y0) * src.pitch, src.x0};
        const std::int64_t dy = cy - y;
        if (!k.usable || dy < -kReach || dy >= kReach) {
            counts.plain += PlaceRun(row, y, src.x0, src.x1, dst, angle, cx, cy);
            continue;
        }
        counts.plain += PlaceRun(row, y, src.x0, xa, dst, angle, cx, cy);
        FastRun(row, y, xa, xb, dst, angle, cx, cy, k);
        counts.plain += PlaceRun(row, y, xb, src.x1, dst, angle, cx, cy);
    }
}

namespace reference {
void Rotate(const Source& src, const Target& dst, std::int32_t w, std::int32_t h, std::int32_t angle) {
    const std::int64_t cx = w / 2, cy = h / 2;
    for (std::int64_t y = src.y0; y < src.y1; ++y)
        PlaceRun(Row{src.bits + (y - src.y0) * src.pitch, src.x0}, y, src.x0, src.x1, dst, angle, cx, cy);
}
}  // namespace reference

Counts& Counted() { return counts; }

void DropTable() {
    Table& table = TheTable();
    for (auto& tile : table.tiles) tile.reset();
    table.count = 0;
}

std::size_t TableBytes() { return TheTable().count * sizeof(Tile); }

Approximation Approximate(std::int32_t angle, std::int64_t dx, std::int64_t dy, std::int64_t cx, std::int64_t cy) {
    const CallConstants k = ForCall(angle, cx, cy);
    const double b = Direction(dx, dy) * kRadiansPerDegree;
    const Point p = Evaluate(k, Distance(dx, dy), std::cos(b), std::sin(b));
    return Approximation{p.vx, p.vy, p.bound};
}

Approximation Formula(std::int32_t angle, std::int64_t dx, std::int64_t dy, std::int64_t cx, std::int64_t cy) {
    Approximation a{0, 0, 0};
    Unrounded(dx, dy, Distance(dx, dy), angle, cx, cy, &a.vx, &a.vy);
    return a;
}

bool TruncateClear(double v, double bound, std::int32_t* t) {
    if (!(v > -0x1p31 && v < 0x1p31)) return false;
    const std::int32_t i = std::int32_t(v);
    if (!(Clearance(v, bound, i) > 0)) return false;
    *t = i;
    return true;
}

}  // namespace rotation
