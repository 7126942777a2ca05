// The SDL host's audio device: 48,000 frames a second, 16-bit stereo, pulled
// from the mixer in blocks of 512 frames on SDL's audio thread. Opened on first
// use; where no device opens (no driver, no sound card) it stays closed for the
// host's life and says nothing: the sound calls then fail softly. SDL's
// drivers pick as usual (SDL_AUDIODRIVER=disk writes the samples to
// SDL_DISKAUDIOFILE, which the tests read).
#pragma once

#include "platform/host/host.h"

namespace host {

class SdlAudio {
public:
    ~SdlAudio() { Close(); }
    bool Open(Host::AudioPull pull);
    void Close();

private:
    unsigned device_ = 0;
    bool failed_ = false;
};

}  // namespace host
