// One fixed sequence of sound calls, made by the browser's sound page and by
// the desktop tool that writes what the mixer must give for it: both must
// hear the same samples.
#pragma once

#include "platform/platform.h"

// Plays WAV fixtures from `wavDir` (tests/data/wav) through DirectSound and
// PlaySoundA, all in one go (so that every call lands before the mixer's first
// block), and leaves them playing. False, with a line on standard error, when
// a call fails.
bool StartFixedSounds(HWND window, const char* wavDir);

// The output frames the browser test compares.
constexpr int kComparedFrames = 48000;
