// The WAV reader: every encoding it takes decodes to what SDL's own reader
// makes of the same file, and everything else is refused with its reason.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/wav.h"
#include "support/fixture.h"
#include "support/sound.h"

namespace {

// Each fixture's bytes go to both ReadWav and SDL_LoadWAV_RW from memory; rate, channels, sample
// size and decoded bytes must match, across 8- and 16-bit PCM, IMA ADPCM and Microsoft ADPCM, mono
// and stereo.
TEST(Wav, DecodesAsSdlDoes) {
    const char* files[] = {"pcm8_mono.wav",  "pcm16_stereo.wav", "pcm16_mono.wav", "ima_mono.wav",
                           "ima_stereo.wav", "ms_mono.wav",      "ms_stereo.wav"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(sound::ReadFileBytes(DataPath(std::string("wav/") + name).c_str(), &bytes));
        sound::Wave wave;
        ASSERT_EQ(sound::ReadWav(bytes.data(), bytes.size(), &wave), sound::WavError::None);

        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        // freesrc of 1 makes SDL close the memory stream; the bytes stay owned by the vector.
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &spec, &buffer, &length),
                  nullptr)
            << SDL_GetError();
        EXPECT_EQ(wave.rate, spec.freq);
        EXPECT_EQ(wave.channels, spec.channels);
        EXPECT_EQ(wave.bits, int(SDL_AUDIO_BITSIZE(spec.format)));
        // Over 100 bytes, so the readers cannot pass by agreeing on an empty or near-empty decode.
        ASSERT_GT(wave.data.size(), 100u);
        EXPECT_EQ(wave.data, std::vector<std::uint8_t>(buffer, buffer + length));
        SDL_FreeWAV(buffer);
    }
}

TEST(Wav, RefusesWhatItDoesNotRead) {
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        sound::WavError error;
    };
    auto file = [](const char* name) {
        std::vector<std::uint8_t> bytes;
        sound::ReadFileBytes(DataPath(std::string("wav/") + name).c_str(), &bytes);
        return bytes;
    };
    // A 52-byte image: "RIFF" at 0, size at 4, "WAVE" at 8, "fmt " at 12, its size at 16, tag 20,
    // channels 22, rate 24, byte rate 28, block align 32, bits 34, "data" at 36, its size at 40,
    // four 16-bit samples from 44.
    const std::vector<std::uint8_t> good = WavImage(8000, 1, 16, {1, 2, 3, 4});
    // Copies the good image and overwrites bytes from `at`, so each case breaks a single field.
    auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
        std::vector<std::uint8_t> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + long(at));
        return b;
    };
    // Cutting at 30 ends inside the fmt body (20..36). An align of 4 contradicts mono 16-bit's 2.
    // A fmt size of 12 makes the next chunk start at 20 + 12 = 32, among format bytes, so no data
    // chunk is found.
    const std::vector<Case> cases = {
        {"float samples", file("float32.wav"), sound::WavError::Unsupported},
        {"A-law", file("alaw.wav"), sound::WavError::Unsupported},
        {"empty", {}, sound::WavError::NotRiff},
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), sound::WavError::NotRiff},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '}), sound::WavError::NotRiff},
        {"no format", with(12, {'f', 'm', 't', 'x'}), sound::WavError::NoFormat},
        {"no data", with(36, {'d', 'a', 't', 'x'}), sound::WavError::NoData},
        {"format cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), sound::WavError::Truncated},
        {"24 bits", with(34, {24, 0}), sound::WavError::Unsupported},
        {"3 channels", with(22, {3, 0}), sound::WavError::Unsupported},
        {"0 Hz", with(24, {0, 0, 0, 0}), sound::WavError::Unsupported},
        {"block align wrong", with(32, {4, 0}), sound::WavError::BadFormat},
        {"format of 12 bytes", with(16, {12, 0, 0, 0}), sound::WavError::NoData},
    };
    for (const Case& c : cases) {
        sound::Wave w;
        EXPECT_EQ(sound::ReadWav(c.bytes.data(), c.bytes.size(), &w), c.error) << c.what;
    }
    // A Microsoft ADPCM block whose step keeps growing (found by fuzzing):
    // decoded without overflow (the sanitizer build checks).
    std::vector<std::uint8_t> growing;
    ASSERT_TRUE(sound::ReadFileBytes(DataPath("wav/ms_delta_overflow.wav").c_str(), &growing));
    sound::Wave decoded;
    // The result is not checked; the case only requires that decoding returns.
    sound::ReadWav(growing.data(), growing.size(), &decoded);

    // A data chunk cut short plays the whole frames it holds.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 3);
    sound::Wave w;
    ASSERT_EQ(sound::ReadWav(cut.data(), cut.size(), &w), sound::WavError::None);
    // Dropping 3 of the 8 data bytes leaves 5: two whole 2-byte mono frames, while the odd byte is
    // dropped though the data size field still says 8.
    EXPECT_EQ(w.Frames(), 2u);
}

}  // namespace
