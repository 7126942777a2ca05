// Standard MIDI files, the synthesizer and midiOut*.
#include "platform/sound/midi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/seams.h"
#include "platform/sound/device.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/synth.h"

namespace sound {

// ---- standard MIDI files ------------------------------------------------------------

namespace {

constexpr std::size_t kMaxEvents = 1 << 22;

// Reads four bytes as a big-endian number; the caller must make sure four bytes are there.
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t Be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }

// One channel message at an absolute tick; `order` comes from a single counter shared by every
// track, so events on the same tick can be sorted back into file order.
struct TickEvent {
    std::uint64_t tick;
    std::uint32_t order;
    std::uint8_t status, data1, data2;
};
// A tempo change, numbered from the same counter as the events.
struct Tempo {
    std::uint64_t tick;
    std::uint32_t order;
    std::uint32_t usPerQuarter;
};

// A variable-length quantity (at most 4 bytes); false when cut short.
bool Vlq(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t* value) {
    // Seven bits per byte, highest group first: the bytes 0x81 0x00 give (1 << 7) | 0 = 128.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const std::uint8_t b = *p++;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return true;
        }
    }
    // Four bytes that all have the high bit set also give false, which callers report as
    // Truncated.
    return false;
}

// Walks one track chunk, adding each delta to get an absolute tick. Channel messages and tempos
// are appended to the shared vectors, and `endTick` becomes the largest final tick over all tracks
// read.
MidiError ReadTrack(const std::uint8_t* p, const std::uint8_t* end, std::vector<TickEvent>& events,
                    std::vector<Tempo>& tempos, std::uint64_t* endTick, std::uint32_t* order) {
    std::uint64_t tick = 0;
    // The running status, with 0 meaning none, so a data byte with no earlier channel status is
    // rejected.
    std::uint8_t running = 0;
    while (p < end) {
        std::uint32_t delta;
        if (!Vlq(p, end, &delta)) return MidiError::Truncated;
        tick += delta;
        if (p >= end) return MidiError::Truncated;
        std::uint8_t status = *p;
        if (status & 0x80) {
            ++p;
        } else {
            if (!running) return MidiError::NotMidi;
            status = running;
        }
        if (status == 0xFF) {
            if (p >= end) return MidiError::Truncated;
            const std::uint8_t type = *p++;
            std::uint32_t length;
            if (!Vlq(p, end, &length) || length > std::size_t(end - p)) return MidiError::Truncated;
            // A tempo meta event carries three bytes of microseconds per quarter note; a zero
            // tempo is dropped.
            if (type == 0x51 && length == 3) {
                const std::uint32_t us = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                if (us > 0) tempos.push_back({tick, (*order)++, us});
            }
            p += length;
            // End of track stops the walk even if bytes follow; its tick still counts toward the
            // song's length.
            if (type == 0x2F) break;
        } else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length;
            if (!Vlq(p, end, &length) || length > std::size_t(end - p)) return MidiError::Truncated;
            p += length;
            // System exclusive cancels running status, so a data byte right after it is NotMidi.
            running = 0;
        } else if (status >= 0xF1) {
            return MidiError::NotMidi;  // not in a file
        } else {
            running = status;
            // Program change (0xC0) and channel pressure (0xD0) take one data byte; every other
            // channel message takes two.
            const int size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (std::size_t(end - p) < std::size_t(size)) return MidiError::Truncated;
            const std::uint8_t d1 = p[0], d2 = size == 2 ? p[1] : 0;
            if ((d1 | d2) & 0x80) return MidiError::NotMidi;
            p += size;
            // The cap is checked before each push and counts events from all tracks together.
            if (events.size() >= kMaxEvents) return MidiError::Unsupported;
            events.push_back({tick, (*order)++, status, d1, d2});
        }
    }
    *endTick = std::max(*endTick, tick);
    return MidiError::None;
}

}  // namespace

MidiError ReadMidi(const std::uint8_t* bytes, std::size_t size, MidiSong* out) {
    if (!bytes || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return MidiError::NotMidi;
    const std::uint32_t headerSize = Be32(bytes + 4);
    // `size` is at least 14 here, so `size - 8` cannot wrap. A header longer than 6 bytes is
    // accepted, and its extra bytes are skipped by starting the chunk walk at 8 + headerSize.
    if (headerSize < 6 || headerSize > size - 8) return MidiError::Truncated;
    const int format = Be16(bytes + 8), tracks = Be16(bytes + 10), division = Be16(bytes + 12);
    // A set high bit in the division means SMPTE time rather than ticks per quarter note.
    if (format > 1 || (division & 0x8000) || division == 0) return MidiError::Unsupported;
    if (tracks == 0 || (format == 0 && tracks != 1)) return MidiError::NotMidi;
    std::vector<TickEvent> events;
    std::vector<Tempo> tempos;
    std::uint64_t endTick = 0;
    std::uint32_t order = 0;
    std::size_t at = 8 + headerSize;
    int found = 0;
    // Chunks not named MTrk are skipped. Reading stops once the header's track count is found, and
    // any data after that is ignored.
    while (found < tracks && at + 8 <= size) {
        const std::uint32_t length = Be32(bytes + at + 4);
        // The bound is written as a subtraction; `at + 8 <= size` keeps it from wrapping, while
        // `at + 8 + length` could.
        if (length > size - at - 8) return MidiError::Truncated;
        if (std::memcmp(bytes + at, "MTrk", 4) == 0) {
            const MidiError e = ReadTrack(bytes + at + 8, bytes + at + 8 + length, events, tempos, &endTick, &order);
            if (e != MidiError::None) return e;
            ++found;
        }
        at += 8 + std::size_t(length);
    }
    if (found < tracks) return MidiError::Truncated;

    // Sorts by tick, and on equal ticks by the shared counter, which keeps file order across
    // tracks.
    auto byTime = [](const auto& a, const auto& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; };
    std::sort(events.begin(), events.end(), byTime);
    std::sort(tempos.begin(), tempos.end(), byTime);
    // Ticks to frames through the tempo map, in microseconds x division.
    std::uint64_t baseTick = 0, baseUnits = 0, tempo = 500000;
    std::size_t t = 0;
    // The tempo cursor `t` and its base only move forward, so this must be called with ticks that
    // never decrease. The sorted events, then `endTick`, which is no smaller than any event's
    // tick, keep that order.
    auto frameAt = [&](std::uint64_t tick) {
        while (t < tempos.size() && tempos[t].tick <= tick) {
            baseUnits += (tempos[t].tick - baseTick) * tempo;
            baseTick = tempos[t].tick;
            tempo = tempos[t].usPerQuarter;
            ++t;
        }
        // With the default tempo 500000 and division 480, tick 480 gives 240,000,000 units.
        // Multiplying by 48 below could overflow 64 bits for long songs, hence the 128-bit
        // product.
        const unsigned __int128 units = (unsigned __int128)baseUnits + (unsigned __int128)(tick - baseTick) * tempo;
        // Multiplying by 48 / 1000 turns microseconds into frames at 48 kHz, and dividing by
        // `division` removes the ticks-per-quarter factor: 240,000,000 × 48 / 480,000 = 24,000
        // frames, half a second.
        return std::uint64_t(units * 48 / (1000u * unsigned(division)));
    };
    MidiSong song;
    song.events.reserve(events.size());
    for (const TickEvent& e : events) song.events.push_back({frameAt(e.tick), e.status, e.data1, e.data2});
    song.frames = frameAt(endTick);
    *out = std::move(song);
    return MidiError::None;
}

// ---- the synthesizer ---------------------------------------------------------------------

namespace {

// The synthesizer as one stream voice of the mixer, playing the song and
// midiOut's messages on the build's engine (synth.h).
class Synth final : public Stream {
public:
    bool Make() {
        ready_ = synth::Make();
        // The voice points back at this object, so the mixer's block loop calls Render below.
        voice_.stream = this;
        return ready_;
    }
    // Puts the synthesizer's voice in the mixer (again, after a reset).
    void Attach() {
        // Add ignores a voice already in the list, so calling this again only restarts the voice
        // if a reset removed it.
        std::lock_guard<std::recursive_mutex> lock(Mixer::Get().Mutex());
        Mixer::Get().Add(&voice_);
        Mixer::Get().Play(&voice_, true);
    }
    bool Ready() const { return ready_; }
    void Message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) { synth::Message(status, d1, d2); }
    void NotesOff() { synth::NotesOff(); }

    // On the audio thread, with the mixer's lock held.
    void Render(std::int16_t* out, int frames) override {
        SongPlayer& p = player;
        int done = 0;
        while (p.playing && p.song && done < frames) {
            // The step ends at the block's end or at `to`, whichever is first.
            const std::uint64_t until = std::min<std::uint64_t>(p.position + std::uint64_t(frames - done), p.to);
            while (p.next < p.song->events.size() && p.song->events[p.next].frame < until) {
                const MidiEvent& e = p.song->events[p.next];
                // An event earlier than the position gives n = 0, so it is sent at once.
                const int n = int(std::max<std::uint64_t>(e.frame, p.position) - p.position);
                Write(out + 2 * done, n);
                done += n;
                p.position += std::uint64_t(n);
                Message(e.status, e.data1, e.data2);
                ++p.next;
            }
            const int n = int(until - p.position);
            Write(out + 2 * done, n);
            done += n;
            p.position = until;
            // Reaching `to` stops the song, counts one ending and releases every note.
            if (p.position >= p.to) {
                p.playing = false;
                ++p.endings;
                NotesOff();
            }
        }
        // The rest of the block still comes from the synthesizer, so midiOut messages and note
        // releases sound without a song.
        Write(out + 2 * done, frames - done);
    }

    SongPlayer player;

private:
    static void Write(std::int16_t* out, int frames) {
        if (frames > 0) synth::Write(out, frames);
    }

    bool ready_ = false;
    Voice voice_;
};

Synth& TheSynth() {
    // The audio thread may outlive exit handlers, so this object is deliberately never destroyed.
    static Synth* synth = new Synth;  // never destroyed: the audio thread may outlive exit handlers
    return *synth;
}

}  // namespace

// Making the synthesizer is tried only once. Every call that finds it ready attaches its voice
// again, which restores it after Mixer::Reset.
bool SynthReady() {
    static bool tried = false;
    Synth& s = TheSynth();
    if (!s.Ready() && !tried) {
        tried = true;
        s.Make();
    }
    if (s.Ready()) s.Attach();
    return s.Ready();
}

SongPlayer& Player() { return TheSynth().player; }

// Notes are released first. The scan then starts again from event 0, because `next` may be past
// the new frame.
void SeekSong(std::uint64_t frame) {
    SongPlayer& p = Player();
    if (TheSynth().Ready()) TheSynth().NotesOff();
    p.position = frame;
    p.next = 0;
    if (!p.song) return;
    // What the song set up before the place (programs, controllers, bends)
    // is set again; its notes are not.
    while (p.next < p.song->events.size() && p.song->events[p.next].frame < frame) {
        const MidiEvent& e = p.song->events[p.next];
        const int kind = e.status & 0xF0;
        // Note off (0x80), note on (0x90) and polyphonic pressure (0xA0) are skipped; other
        // messages are replayed in order, so the last value before the frame wins.
        if (kind != 0x80 && kind != 0x90 && kind != 0xA0 && TheSynth().Ready())
            SynthMessage(e.status, e.data1, e.data2);
        ++p.next;
    }
}

// Does nothing when the synthesizer could not be made.
void SynthMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (TheSynth().Ready()) TheSynth().Message(status, data1, data2);
}

void SynthNotesOff() {
    if (TheSynth().Ready()) TheSynth().NotesOff();
}

}  // namespace sound

// ---- midiOut ----------------------------------------------------------------------------

struct MidiOutDevice {
    bool open = false;
};

namespace {
// The single midiOut device; a handle is its address, which the calls below compare against.
MidiOutDevice& Out() {
    static MidiOutDevice device;
    return device;
}
using Guard = std::lock_guard<std::recursive_mutex>;
}  // namespace

namespace sound {
// Closes an open midiOut handle, then clears the player to no song and not playing, under the
// mixer's lock.
void ResetMidi() {
    if (Out().open) midiOutClose(&Out());
    Guard g(Mixer::Get().Mutex());
    SongPlayer& p = Player();
    p = SongPlayer{};
    SynthNotesOff();
}
}  // namespace sound

UINT midiOutGetNumDevs() { return sound::OpenDevice() && sound::SynthReady() ? 1 : 0; }

MMRESULT midiOutOpen(LPHMIDIOUT out, UINT device, std::uintptr_t callback, std::uintptr_t instance, DWORD flags) {
    seam::Record("midiOutOpen", nullptr, "%u", device);
    if (!out) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device != 0 && device != MIDI_MAPPER) return MMSYSERR_BADDEVICEID;
    if ((flags & 0x00070000) != CALLBACK_NULL) return MMSYSERR_INVALFLAG;  // no callbacks here
    if (!sound::OpenDevice() || !sound::SynthReady()) return MMSYSERR_NODRIVER;
    // Only one open at a time; a second open gets MMSYSERR_ALLOCATED until close.
    if (Out().open) return MMSYSERR_ALLOCATED;
    Out().open = true;
    *out = &Out();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message) {
    if (out != &Out() || !Out().open) return MMSYSERR_INVALHANDLE;
    const std::uint8_t status = std::uint8_t(message & 0xFF);
    // The status byte must have its high bit set; the data bytes are then masked to 7 bits.
    if (!(status & 0x80)) return MMSYSERR_INVALPARAM;
    sound::Pump();
    Guard g(sound::Mixer::Get().Mutex());
    // The packed message holds status in bits 0-7, data1 in 8-15 and data2 in 16-23. For example,
    // 0x007F3C90 is note on, channel 0, key 0x3C, velocity 0x7F.
    sound::SynthMessage(status, std::uint8_t((message >> 8) & 0x7F), std::uint8_t((message >> 16) & 0x7F));
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT out) {
    if (out != &Out() || !Out().open) return MMSYSERR_INVALHANDLE;
    sound::Pump();
    Guard g(sound::Mixer::Get().Mutex());
    sound::SynthNotesOff();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT out) {
    if (out != &Out() || !Out().open) return MMSYSERR_INVALHANDLE;
    {
        // The lock is held only while notes are released; clearing `open` afterwards does not
        // touch the mixer.
        Guard g(sound::Mixer::Get().Mutex());
        sound::SynthNotesOff();
    }
    Out().open = false;
    return MMSYSERR_NOERROR;
}
