// Brightness by palette arithmetic, and timed fades. The pixels never change:
// master colours offset by a delta go into the work palette, which is sent.
#include <cstdint>
#include <cstring>

#include "app/waits.h"
#include "display/screen.h"
#include "palette/palette.h"

namespace {
constexpr int kMaxComponent = 255;

// An entry's four bytes as one 32-bit word.
std::uint32_t EntryBits(PALETTEENTRY e) {
    std::uint32_t bits;
    std::memcpy(&bits, &e, sizeof bits);
    return bits;
}

// Rising or falling from `from` to `to`, one applied value per step of
// delayMs; the last value is always `to`, applied after a vertical-blank wait.
// v is 64-bit so that a `to` near the ends of the int range still ends the loop;
// a delay below 0 waits as 0 does (one pass), never some 49 days.
template <typename ApplyStep>
void Fade(Palette& p, int from, int to, int step, int delayMs, bool rising, ApplyStep apply) {
    const std::int64_t mult = screen.fullScreen != 0 ? 1 : 4;
    if (step >= 1) {
        const std::int64_t stride = rising ? step * mult : -(step * mult);
        for (std::int64_t v = from; rising ? v <= to : v >= to; v += stride) {
            MarkTime();
            apply(int(v));
            WaitSinceMark(delayMs > 0 ? DWORD(delayMs) : 0);  // a negative delay is none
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
            // The whole store is adjusted in fixed-length loops that vectorise
            // (about 70 ns), then the range is copied: red, green and blue
            // offset with saturation, then every flags byte set to 0x01 a whole
            // entry at a time.
            alignas(16) BYTE adjusted[sizeof masterPalette];
            const BYTE* in = &masterPalette[0].peRed;
            if (d > 0) {
                const BYTE up = BYTE(d), limit = BYTE(kMaxComponent - d);
                for (std::size_t k = 0; k < sizeof adjusted; ++k)
                    adjusted[k] = in[k] > limit ? BYTE(kMaxComponent) : BYTE(in[k] + up);
            } else {
                const BYTE down = BYTE(-d);
                for (std::size_t k = 0; k < sizeof adjusted; ++k) adjusted[k] = in[k] > down ? BYTE(in[k] - down) : 0;
            }
            const std::uint32_t colour = EntryBits({255, 255, 255, 0}), flags = EntryBits({0, 0, 0, PC_RESERVED});
            for (std::size_t k = 0; k < sizeof adjusted; k += sizeof(PALETTEENTRY)) {
                std::uint32_t entry;
                std::memcpy(&entry, adjusted + k, sizeof entry);
                entry = (entry & colour) | flags;
                std::memcpy(adjusted + k, &entry, sizeof entry);
            }
            std::memcpy(workPalette + lo, adjusted + std::size_t(lo) * sizeof(PALETTEENTRY),
                        std::size_t(hi - lo + 1) * sizeof(PALETTEENTRY));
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
