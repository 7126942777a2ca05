// The General MIDI synthesizer engine behind the sequencer and midiOut, one
// per build: FluidSynth with a General MIDI SoundFont where the build has it
// (synth_fluidsynth.cpp), FluidSynth built for the web in the browser
// (synth_web.cpp), or none (synth_none.cpp: no MIDI device).
// Called with the mixer's lock held.
#pragma once

#include <cstdint>

namespace sound::synth {

// Makes the engine; false when it cannot be made (no SoundFont, none built).
bool Make();
// A channel message now.
void Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// Releases every note on every channel (the sustain pedal too).
void NotesOff();
// The next `frames` frames of 16-bit stereo at the mixer's rate.
void Write(std::int16_t* out, int frames);

}  // namespace sound::synth
