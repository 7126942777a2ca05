// The mixer: 32 voices at other rates than the output's, resampled, one block
// of 512 frames (10.7 ms at 48 kHz) at a time, beside a plain float loop that
// mixes the same voices the same way (linear interpolation, a gain each side);
// the mixer with nothing playing; and a busy General MIDI song on the
// synthesizer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/device.h"
#include "platform/sound/midi.h"
#include "platform/sound/mixer.h"

namespace {

constexpr int kVoices = 32;
constexpr int kFrames = 512;
constexpr int kLength = 48000;  // source frames of each voice

// Voice v takes kRates[v % 8], so each rate serves four of the 32 voices. None is the 48,000 the
// float loop divides by, so every voice is resampled.
const std::uint32_t kRates[] = {11025, 22050, 44100, 32000, 8000, 16000, 24000, 37800};

// A sine of peak 8000 that advances 0.01 * (seed + 1) radians a frame, so each voice has its own
// pitch; seed 0 repeats about every 628 frames.
std::vector<std::int16_t> Tone(int seed) {
    std::vector<std::int16_t> s(kLength);
    for (int i = 0; i < kLength; ++i) s[std::size_t(i)] = std::int16_t(8000 * std::sin(i * 0.01 * (seed + 1)));
    return s;
}

// Reset at both ends starts and leaves the shared mixer in its reset state. The second call runs
// before the tones and voices handed to the mixer are destroyed.
void MixVoices(benchmark::State& state) {
    sound::Reset();
    // Voices point into these tones. An inner vector moved while the outer one grows keeps its
    // buffer, so those pointers stay valid.
    std::vector<std::vector<std::int16_t>> tones;
    std::vector<std::unique_ptr<sound::Voice>> voices;
    sound::Mixer& mixer = sound::Mixer::Get();
    for (int v = 0; v < kVoices; ++v) {
        tones.push_back(Tone(v));
        auto voice = std::make_unique<sound::Voice>();
        voice->data = reinterpret_cast<const std::uint8_t*>(tones.back().data());
        voice->frames = kLength;
        voice->end = kLength;
        voice->channels = 1;
        voice->bits = 16;
        voice->frequency = kRates[v % 8];
        std::lock_guard<std::recursive_mutex> lock(mixer.Mutex());
        mixer.Add(voice.get());
        // These are the same gains as the float loop uses. Volume -(v * 37) % 1200 lies between
        // -1147 and 0, and pan lies in -2000..1999; for v = 4 they are -148 and 444.
        mixer.SetGains(voice.get(), -(v * 37) % 1200, (v * 611) % 4000 - 2000);
        mixer.Play(voice.get(), true);
        voices.push_back(std::move(voice));
    }
    std::vector<std::int16_t> out(2 * kFrames);
    for (auto _ : state) {
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    sound::Reset();
}
BENCHMARK(MixVoices)->Name("Sound::Mix32/512")->Unit(benchmark::kMicrosecond);

// The same voices mixed by the plainest float loop.
void FloatMixVoices(benchmark::State& state) {
    struct FloatVoice {
        std::vector<float> samples;
        double position = 0, step;
        float left, right;
    };
    std::vector<FloatVoice> voices;
    for (int v = 0; v < kVoices; ++v) {
        FloatVoice f;
        for (std::int16_t s : Tone(v)) f.samples.push_back(s);
        f.step = kRates[v % 8] / 48000.0;
        const int volume = -(v * 37) % 1200, pan = (v * 611) % 4000 - 2000;
        // Volume is read as hundredths of a decibel. A positive pan lowers only the left side and
        // a negative one only the right. For v = 4: left 10^(-592 / 2000) = 0.51, right 10^(-148 /
        // 2000) = 0.84.
        f.left = float(std::pow(10.0, (volume - std::max(pan, 0)) / 2000.0));
        f.right = float(std::pow(10.0, (volume - std::max(-pan, 0)) / 2000.0));
        voices.push_back(std::move(f));
    }
    std::vector<float> sum(2 * kFrames);
    std::vector<std::int16_t> out(2 * kFrames);
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (FloatVoice& f : voices) {
            for (int i = 0; i < kFrames; ++i) {
                const std::size_t at = std::size_t(f.position);
                const float t = float(f.position - double(at));
                // The sample after the last is frame 0, as the voice loops. Position 10.25 mixes
                // 0.75 of frame 10 with 0.25 of frame 11.
                const float a = f.samples[at], b = f.samples[at + 1 < f.samples.size() ? at + 1 : 0];
                const float s = a + (b - a) * t;
                sum[std::size_t(2 * i)] += s * f.left;
                sum[std::size_t(2 * i + 1)] += s * f.right;
                f.position += f.step;
                // Subtracting the length keeps the fraction, so 47,999.8 + 0.7 becomes 0.5.
                // Position carries over into the next block.
                if (f.position >= double(f.samples.size())) f.position -= double(f.samples.size());
            }
        }
        for (int i = 0; i < 2 * kFrames; ++i)
            out[std::size_t(i)] = std::int16_t(std::lrint(std::clamp(sum[std::size_t(i)], -32768.0f, 32767.0f)));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(FloatMixVoices)->Name("Sound::FloatMix32/512")->Unit(benchmark::kMicrosecond);

// An open device with nothing to play: a block of silence.
void Idle(benchmark::State& state) {
    sound::Reset();
    sound::Voice none;
    {
        std::lock_guard<std::recursive_mutex> lock(sound::Mixer::Get().Mutex());
        sound::Mixer::Get().Add(&none);  // stopped
    }
    std::vector<std::int16_t> out(2 * kFrames);
    for (auto _ : state) {
        sound::Mixer::Get().Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    sound::Reset();
}
BENCHMARK(Idle)->Name("Sound::Idle/512")->Unit(benchmark::kMicrosecond);

// A busy General MIDI song: `channels` channels, each a three-note chord every
// eighth of a second, held a quarter of a second (6 notes sounding a channel).
void MidiSong(benchmark::State& state) {
    const int channels = int(state.range(0));
    sound::Reset();
    // Without a SoundFont the run ends in an error, which main's reporter drops, so the MidiBusy
    // rows vanish from the table.
    if (!sound::SynthReady()) {
        state.SkipWithError("no General MIDI SoundFont");
        return;
    }
    sound::MidiSong song;
    // At frame 0, each channel's program is set to ch * 8, so the channels play different
    // instruments.
    for (int ch = 0; ch < channels; ++ch) song.events.push_back({0, std::uint8_t(0xC0 | ch), std::uint8_t(ch * 8), 0});
    for (std::uint64_t t = 0; t < 600 * 6000; t += 6000) {
        for (int ch = 0; ch < channels; ++ch) {
            for (int n = 0; n < 3; ++n) {
                // The key is 48 + 2 ch + 4 n + step % 12. Channel 3, note 2, step 13 gives 63; the
                // highest, channel 9, note 2, step 11, is 85.
                const std::uint8_t key = std::uint8_t(48 + ch * 2 + n * 4 + (t / 6000) % 12);
                song.events.push_back({t, std::uint8_t(0x90 | ch), key, 90});
                song.events.push_back({t + 12000, std::uint8_t(0x80 | ch), key, 0});
            }
        }
    }
    // Note-offs were pushed behind later note-ons. The stable sort orders events by frame and, at
    // equal frames, keeps the earlier-pushed note-offs ahead of that frame's note-ons.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const sound::MidiEvent& a, const sound::MidiEvent& b) { return a.frame < b.frame; });
    song.frames = 600 * 6000 + 12000;
    std::vector<std::int16_t> out(2 * kFrames);
    {
        std::lock_guard<std::recursive_mutex> lock(sound::Mixer::Get().Mutex());
        sound::Player().song = &song;
        sound::SeekSong(0);
        sound::Player().to = song.frames;
        sound::Player().playing = true;
    }
    // 94 blocks of 512 are 48,128 frames, past the first releases at 12,000, so timing sees the
    // steady six notes a channel.
    for (int i = 0; i < 94; ++i) sound::Mixer::Get().Render(out.data(), kFrames);  // a second in
    for (auto _ : state) {
        sound::Mixer::Get().Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    sound::Reset();
}
BENCHMARK(MidiSong)->Name("Sound::MidiBusy")->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
