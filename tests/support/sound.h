// Shared support of the sound tests: a fresh mixer, a window, a DirectSound
// object on the null host (whose clock stands still unless a test moves it),
// and the mixer's output rendered by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/device.h"
#include "platform/sound/mixer.h"
#include "support/fixture.h"

class SoundTest : public QzTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A secondary buffer of the given format holding `samples` (16-bit values
    // for 16 bits, 0..255 for 8 bits), interleaved.
    IDirectSoundBuffer* Buffer(DWORD flags, DWORD rate, int channels, int bits, const std::vector<int>& samples);
    // The mixer's next `frames` frames, interleaved stereo.
    static std::vector<std::int16_t> Render(int frames);

    HWND window = nullptr;
    IDirectSound* ds = nullptr;
};

// A WAV image of PCM samples (16-bit values or 8-bit 0..255).
std::vector<std::uint8_t> WavImage(int rate, int channels, int bits, const std::vector<int>& samples);
