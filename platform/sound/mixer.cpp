#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sound {

namespace {

constexpr int kBlock = 1024;  // frames mixed at a time

// 2^48 / 48,000, rounded: a fraction in 48,000ths times this, >> 32, is the
// fraction in 65,536ths.
constexpr std::uint64_t kFracScale = 5864062015;

// Frame i of a buffer's samples. They lie in memory that the program writes
// through Lock whenever it likes, as on the platform, while the mixer reads
// it: a frame read as the program writes it may mix old and new bytes. This is
// the only read of that memory (the sanitizer run of the threads names it).
template <int Bits, int Channels>
inline void SharedFrame(const std::uint8_t* data, std::uint32_t i, std::int32_t* l, std::int32_t* r) {
    if constexpr (Bits == 16) {
        const std::uint8_t* p = data + std::size_t(i) * (2 * Channels);
        *l = std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
        *r = Channels == 2 ? std::int16_t(std::uint16_t(p[2] | (p[3] << 8))) : *l;
    } else {
        const std::uint8_t* p = data + std::size_t(i) * Channels;
        *l = (std::int32_t(p[0]) - 128) * 256;
        *r = Channels == 2 ? (std::int32_t(p[1]) - 128) * 256 : *l;
    }
}

void FrameAny(const Voice& v, std::uint32_t i, std::int32_t* l, std::int32_t* r) {
    if (v.bits == 16) {
        if (v.channels == 2)
            SharedFrame<16, 2>(v.data, i, l, r);
        else
            SharedFrame<16, 1>(v.data, i, l, r);
    } else {
        if (v.channels == 2)
            SharedFrame<8, 2>(v.data, i, l, r);
        else
            SharedFrame<8, 1>(v.data, i, l, r);
    }
}

inline std::int32_t Scale(std::int32_t s, std::int64_t gain) { return std::int32_t((s * gain + 0x8000) >> 16); }

// The gains of the next frame of a voice whose gains ramp or that fades in.
inline void Changing(Voice& v, std::int64_t* gL, std::int64_t* gR) {
    if (v.rampLeft > 0) {
        v.gainL += v.stepL;
        v.gainR += v.stepR;
        if (--v.rampLeft == 0) {
            v.gainL = std::int64_t(v.targetL) << 8;
            v.gainR = std::int64_t(v.targetR) << 8;
        }
    }
    *gL = v.gainL >> 8;
    *gR = v.gainR >> 8;
    if (v.fadeIn > 0) {
        const int e = kFadeFrames - v.fadeIn + 1;  // 1..kFadeFrames
        *gL = *gL * e / kFadeFrames;
        *gR = *gR * e / kFadeFrames;
        --v.fadeIn;
    }
}

// Mixes up to `frames` frames of a playing sample voice into sum; stops at a
// one-shot's end. Returns the frames mixed. `Steady`: no ramp and no fade in
// this block (the common case, without their per-frame steps).
template <int Bits, int Channels, bool Steady, bool Resampled>
int MixSamples(Voice& v, std::int32_t* sum, int frames) {
    const std::uint32_t q = v.frequency / kRate, r = v.frequency % kRate;
    const std::uint32_t last = v.looping ? v.frames : std::min(v.end, v.frames);
    std::uint32_t index = v.index, frac = v.frac;
    std::int64_t gL = v.gainL >> 8, gR = v.gainR >> 8;
    int n = 0;
    for (; n < frames; ++n) {
        if (index >= last) break;
        std::int32_t aL, aR;
        SharedFrame<Bits, Channels>(v.data, index, &aL, &aR);
        if (Resampled) {
            std::uint32_t next = index + 1;
            if (next >= last) next = v.looping ? 0 : index;
            std::int32_t bL, bR;
            SharedFrame<Bits, Channels>(v.data, next, &bL, &bR);
            const std::int64_t t = std::int64_t((frac * kFracScale) >> 32);
            aL += std::int32_t(((bL - aL) * t + 0x8000) >> 16);
            aR += std::int32_t(((bR - aR) * t + 0x8000) >> 16);
        }
        if (!Steady) Changing(v, &gL, &gR);
        sum[2 * n] += Scale(aL, gL);
        sum[2 * n + 1] += Scale(aR, gR);
        index += q;
        frac += r;
        if (frac >= std::uint32_t(kRate)) {
            frac -= kRate;
            ++index;
        }
        if (index >= last) {
            if (!v.looping) {
                ++n;
                break;
            }
            index %= v.frames;
        }
    }
    v.index = index;
    v.frac = frac;
    return n;
}

// A voice whose frequency is a multiple of the output rate stays on whole
// frames (its fraction is 0 from any position set).
template <int Bits, int Channels>
int MixSamplesOf(Voice& v, std::int32_t* sum, int frames) {
    const bool steady = v.rampLeft == 0 && v.fadeIn == 0;
    const bool resampled = v.frac != 0 || v.frequency % kRate != 0;
    if (steady)
        return resampled ? MixSamples<Bits, Channels, true, true>(v, sum, frames)
                         : MixSamples<Bits, Channels, true, false>(v, sum, frames);
    return resampled ? MixSamples<Bits, Channels, false, true>(v, sum, frames)
                     : MixSamples<Bits, Channels, false, false>(v, sum, frames);
}

int MixSamplesAny(Voice& v, std::int32_t* sum, int frames) {
    if (v.bits == 16)
        return v.channels == 2 ? MixSamplesOf<16, 2>(v, sum, frames) : MixSamplesOf<16, 1>(v, sum, frames);
    return v.channels == 2 ? MixSamplesOf<8, 2>(v, sum, frames) : MixSamplesOf<8, 1>(v, sum, frames);
}

// The fade-out after a stop.
void MixTail(Voice& v, std::int32_t* sum, int frames) {
    const std::uint32_t q = v.frequency / kRate, r = v.frequency % kRate;
    for (int n = 0; n < frames && v.tailLeft > 0; ++n, --v.tailLeft) {
        std::int32_t l, rr;
        FrameAny(v, std::min(v.tailIndex, v.frames - 1), &l, &rr);
        const std::int64_t e = v.tailLeft - 1;  // kFadeFrames-1 .. 0
        sum[2 * n] += Scale(l, v.tailL * e / kFadeFrames);
        sum[2 * n + 1] += Scale(rr, v.tailR * e / kFadeFrames);
        if (v.tailHold) continue;
        v.tailIndex += q;
        v.tailFrac += r;
        if (v.tailFrac >= std::uint32_t(kRate)) {
            v.tailFrac -= kRate;
            ++v.tailIndex;
        }
        if (v.tailIndex >= v.frames) {
            if (v.looping) {
                v.tailIndex %= v.frames;
            } else {
                v.tailIndex = v.frames - 1;
                v.tailHold = true;
            }
        }
    }
}

void StartTail(Voice& v, std::uint32_t index, bool hold) {
    v.tailLeft = kFadeFrames;
    v.tailIndex = index;
    v.tailFrac = 0;
    v.tailHold = hold;
    v.tailL = std::int32_t(v.gainL >> 8);
    v.tailR = std::int32_t(v.gainR >> 8);
}

}  // namespace

std::int32_t GainQ16(int hundredthsDb) {
    if (hundredthsDb >= 0) return 65536;
    if (hundredthsDb < -10000) hundredthsDb = -10000;
    return std::int32_t(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

bool SilentFrame(const Voice& v, std::uint32_t index) {
    if (!v.data || index >= v.frames) return true;
    std::int32_t l, r;
    FrameAny(v, index, &l, &r);
    return l == 0 && r == 0;
}

Mixer& Mixer::Get() {
    static Mixer* mixer = new Mixer;  // never destroyed: the audio thread may outlive exit handlers
    return *mixer;
}

void Mixer::Add(Voice* v) {
    if (sum_.empty()) {
        sum_.resize(2 * kBlock);
        scratch_.resize(2 * kBlock);
    }
    if (std::find(voices_.begin(), voices_.end(), v) == voices_.end()) voices_.push_back(v);
}

void Mixer::Remove(Voice* v) { voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end()); }

void Mixer::Play(Voice* v, bool looping) {
    v->looping = looping;
    if (v->playing) return;
    v->playing = true;
    v->gainL = std::int64_t(v->targetL) << 8;
    v->gainR = std::int64_t(v->targetR) << 8;
    v->rampLeft = 0;
    v->fadeIn = v->stream || SilentFrame(*v, v->index) ? 0 : kFadeFrames;
}

void Mixer::Stop(Voice* v) {
    if (!v->playing) return;
    v->playing = false;
    if (!v->stream && !SilentFrame(*v, v->index)) StartTail(*v, v->index, false);
}

void Mixer::SetPosition(Voice* v, std::uint32_t frame) {
    if (v->playing && !v->stream) {
        if (!SilentFrame(*v, v->index)) StartTail(*v, v->index, false);
        v->fadeIn = SilentFrame(*v, frame) ? 0 : kFadeFrames;
    }
    v->index = frame;
    v->frac = 0;
}

void Mixer::SetGains(Voice* v, int volume, int pan) {
    v->targetL = GainQ16(volume - std::max(pan, 0));
    v->targetR = GainQ16(volume - std::max(-pan, 0));
    const std::int64_t l = std::int64_t(v->targetL) << 8, r = std::int64_t(v->targetR) << 8;
    if (!v->playing) {
        v->gainL = l;
        v->gainR = r;
        v->rampLeft = 0;
        return;
    }
    if (l == v->gainL && r == v->gainR) {
        v->rampLeft = 0;
        return;
    }
    v->stepL = (l - v->gainL) / kRampFrames;
    v->stepR = (r - v->gainR) / kRampFrames;
    v->rampLeft = kRampFrames;
}

void Mixer::Render(std::int16_t* out, int frames) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (sum_.empty()) {
        // No voice was ever added: silence (nothing is allocated here).
        std::memset(out, 0, sizeof(std::int16_t) * 2 * std::size_t(frames));
        rendered_.fetch_add(std::uint64_t(frames), std::memory_order_relaxed);
        return;
    }
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        MixBlock(out, n);
        out += 2 * n;
        frames -= n;
        rendered_.fetch_add(std::uint64_t(n), std::memory_order_relaxed);
    }
}

void Mixer::MixBlock(std::int16_t* out, int frames) {
    std::int32_t* sum = sum_.data();
    std::memset(sum, 0, sizeof(std::int32_t) * 2 * std::size_t(frames));
    for (Voice* v : voices_) {
        if (v->tailLeft > 0 && v->data) MixTail(*v, sum, frames);
        if (!v->playing) continue;
        if (v->stream) {
            v->stream->Render(scratch_.data(), frames);
            const std::int64_t gL = v->gainL >> 8, gR = v->gainR >> 8;
            for (int i = 0; i < frames; ++i) {
                sum[2 * i] += Scale(scratch_[2 * i], gL);
                sum[2 * i + 1] += Scale(scratch_[2 * i + 1], gR);
            }
            continue;
        }
        if (!v->data || v->frames == 0) continue;
        const int done = MixSamplesAny(*v, sum, frames);
        if (!v->looping && v->index >= std::min(v->end, v->frames)) {
            // A one-shot reached its end: it stops with its play cursor back at
            // the start.
            const std::uint32_t lastFrame = std::min(v->end, v->frames) - 1;
            v->playing = false;
            if (!SilentFrame(*v, lastFrame)) {
                StartTail(*v, lastFrame, true);
                MixTail(*v, sum + 2 * done, frames - done);
            }
            v->index = 0;
            v->frac = 0;
            ++v->endings;
        }
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::int16_t(std::clamp(sum[i], -32768, 32767));
}

void Mixer::Reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    voices_.clear();
    rendered_.store(0, std::memory_order_relaxed);
}

}  // namespace sound
