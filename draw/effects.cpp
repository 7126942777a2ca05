// Software pixel effects: rotation, ordered-dither copy, sine-wave rows, mosaic.
//
// The rotation, the dither copy and the mosaic lock the destination and then the
// source, work through lockedBits / lockedPitch, and unlock the destination and
// then the source. Their blocks are not clipped against the clip rectangle, but
// no pixel outside a surface is ever read or written: pixels of a block that lie
// outside their surface are left out one by one.
//
// Settled behaviour:
//   - A lock that is refused (no pixel address) makes the operation draw
//     nothing; whatever was locked is unlocked again.
//   - The same surface as source and destination works as a copy from a separate
//     surface would: the source block is read from a snapshot taken before the
//     first write, into a scratch buffer that is kept for the next call (up to
//     4 MB; a larger snapshot is freed after its call).
//   - The rotation keeps its fixed destination window (0 <= X < 639,
//     0 <= Y < 479) and also drops points outside the destination surface.
//   - A dither level outside 0..15 and a mosaic cell below 1 do nothing (nothing
//     is locked).
//   - The wave skips a row whose target row is not a finite 32-bit value, and
//     passes over rows that cannot reach the clip rectangle without working out
//     their sine (a tall block far above or below it ends at once).
//
// Floating-point positions are computed in double precision exactly as written
// (no contraction into fused multiply-adds) and truncated toward zero. The
// rotation's pixel work is in rotation.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "display/screen.h"
#include "draw/rotation.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292;

// A surface's pixels as locked, with its size from the lock descriptor.
struct LockedSurface {
    BYTE* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    std::int64_t width = 0, height = 0;
};

// Locks the destination, then the source; unlocks them in the same order.
class EffectLock {
public:
    EffectLock(Screen& screen, SurfaceId dst, SurfaceId src) : screen_(screen), dst_(dst), src_(src) {
        if (!SurfaceAt(dst) || !SurfaceAt(src)) return;
        screen_.Lock(dst_);
        dstLocked_ = lockedBits[dst_] != nullptr;
        dstView_ = View(dst_);
        screen_.Lock(src_);
        srcLocked_ = lockedBits[src_] != nullptr;
        srcView_ = View(src_);
    }
    ~EffectLock() {
        if (dstLocked_) screen_.Unlock(dst_);
        if (srcLocked_) screen_.Unlock(src_);
    }
    EffectLock(const EffectLock&) = delete;
    EffectLock& operator=(const EffectLock&) = delete;

    // Both surfaces locked with usable pixel addresses.
    bool ok() const { return dstLocked_ && srcLocked_ && Usable(dstView_) && Usable(srcView_); }
    const LockedSurface& dst() const { return dstView_; }
    const LockedSurface& src() const { return srcView_; }

private:
    LockedSurface View(SurfaceId id) const {
        const DDSURFACEDESC& d = screen_.lockDesc[id];
        return LockedSurface{lockedBits[id], lockedPitch[id], std::int64_t(d.dwWidth), std::int64_t(d.dwHeight)};
    }
    static bool Usable(const LockedSurface& s) { return s.bits && s.width > 0 && s.height > 0 && s.pitch >= s.width; }

    Screen& screen_;
    SurfaceId dst_, src_;
    bool dstLocked_ = false, srcLocked_ = false;
    LockedSurface dstView_, srcView_;
};

// Where same-surface snapshots are taken: kept between calls, so that an effect
// repeated every frame on one surface takes no heap block once warm. Capacity
// beyond kKeep bytes is handed back when the snapshot goes.
class Scratch {
public:
    static constexpr std::size_t kKeep = std::size_t(4) << 20;
    BYTE* Take(std::size_t bytes) {
        if (Buffer().size() < bytes) Buffer().resize(bytes);
        taken_ = true;
        return Buffer().data();
    }
    ~Scratch() {
        if (taken_ && Buffer().size() > kKeep) std::vector<BYTE>().swap(Buffer());
    }

private:
    static std::vector<BYTE>& Buffer() {
        static std::vector<BYTE> buffer;
        return buffer;
    }
    bool taken_ = false;
};

// The source block as it can be read: its part inside the source surface, in
// block coordinates [x0, x1) x [y0, y1). When the source is the destination
// surface, that part is copied first so that writes cannot feed back into reads.
class SourceBlock {
public:
    SourceBlock(const LockedSurface& src, const LockedSurface& dst, std::int32_t srcX, std::int32_t srcY,
                std::int32_t w, std::int32_t h) {
        x0 = std::max<std::int64_t>(0, -std::int64_t(srcX));
        y0 = std::max<std::int64_t>(0, -std::int64_t(srcY));
        x1 = std::min<std::int64_t>(w, src.width - srcX);
        y1 = std::min<std::int64_t>(h, src.height - srcY);
        if (x1 <= x0 || y1 <= y0) {
            x1 = x0;
            y1 = y0;
            return;
        }
        const BYTE* first = src.bits + (srcY + y0) * src.pitch + (srcX + x0);
        if (src.bits != dst.bits) {
            bits_ = first;
            pitch_ = src.pitch;
            return;
        }
        const std::size_t rowBytes = std::size_t(x1 - x0);
        BYTE* copy = scratch_.Take(rowBytes * std::size_t(y1 - y0));
        for (std::int64_t y = y0; y < y1; ++y)
            std::memcpy(copy + std::size_t(y - y0) * rowBytes, first + (y - y0) * src.pitch, rowBytes);
        bits_ = copy;
        pitch_ = std::ptrdiff_t(rowBytes);
    }

    bool Empty() const { return x1 <= x0; }
    // Pixel (x, y) of the block; x0 <= x < x1, y0 <= y < y1.
    BYTE At(std::int64_t x, std::int64_t y) const { return bits_[(y - y0) * pitch_ + (x - x0)]; }
    rotation::Source ForRotation() const { return rotation::Source{bits_, pitch_, x0, y0, x1, y1}; }

    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

private:
    const BYTE* bits_ = nullptr;
    std::ptrdiff_t pitch_ = 0;
    Scratch scratch_;
};

// The first of off, off + step, off + 2 step, ... that is not below lo.
std::int64_t FirstOnGrid(std::int64_t lo, std::int64_t off, std::int64_t step) {
    if (off >= lo) return off;
    return off + (lo - off + step - 1) / step * step;
}

}  // namespace

void Screen::RotateCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                        std::int32_t h, std::int32_t angle, SurfaceId dstSurface, SurfaceId srcSurface) {
    EffectLock lock(*this, dstSurface, srcSurface);
    if (!lock.ok()) return;
    const LockedSurface& dst = lock.dst();
    const SourceBlock src(lock.src(), dst, srcX, srcY, w, h);
    // Fixed window of destination positions, further limited to the surface.
    const rotation::Target target{dst.bits,
                                  dst.pitch,
                                  dstX,
                                  dstY,
                                  std::min<std::int64_t>(639, dst.width),
                                  std::min<std::int64_t>(479, dst.height)};
    rotation::Rotate(src.ForRotation(), target, w, h, angle);
}

void Screen::DitherCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                        std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, std::int8_t level, DWORD flags) {
    // Level n copies position (ox, oy) of every 4 x 4 cell; the 16 levels cover
    // the cell once.
    static constexpr std::int64_t kOffsetX[16] = {0, 2, 2, 0, 1, 3, 1, 3, 1, 3, 1, 3, 0, 2, 0, 2};
    static constexpr std::int64_t kOffsetY[16] = {0, 2, 0, 2, 1, 3, 3, 1, 0, 2, 2, 0, 1, 3, 3, 1};
    if (level < 0 || level > 15) return;
    EffectLock lock(*this, dstSurface, srcSurface);
    if (!lock.ok()) return;
    const LockedSurface& dst = lock.dst();
    const SourceBlock src(lock.src(), dst, srcX, srcY, w, h);
    if (src.Empty()) return;

    // Block positions whose source and destination pixels both exist.
    const std::int64_t xLo = std::max<std::int64_t>(src.x0, -std::int64_t(dstX));
    const std::int64_t xHi = std::min<std::int64_t>(src.x1, dst.width - dstX);
    const std::int64_t yLo = std::max<std::int64_t>(src.y0, -std::int64_t(dstY));
    const std::int64_t yHi = std::min<std::int64_t>(src.y1, dst.height - dstY);
    const bool keyed = flags == 0x11;
    for (std::int64_t y = FirstOnGrid(yLo, kOffsetY[level], 4); y < yHi; y += 4) {
        const std::int64_t rowStart = (dstY + y) * dst.pitch + dstX;
        for (std::int64_t x = FirstOnGrid(xLo, kOffsetX[level], 4); x < xHi; x += 4) {
            const BYTE s = src.At(x, y);
            if (keyed && s == 0) continue;
            dst.bits[rowStart + x] = s;
        }
    }
}

void Screen::WaveBlt(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                     std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, DWORD flags, float phase,
                     float frequency, float amplitude) {
    // A non-finite parameter gives no finite target row at all.
    if (!std::isfinite(phase) || !std::isfinite(frequency) || !std::isfinite(amplitude)) return;
    // Row i lands on v = offset + (dstY + i), with the sine's offset within
    // [low, high]: within the amplitude, or one fixed offset when the angle does
    // not move (frequency 0). Rounding keeps the order, so v lies between
    // (dstY + i) + low and (dstY + i) + high as the loop computes them. A row
    // whose v cannot pass clipTop - 1 truncates above the clip rectangle, and one
    // whose v cannot stay below clipBottom truncates below it: neither draws.
    // Rows of either kind are passed over without their sine, so a tall block
    // far from the clip rectangle costs nothing. (Passing them over also forgets
    // the previous row's target, which only matters when the next row lands on
    // that same target: a row outside the clip rectangle, which draws nothing.)
    double low = -std::fabs(double(amplitude)), high = -low;
    if (frequency == 0)
        low = high = std::sin((0.0 * double(frequency) + double(phase)) * kRadiansPerDegree) * double(amplitude);
    const double top = double(clipTop) - 1.0, bottom = double(clipBottom);
    auto above = [&](std::int64_t i) { return double(dstY + i) + high <= top; };  // true, then false, as i grows
    std::int64_t first = 0;
    if (h > 0 && above(0)) {
        std::int64_t last = h;  // the first row not above, or h: found by halving
        while (last - first > 1) {
            const std::int64_t mid = first + (last - first) / 2;
            (above(mid) ? first : last) = mid;
        }
        first = last;
    }
    std::int32_t previous = 0;
    bool havePrevious = false;
    for (std::int64_t i = first; i < h; ++i) {
        const double row = double(dstY + i);
        // From here on every target row lies below the clip rectangle.
        if (row + low >= bottom) break;
        const std::int64_t source = srcY + i;
        if (source > std::numeric_limits<std::int32_t>::max()) break;
        const double v =
            std::sin((double(i) * double(frequency) + double(phase)) * kRadiansPerDegree) * double(amplitude) + row;
        // Truncation toward zero must land in 32 bits; otherwise the row is skipped.
        if (!(v > -2147483649.0 && v < 2147483648.0)) {
            havePrevious = false;
            continue;
        }
        const std::int32_t t = static_cast<std::int32_t>(v);
        if (havePrevious && t == previous) continue;  // same target row as the row before
        previous = t;
        havePrevious = true;
        BltClipped(dstX, t, srcX, std::int32_t(source), w, 1, dstSurface, srcSurface, flags);
    }
}

void Screen::MosaicCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                        std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, std::int32_t cell) {
    if (cell < 1) return;
    EffectLock lock(*this, dstSurface, srcSurface);
    if (!lock.ok()) return;
    const LockedSurface& dst = lock.dst();
    const SourceBlock src(lock.src(), dst, srcX, srcY, w, h);

    // Destination block positions inside the destination surface.
    const std::int64_t colLo = std::max<std::int64_t>(0, -std::int64_t(dstX));
    const std::int64_t colHi = std::min<std::int64_t>(w, dst.width - dstX);
    const std::int64_t rowLo = std::max<std::int64_t>(0, -std::int64_t(dstY));
    const std::int64_t rowHi = std::min<std::int64_t>(h, dst.height - dstY);
    if (colLo >= colHi || src.Empty()) return;

    // Each cell takes its top-left source pixel. Two counters track it: the row
    // counter moves the source row down by `cell` each time it reaches `cell`, the
    // column counter (restarted every row) moves the source column right.
    std::int64_t rowCount = rowLo % cell;
    std::int64_t sourceRow = rowLo - rowCount;  // block coordinates
    for (std::int64_t row = rowLo; row < rowHi; ++row) {
        if (sourceRow >= src.y0 && sourceRow < src.y1) {
            const std::int64_t rowStart = (dstY + row) * dst.pitch + dstX;
            std::int64_t colCount = colLo % cell;
            std::int64_t sourceCol = colLo - colCount;
            for (std::int64_t col = colLo; col < colHi; ++col) {
                if (sourceCol >= src.x0 && sourceCol < src.x1) dst.bits[rowStart + col] = src.At(sourceCol, sourceRow);
                if (++colCount == cell) {
                    colCount = 0;
                    sourceCol += cell;
                }
            }
        }
        if (++rowCount == cell) {
            rowCount = 0;
            sourceRow += cell;
        }
    }
}
