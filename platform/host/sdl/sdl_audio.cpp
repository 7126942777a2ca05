#include "platform/host/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

namespace host {

namespace {

Host::AudioPull pulling = nullptr;

void Callback(void*, Uint8* stream, int bytes) { pulling(reinterpret_cast<std::int16_t*>(stream), bytes / 4); }

void Silent(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library reports a missing card on standard error while SDL probes
// it; the program is to go on quietly without sound, so its reports are
// dropped (when the library is there at all).
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(Silent);
    // Stays loaded: SDL loads the same library.
}

}  // namespace

bool SdlAudio::Open(Host::AudioPull pull) {
    if (device_) return true;
    if (failed_) return false;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failed_ = true;
        return false;
    }
    pulling = pull;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Callback;
    // SDL converts when the device differs: the mixer always makes this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        failed_ = true;
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::Close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace host
