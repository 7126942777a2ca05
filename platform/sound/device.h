// What the sound calls share: the host's audio device, and the work done on
// the program's thread (notifications, a host's clock).
#pragma once

namespace sound {

// Opens the host's audio device on first use; false when it has none.
bool OpenDevice();
// Brings the host's clock-driven rendering up to now, then delivers what the
// mixer has finished since (MCI notifications, PlaySoundA's end). Called by
// every sound call and when the program looks at its queue.
void Pump();
// Stops every sound, closes every MCI device and the MIDI output, forgets the
// mixer's voices (tests, between cases).
void Reset();

// Each family's part of Pump and Reset (platform/sound/*.cpp).
void PumpMci();
void ResetPlaySound();
void ResetMci();
void ResetMidi();

}  // namespace sound
