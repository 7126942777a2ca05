// PlaySoundA and sndPlaySoundA: one sound at a time for the process.
#include <memory>
#include <mutex>

#include "platform/kernel/timer.h"
#include "platform/seams.h"
#include "platform/sound/device.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/wav.h"

namespace {

// Owns the decoded samples together with the mixer voice that points into them, so both are
// created and destroyed as one.
struct Playing {
    sound::Wave wave;
    sound::Voice voice;
};

std::unique_ptr<Playing>& Current() {
    // Never destroyed: the audio thread may still mix it while exit handlers run.
    static auto* current = new std::unique_ptr<Playing>;
    return *current;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// The voice leaves the mixer under its lock before the Playing is freed, so the mixer is never
// left holding a pointer to freed samples.
void StopCurrent() {
    auto& current = Current();
    if (!current) return;
    {
        Guard g(sound::Mixer::Get().Mutex());
        sound::Mixer::Get().Remove(&current->voice);
    }
    current.reset();
}

// The voice's playing flag is read under the mixer's lock, the same lock taken around Add, Play
// and Remove.
bool CurrentPlaying() {
    auto& current = Current();
    if (!current) return false;
    Guard g(sound::Mixer::Get().Mutex());
    return current->voice.playing;
}

}  // namespace

namespace sound {
void ResetPlaySound() { StopCurrent(); }
}  // namespace sound

BOOL PlaySoundA(LPCSTR name, HMODULE module, DWORD flags) {
    seam::Record("PlaySoundA", nullptr, "%s, 0x%x", (flags & SND_MEMORY) ? "<memory>" : (name ? name : "(null)"),
                 flags);
    sound::Pump();
    // A null name or SND_PURGE only stops the current sound, and that counts as success.
    if (!name || (flags & SND_PURGE)) {
        StopCurrent();
        return TRUE;
    }
    if ((flags & SND_NOSTOP) && CurrentPlaying()) return FALSE;
    // A synchronous loop would keep the wait below spinning forever, so it is refused.
    if ((flags & SND_LOOP) && !(flags & SND_ASYNC)) return FALSE;
    // These values share bits with other flags, so each is matched only when its whole mask is
    // set.
    if ((flags & SND_ALIAS_ID) == SND_ALIAS_ID || (flags & SND_RESOURCE) == SND_RESOURCE) return FALSE;
    if ((flags & SND_ALIAS) && !(flags & SND_FILENAME)) return FALSE;
    HRESULT refused;
    if (seam::Refused("PlaySoundA", nullptr, &refused)) return FALSE;
    auto next = std::make_unique<Playing>();
    if (flags & SND_MEMORY) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(name);
        // A sound in memory comes with no length, so it is taken from its RIFF header; 0 means it
        // is not a WAV image.
        const std::size_t size = sound::WavImageSize(bytes);
        if (size == 0 || sound::ReadWav(bytes, size, &next->wave) != sound::WavError::None) return FALSE;
    } else {
        std::vector<std::uint8_t> file;
        if (!sound::ReadFileBytes(name, &file) ||
            sound::ReadWav(file.data(), file.size(), &next->wave) != sound::WavError::None)
            return FALSE;
    }
    // An empty sound still replaces the current one, as if it had played at once.
    if (next->wave.Frames() == 0) {
        StopCurrent();
        return TRUE;
    }
    if (!sound::OpenDevice()) return FALSE;
    // The old sound stops only after the new one has decoded and the device has opened, so a
    // failed call leaves it playing.
    StopCurrent();
    sound::Voice& v = next->voice;
    v.data = next->wave.data.data();
    v.frames = next->wave.Frames();
    v.end = v.frames;
    v.channels = next->wave.channels;
    v.bits = next->wave.bits;
    v.frequency = std::uint32_t(next->wave.rate);
    {
        Guard g(sound::Mixer::Get().Mutex());
        sound::Mixer::Get().Add(&v);
        sound::Mixer::Get().Play(&v, (flags & SND_LOOP) != 0);
    }
    // The voice points into next->wave's buffer, and moving the unique_ptr leaves that buffer
    // where it is.
    Current() = std::move(next);
    if (!(flags & SND_ASYNC)) {
        // Waits for the end, as the platform's synchronous sound does.
        while (CurrentPlaying()) {
            Sleep(1);
            sound::Pump();
        }
    }
    return TRUE;
}

BOOL sndPlaySoundA(LPCSTR name, UINT flags) { return PlaySoundA(name, nullptr, flags); }
