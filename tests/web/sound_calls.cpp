#include "tests/web/sound_calls.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sound/wav.h"

namespace {

bool Ok(HRESULT result, const char* what) {
    if (result == DS_OK) return true;
    std::fprintf(stderr, "%s: 0x%08lx\n", what, static_cast<unsigned long>(result));
    return false;
}

// A secondary buffer holding a WAV file's samples, with every control.
IDirectSoundBuffer* BufferOf(IDirectSound* ds, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    sound::Wave wave;
    if (!sound::ReadFileBytes(path.c_str(), &bytes) ||
        sound::ReadWav(bytes.data(), bytes.size(), &wave) != sound::WavError::None) {
        std::fprintf(stderr, "%s: not read\n", path.c_str());
        return nullptr;
    }
    const WORD align = WORD(wave.channels * wave.bits / 8);
    WAVEFORMATEX format{
        WAVE_FORMAT_PCM, WORD(wave.channels), DWORD(wave.rate), DWORD(wave.rate) * align, align, WORD(wave.bits), 0};
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = DWORD(wave.data.size());
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (!Ok(ds->CreateSoundBuffer(&desc, &buffer, nullptr), "CreateSoundBuffer")) return nullptr;
    void* p = nullptr;
    DWORD n = 0;
    if (!Ok(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), "Lock")) return nullptr;
    std::memcpy(p, wave.data.data(), n);
    if (!Ok(buffer->Unlock(p, n, nullptr, 0), "Unlock")) return nullptr;
    return buffer;
}

}  // namespace

bool StartFixedSounds(HWND window, const char* wavDir) {
    const std::string dir = std::string(wavDir) + "/";
    IDirectSound* ds = nullptr;
    if (!Ok(DirectSoundCreate(nullptr, &ds, nullptr), "DirectSoundCreate")) return false;
    if (!Ok(ds->SetCooperativeLevel(window, DSSCL_PRIORITY), "SetCooperativeLevel")) return false;

    // 16-bit stereo at 22,050 Hz, looping, slowed, quieter, to the left; its
    // volume then changed while it plays (a ramp).
    IDirectSoundBuffer* music = BufferOf(ds, dir + "pcm16_stereo.wav");
    if (!music) return false;
    if (!Ok(music->SetFrequency(16537), "SetFrequency") || !Ok(music->SetVolume(-600), "SetVolume") ||
        !Ok(music->SetPan(-2500), "SetPan") || !Ok(music->Play(0, 0, DSBPLAY_LOOPING), "Play") ||
        !Ok(music->SetVolume(-350), "SetVolume"))
        return false;

    // A duplicate of it: the same memory, once, faster, to the right.
    IDirectSoundBuffer* copy = nullptr;
    if (!Ok(ds->DuplicateSoundBuffer(music, &copy), "DuplicateSoundBuffer")) return false;
    if (!Ok(copy->SetFrequency(31000), "SetFrequency") || !Ok(copy->SetPan(4000), "SetPan") ||
        !Ok(copy->SetCurrentPosition(1000), "SetCurrentPosition") || !Ok(copy->Play(0, 0, 0), "Play"))
        return false;

    // 8-bit mono at 11,025 Hz, looping.
    IDirectSoundBuffer* low = BufferOf(ds, dir + "pcm8_mono.wav");
    if (!low) return false;
    if (!Ok(low->SetVolume(-1500), "SetVolume") || !Ok(low->Play(0, 0, DSBPLAY_LOOPING), "Play")) return false;

    // IMA ADPCM through PlaySoundA, looping.
    if (!PlaySoundA((dir + "ima_mono.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP | SND_NODEFAULT)) {
        std::fprintf(stderr, "PlaySoundA: FALSE\n");
        return false;
    }
    return true;  // the buffers play on for the program's life
}
