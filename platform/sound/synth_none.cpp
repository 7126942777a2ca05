// No synthesizer in this build: midiOut has no device and the sequencer none
// to play on.
#include <cstring>

#include "platform/sound/synth.h"

namespace sound::synth {

bool Make() { return false; }
void Message(std::uint8_t, std::uint8_t, std::uint8_t) {}
void NotesOff() {}
void Write(std::int16_t* out, int frames) { std::memset(out, 0, sizeof(std::int16_t) * 2 * std::size_t(frames)); }

}  // namespace sound::synth
