// Brightness by palette arithmetic, and timed fades. The pixels never change:
// master colours offset by a delta go into the work palette, which is sent.
#include <cstdint>
#include <cstring>

#include "app/waits.h"
#include "display/screen.h"
#include "palette/palette.h"

namespace {
constexpr int kMaxComponent = 255;

// A colour component offset by d, clamped to 0..255, without a branch.
inline BYTE Offset(BYTE component, int d) {
    int v = component + d;
    v = v < 0 ? 0 : v;
    v = v > kMaxComponent ? kMaxComponent : v;
    return BYTE(v);
}

// Rising or falling from `from` to `to`, one applied value per step of
// delayMs; the last value is always `to`, applied after a vertical-blank wait.
// v is 64-bit so that a `to` near the ends of the int range still ends the loop.
template <typename ApplyStep>
void Fade(Palette& p, int from, int to, int step, int delayMs, bool rising, ApplyStep apply) {
    const std::int64_t mult = screen.fullScreen != 0 ? 1 : 4;
    if (step >= 1) {
        const std::int64_t stride = rising ? step * mult : -(step * mult);
        for (std::int64_t v = from; rising ? v <= to : v >= to; v += stride) {
            MarkTime();
            apply(int(v));
            WaitSinceMark(DWORD(delayMs));
        }
    }
    p.SetBrightnessSynced(to);
}
}  // namespace

void Palette::SetBrightness(int first, int last, int delta) {
    // Entry 0 is never adjusted; indexes past 255 name no entry.
    const int lo = first > 1 ? first : 1;
    const int hi = last < 255 ? last : 255;
    if (lo <= hi) {
        if (delta == 0) {
            std::memcpy(workPalette + lo, masterPalette + lo, std::size_t(hi - lo + 1) * sizeof(PALETTEENTRY));
        } else {
            // Any delta past +/-255 gives the same clamped result as +/-255.
            const int d = delta < -kMaxComponent ? -kMaxComponent : (delta > kMaxComponent ? kMaxComponent : delta);
            for (int i = lo; i <= hi; ++i) {
                workPalette[i].peRed = Offset(masterPalette[i].peRed, d);
                workPalette[i].peGreen = Offset(masterPalette[i].peGreen, d);
                workPalette[i].peBlue = Offset(masterPalette[i].peBlue, d);
                workPalette[i].peFlags = PC_RESERVED;
            }
        }
    }
    Apply();
}

void Palette::SetEntryBrightness(int index, int delta) { SetBrightness(index, index, delta); }

void Palette::SetBrightnessSynced(int delta) {
    screen.WaitVerticalBlank();
    SetBrightness(0, 255, delta);
}

void Palette::FadeUp(int from, int to, int step, int delayMs) {
    Fade(*this, from, to, step, delayMs, true, [this](int v) { SetBrightnessSynced(v); });
}

void Palette::FadeUpRange(int from, int to, int first, int last, int step, int delayMs) {
    Fade(*this, from, to, step, delayMs, true, [=, this](int v) { SetBrightness(first, last, v); });
}

void Palette::FadeDown(int from, int to, int step, int delayMs) {
    Fade(*this, from, to, step, delayMs, false, [this](int v) { SetBrightnessSynced(v); });
}

void Palette::FadeDownRange(int from, int to, int first, int last, int step, int delayMs) {
    Fade(*this, from, to, step, delayMs, false, [=, this](int v) { SetBrightness(first, last, v); });
}
