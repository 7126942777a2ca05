// Processor use of an open audio device with nothing playing: the SDL host's
// device opened by DirectSoundCreate, then 5 s of rest measured from the
// process's own clock. SDL's driver as usual (SDL_AUDIODRIVER=dummy on a
// machine without sound).
//   ./build-bench/bench/qz_audio_idle
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/sdl/sdl_host.h"
#include "platform/platform.h"

namespace {
double ProcessorSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main() {
    host::Use(host::CreateSdlHost());
    IDirectSound* ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
        std::printf("no audio device\n");
        return 1;
    }
    SDL_Delay(500);
    const double c0 = ProcessorSeconds();
    const Uint32 t0 = SDL_GetTicks();
    SDL_Delay(5000);
    const double used = ProcessorSeconds() - c0, elapsed = (SDL_GetTicks() - t0) / 1000.0;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("idle open audio device (%s): %.2f %% of a core (target <= 0.5 %%)\n", driver ? driver : "default",
                100 * used / elapsed);
    ds->Release();
    return 0;
}
