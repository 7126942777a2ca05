// MIDI inside the stand-in: standard MIDI files read into timed events, and
// the one synthesizer (FluidSynth with a General MIDI SoundFont) that plays
// both the MCI sequencer's songs and midiOut's messages, as one stream voice
// of the mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

// A channel message at an output frame (48,000 a second from the song's start).
struct MidiEvent {
    std::uint64_t frame;
    std::uint8_t status, data1, data2;
};

struct MidiSong {
    std::vector<MidiEvent> events;  // in time order (ties: file order)
    std::uint64_t frames = 0;       // the song's length: its last event or end of track
};

enum class MidiError { None, NotMidi, Unsupported, Truncated };

// Reads a standard MIDI file of format 0 or 1 with a division in ticks per
// quarter note; tempo changes anywhere apply to every track. System exclusive
// and meta events other than tempo and end of track are skipped.
MidiError ReadMidi(const std::uint8_t* bytes, std::size_t size, MidiSong* out);

// The synthesizer exists (made on first use): FluidSynth found a General MIDI
// SoundFont (QZ_SOUNDFONT names another). False when it cannot be made.
bool SynthReady();

// The song being played on the synthesizer. Changed with the mixer's lock held.
struct SongPlayer {
    const MidiSong* song = nullptr;
    bool playing = false;
    std::uint64_t position = 0;  // frames from the song's start
    std::uint64_t to = 0;        // stops here
    std::size_t next = 0;        // the next event
    std::uint32_t endings = 0;   // times it reached `to`
};
SongPlayer& Player();
// Moves the player to a frame (with the mixer's lock held): notes sounding are
// released, the controllers kept.
void SeekSong(std::uint64_t frame);
// A channel message to the synthesizer now (with the mixer's lock held).
void SynthMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// Every note off on every channel (with the mixer's lock held).
void SynthNotesOff();

}  // namespace sound
