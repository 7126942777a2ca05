// WAV files through our own reader, and every file it accepts played by the
// mixer at a rate, volume and pan chosen by the input's first bytes, so that
// odd shapes (one frame, odd sizes, 8-bit stereo, ADPCM blocks cut short)
// reach the mixer too. The reader must never read outside the bytes given.
//
// Input: the file's bytes (a seed is simply a WAV file).
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "fuzz_support.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // An exact copy, so that the sanitizer sees a read one past the end.
    std::vector<std::uint8_t> bytes(data, data + size);
    sound::Wave wave;
    if (sound::ReadWav(bytes.data(), bytes.size(), &wave) != sound::WavError::None) return 0;
    FUZZ_CHECK(wave.channels >= 1 && wave.channels <= 2 && (wave.bits == 8 || wave.bits == 16));
    FUZZ_CHECK(wave.data.size() % std::size_t(wave.channels * wave.bits / 8) == 0);
    if (wave.Frames() == 0) return 0;

    std::uint8_t pick[4] = {};
    std::memcpy(pick, data, size < 4 ? size : 4);
    sound::Mixer& mixer = sound::Mixer::Get();
    sound::Voice v;
    v.data = wave.data.data();
    v.frames = wave.Frames();
    v.end = v.frames;
    v.channels = wave.channels;
    v.bits = wave.bits;
    v.frequency = 100 + std::uint32_t(pick[0] | pick[1] << 8) * 3;
    {
        std::lock_guard<std::recursive_mutex> lock(mixer.Mutex());
        mixer.Add(&v);
        mixer.SetGains(&v, -int(pick[2]) * 39, (int(pick[3]) - 128) * 78);
        mixer.Play(&v, pick[2] & 1);
    }
    std::int16_t out[2 * 700];
    mixer.Render(out, 700);
    {
        std::lock_guard<std::recursive_mutex> lock(mixer.Mutex());
        mixer.Stop(&v);
    }
    mixer.Render(out, 300);
    mixer.Reset();
    return 0;
}
