#include "platform/sound/device.h"

#include "platform/host/host.h"
#include "platform/sound/mixer.h"

namespace sound {

namespace {
void Pull(std::int16_t* stereo, int frames) { Mixer::Get().Render(stereo, frames); }
}  // namespace

bool OpenDevice() { return host::Current().OpenAudio(Pull); }

void Pump() {
    host::Current().AudioTick();
    PumpMci();
}

void Reset() {
    ResetMci();
    ResetMidi();
    ResetPlaySound();
    Mixer::Get().Reset();
}

}  // namespace sound
