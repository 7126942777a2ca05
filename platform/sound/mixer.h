// The one mixer: the only place where samples are computed. Every sound call
// (DirectSound buffers, PlaySoundA, MCI devices, the MIDI synthesizer) is a
// voice here, and every host only moves what Render makes to its device.
//
// Output: 48,000 frames a second, 16-bit signed stereo (left, right).
//
// Render(out, n) is pure: it depends only on the voices and the calls made
// before it, never on the clock or the host, so the same calls give the same
// samples everywhere. Calls change voices under the mixer's lock, so they land
// between two Render calls (the start of the block the host pulls next).
//
// The rules, exactly:
//   - A voice of 16-bit samples at 48,000 Hz with volume 0 and pan 0 comes out
//     bit for bit; 8-bit samples s come out as (s - 128) * 256.
//   - Gains: volume v and pan p in hundredths of a decibel. The left channel is
//     attenuated by v - max(p, 0), the right by v - max(-p, 0); an attenuation a
//     is the amplitude 10^(a/2000), held as a 16.16 fixed-point factor, and a
//     sample s becomes (s * factor + 2^15) >> 16 (within one unit of the last
//     place of the exact product).
//   - Voices are summed in 32 bits and the sum saturates to -32768..32767.
//   - Another rate is resampled by linear interpolation between neighbouring
//     frames. The position is a frame index and a fraction in 48,000ths of a
//     frame that each output frame moves on by frequency/48,000, carried from
//     block to block (no error accumulates); a looping voice interpolates
//     across its end into its first frame.
//   - A change of volume or pan on a playing voice ramps linearly over
//     kRampFrames output frames.
//   - A voice that starts (Play, or a jump of its position) where its frame is
//     not silent fades in over kFadeFrames; one that stops there (Stop, or a
//     one-shot whose last frame is not silent) fades out over kFadeFrames from
//     where it stopped, without moving its play cursor. Everything else is
//     exact.
//
// Nothing is allocated while rendering: voices are added and removed by the
// program's thread, and the sample memory of a voice stays where it is for the
// voice's life (Lock hands it out; the audio thread may read it meanwhile).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sound {

constexpr int kRate = 48000;
constexpr int kRampFrames = 256;
constexpr int kFadeFrames = 128;  // 2.7 ms

// The 16.16 factor of an attenuation in hundredths of a decibel (0 or less;
// below -10000 counts as -10000).
std::int32_t GainQ16(int hundredthsDb);

// Something that makes its own samples at the output rate (music): called on
// the audio thread with the mixer's lock held. Writes `frames` stereo frames.
class Stream {
public:
    virtual ~Stream() = default;
    virtual void Render(std::int16_t* stereo, int frames) = 0;
};

struct Voice {
    // ---- what the program's side sets, with the mixer's lock held ----
    // Samples: `frames` frames of `channels` (1 or 2) channels of `bits` (8 or
    // 16) bits; or a stream, which has no position.
    const std::uint8_t* data = nullptr;
    std::uint32_t frames = 0;
    int channels = 1;
    int bits = 16;
    Stream* stream = nullptr;
    std::uint32_t frequency = kRate;  // source frames a second
    // A one-shot stops at this frame (frames when it plays to the end).
    std::uint32_t end = 0;

    // ---- state: read with the lock held; changed through the Mixer ----
    bool playing = false;
    bool looping = false;
    std::uint32_t index = 0;  // play position: frame
    std::uint32_t frac = 0;   // and fraction, in 48,000ths of a frame
    // Counts the times a one-shot played out (to its end).
    std::uint32_t endings = 0;

    // ---- the mixer's own ----
    std::int64_t gainL = 65536 << 8, gainR = 65536 << 8;  // now, 16.16 << 8
    std::int32_t targetL = 65536, targetR = 65536;        // 16.16
    std::int64_t stepL = 0, stepR = 0;
    int rampLeft = 0;
    int fadeIn = 0;  // frames of fade-in left
    // The fade-out after a stop: position, frames left, gains at the stop;
    // `hold` repeats the last frame (a one-shot that ended).
    int tailLeft = 0;
    std::uint32_t tailIndex = 0, tailFrac = 0;
    bool tailHold = false;
    std::int32_t tailL = 0, tailR = 0;
};

class Mixer {
public:
    static Mixer& Get();

    // Every call below but Render expects the lock held (std::lock_guard on it).
    std::recursive_mutex& Mutex() { return mutex_; }

    void Add(Voice* v);
    void Remove(Voice* v);
    // Starts (or keeps playing, with the new looping flag).
    void Play(Voice* v, bool looping);
    // Stops; the position stays.
    void Stop(Voice* v);
    // Moves the position to a frame (fraction 0); a playing voice goes on from
    // there.
    void SetPosition(Voice* v, std::uint32_t frame);
    // Volume and pan in hundredths of a decibel (-10000..0, -10000..10000).
    void SetGains(Voice* v, int volume, int pan);
    // The output frames rendered so far (read without the lock).
    std::uint64_t FramesRendered() const { return rendered_.load(std::memory_order_relaxed); }

    // Renders `frames` frames (interleaved stereo) and moves every voice on.
    // Takes the lock itself.
    void Render(std::int16_t* out, int frames);

    // Removes every voice and starts the frame count again (tests).
    void Reset();

private:
    void MixBlock(std::int16_t* out, int frames);

    std::recursive_mutex mutex_;
    std::vector<Voice*> voices_;
    std::vector<std::int32_t> sum_;      // kBlock stereo frames
    std::vector<std::int16_t> scratch_;  // kBlock stereo frames (streams)
    std::atomic<std::uint64_t> rendered_{0};
};

// The frame is silent: every channel at its zero (0, or 128 for 8 bits).
bool SilentFrame(const Voice& v, std::uint32_t index);

}  // namespace sound
