// MCI command strings: waveaudio (WAV), sequencer (standard MIDI files) and
// mpegvideo (Ogg Vorbis) devices over the one mixer.
//
// File names may use the platform's backslashes; they are read with slashes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/timer.h"
#include "platform/seams.h"
#include "platform/sound/device.h"
#include "platform/sound/midi.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/ogg.h"
#include "platform/sound/wav.h"
#include "platform/user/user.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
// Returns the mixer's recursive mutex, the one lock that guards every voice, the shared song
// player and the device fields that the mixing side also reads; being recursive, a thread already
// holding it may lock it again.
std::recursive_mutex& M() { return sound::Mixer::Get().Mutex(); }

enum class Kind { Wave, Sequencer, Mpeg };

// One open MCI device. Waveaudio and mpegvideo devices decode into `wave` and play through
// `voice`; a sequencer keeps its `song` and plays it on the single shared song player, which it
// may or may not currently hold.
struct Device {
    MCIDEVICEID id = 0;
    std::string name;  // alias, or the element; lower case
    Kind kind = Kind::Wave;
    sound::Wave wave;  // waveaudio, mpegvideo
    sound::Voice voice;
    sound::MidiSong song;  // sequencer
    // Frame position of a sequencer while its song is not on the player, or saved there by
    // StopMedia so that a later play resumes from it.
    std::uint64_t songPosition = 0;
    bool paused = false;
    bool atEnd = false;  // stopped at `end` by playing there
    // Frame where the current play stops; when `atEnd` is set it is also the position that
    // Position reports.
    std::uint64_t end = 0;
    // Count of endings already accounted for; PumpMci treats a higher count from Endings as a play
    // that has finished.
    std::uint32_t seenEndings = 0;
    // Window and flag for a notify play whose MM_MCINOTIFY is still due, posted by PumpMci or
    // replaced by GiveWay.
    HWND notifyWindow = nullptr;
    bool notifyPending = false;

    // Sequencer frames run at the mixer rate sound::kRate, while wave frames run at the file's own
    // rate. For example, at 44100 Hz ToFrames(1500) is 66150 and ToMs(66150) is 1500; ToMs
    // truncates, so frame 44099 reads as 999 ms.
    std::uint64_t Rate() const { return kind == Kind::Sequencer ? std::uint64_t(sound::kRate) : wave.rate; }
    std::uint64_t Length() const { return kind == Kind::Sequencer ? song.frames : wave.Frames(); }
    std::uint64_t ToFrames(std::uint64_t ms) const { return ms * Rate() / 1000; }
    std::uint64_t ToMs(std::uint64_t frames) const { return frames * 1000 / Rate(); }
    // There is one global player, so a sequencer owns it only while the player's song points at
    // this device's song.
    bool OnPlayer() const { return sound::Player().song == &song; }
    // With the mixer's lock held.
    bool Playing() const { return kind == Kind::Sequencer ? OnPlayer() && sound::Player().playing : voice.playing; }
    // For a sequencer this is the shared player's counter, so it means something for this device
    // only while OnPlayer holds.
    std::uint32_t Endings() const { return kind == Kind::Sequencer ? sound::Player().endings : voice.endings; }
    // A device stopped at its end reports `end` rather than the voice index; a sequencer that does
    // not hold the player reports its saved position.
    std::uint64_t Position() const {
        if (atEnd) return end;
        if (kind != Kind::Sequencer) return voice.index;
        return OnPlayer() ? sound::Player().position : songPosition;
    }
};

// Owns every open device; each Device stays at one heap address for its whole life, so the mixer
// and player may keep pointers into it. Ids count up from 1 and restart only in ResetMci.
struct State {
    std::vector<std::unique_ptr<Device>> devices;
    MCIDEVICEID nextId = 1;
};
State& S() {
    // Never destroyed: the audio thread may still mix its voices while exit
    // handlers run.
    static State* state = new State;
    return *state;
}

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Linear search by stored name; the names are already lower case, so callers must lower the name
// they pass in.
Device* Find(const std::string& name) {
    for (auto& d : S().devices)
        if (d->name == name) return d.get();
    return nullptr;
}

// A null window posts nothing, which is how the `all` path stays quiet.
void Post(HWND window, WPARAM flag, MCIDEVICEID id) {
    if (window) PostMessageA(window, MM_MCINOTIFY, flag, LPARAM(id));
}

// A notification still due gives way to a new command.
void GiveWay(Device& d, bool byNotify) {
    // A new command that notifies supersedes the pending notification; one that does not notify
    // aborts it.
    if (!d.notifyPending) return;
    d.notifyPending = false;
    Post(d.notifyWindow, byNotify ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED, d.id);
}

// ---- playing (with the mixer's lock held) --------------------------------------------

void StopMedia(Device& d) {
    // A sequencer that does not hold the player has nothing playing, so only the owner saves its
    // position, stops the player and silences the notes still sounding.
    if (d.kind == Kind::Sequencer) {
        if (d.OnPlayer()) {
            d.songPosition = sound::Player().position;
            sound::Player().playing = false;
            sound::SynthNotesOff();
        }
    } else {
        sound::Mixer::Get().Stop(&d.voice);
    }
}

// A frame at or past the length leaves the device at its end, with `end` clamped to the length.
// For example, with a length of 1000, MoveTo(1200) sets atEnd and end to 1000 and leaves the voice
// where it is, since Position then reads `end`.
void MoveTo(Device& d, std::uint64_t frame) {
    d.atEnd = frame >= d.Length();
    if (d.atEnd) d.end = d.Length();
    if (d.kind == Kind::Sequencer) {
        d.songPosition = frame;
        // The player is only sought when this device holds it; otherwise StartMedia seeks to
        // songPosition when it takes the player.
        if (d.OnPlayer()) sound::SeekSong(frame);
    } else if (!d.atEnd) {
        sound::Mixer::Get().SetPosition(&d.voice, std::uint32_t(frame));
    }
}

// Clears any end or pause state and snapshots the ending count, so PumpMci reports only endings
// after this start. A sequencer takes the player if another song or none is on it and seeks to its
// saved position; then `to` bounds the play.
void StartMedia(Device& d, std::uint64_t end, bool repeat) {
    d.end = end;
    d.atEnd = false;
    d.paused = false;
    d.seenEndings = d.Endings();
    if (d.kind == Kind::Sequencer) {
        sound::SongPlayer& p = sound::Player();
        if (!d.OnPlayer()) {
            p.song = &d.song;
            sound::SeekSong(d.songPosition);
        }
        p.to = end;
        p.playing = true;
        // Read again once the player is claimed and sought, so the snapshot matches the player
        // this play runs on.
        d.seenEndings = p.endings;
    } else {
        d.voice.end = std::uint32_t(end);
        sound::Mixer::Get().Play(&d.voice, repeat);
    }
}

// The mixer work runs under the lock and the erase runs outside it. A sequencer holding the player
// resets it, so the player no longer points at the song that is about to be freed; erasing the
// unique_ptr destroys `d`, so the caller must not touch it afterwards.
void Close(Device& d) {
    {
        Guard g(M());
        StopMedia(d);
        if (d.kind == Kind::Sequencer && d.OnPlayer()) sound::Player() = sound::SongPlayer{};
        sound::Mixer::Get().Remove(&d.voice);
    }
    auto& list = S().devices;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &d; }), list.end());
}

// ---- the command line ------------------------------------------------------------------

MCIERROR Split(const char* command, std::vector<std::string>* out) {
    const char* p = command;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (!*p) return 0;
        std::string token;
        if (*p == '"') {
            const char* close = std::strchr(p + 1, '"');
            if (!close) return MCIERR_NO_CLOSING_QUOTE;
            token.assign(p + 1, close);
            p = close + 1;
        } else {
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') token += *p++;
        }
        out->push_back(token);
    }
}

// Accepts only plain decimal digits. At most 10 digits fit in 64 bits without overflow, and then
// the value must fit in 32 bits: "4294967295" passes, "4294967296", "-1" and "" fail.
MCIERROR Integer(const std::vector<std::string>& t, std::size_t i, std::uint64_t* value) {
    if (i >= t.size()) return MCIERR_MISSING_PARAMETER;
    const std::string& s = t[i];
    if (s.empty() || s.size() > 10) return MCIERR_BAD_INTEGER;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return MCIERR_BAD_INTEGER;
        v = v * 10 + std::uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFu) return MCIERR_BAD_INTEGER;
    *value = v;
    return 0;
}

// With no buffer or zero length the answer is dropped and the call still succeeds. Otherwise the
// text needs room for its terminator: "1234" needs a length of at least 5.
MCIERROR Return(const std::string& text, LPSTR returned, UINT length) {
    if (!returned || length == 0) return 0;
    if (text.size() + 1 > length) return MCIERR_PARAM_OVERFLOW;
    std::memcpy(returned, text.c_str(), text.size() + 1);
    return 0;
}

bool IsType(const std::string& s, Kind* kind) {
    if (s == "waveaudio")
        *kind = Kind::Wave;
    else if (s == "sequencer")
        *kind = Kind::Sequencer;
    else if (s == "mpegvideo")
        *kind = Kind::Mpeg;
    else
        return false;
    return true;
}

// Device types that this code does not play; Open reports them as not installed rather than
// treating them as file names.
bool IsOtherDevice(const std::string& s) {
    static const char* const kOthers[] = {"cdaudio",  "videodisc",    "vcr",       "overlay", "scanner", "dat",
                                          "avivideo", "digitalvideo", "animation", "other",   "mmmovie"};
    for (const char* o : kOthers)
        if (s == o) return true;
    return false;
}

// Waits for a play to end (the `wait` flag): the host's clock moves on meanwhile.
void WaitForEnd(Device& d) {
    for (;;) {
        sound::Pump();
        {
            Guard g(M());
            if (!d.Playing()) return;
        }
        Sleep(1);
    }
}

struct Flags {
    bool notify = false, wait = false;
};

// Parses the element, the keywords and the device type, reads and decodes the file, then registers
// the device and answers with its id as decimal text. Every check happens before anything is
// registered, so a failed open leaves no device; the unique_ptr frees the partly built one.
MCIERROR Open(const std::vector<std::string>& t, LPSTR returned, UINT length, HWND callback) {
    if (t.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
    std::string element = t[1];
    std::string type, alias;
    Flags f;
    bool shareable = false;
    // A `type!element` form names the type inline: "waveaudio!Ding.WAV" gives type "waveaudio" and
    // element "Ding.WAV".
    if (const std::size_t bang = element.find('!'); bang != std::string::npos) {
        type = Lower(element.substr(0, bang));
        element = element.substr(bang + 1);
    }
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string k = Lower(t[i]);
        if (k == "type" || k == "alias") {
            std::string& into = k == "type" ? type : alias;
            if (!into.empty()) return MCIERR_DUPLICATE_FLAGS;
            if (i + 1 >= t.size()) return MCIERR_MISSING_STRING_ARGUMENT;
            into = Lower(t[++i]);
        } else if (k == "notify") {
            f.notify = true;
        } else if (k == "wait") {
            f.wait = true;
        } else if (k == "shareable") {
            shareable = true;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    (void)shareable;
    const std::string lowerElement = Lower(element);
    if (type.empty() && IsOtherDevice(lowerElement)) return MCIERR_DEVICE_NOT_INSTALLED;
    if (IsOtherDevice(type)) return MCIERR_DEVICE_NOT_INSTALLED;
    Kind kind;
    // A bare type name such as "open sequencer" names a device without a file, and only
    // file-backed devices are supported.
    if (type.empty() && IsType(lowerElement, &kind)) return MCIERR_FILENAME_REQUIRED;
    if (lowerElement == "new") return MCIERR_UNSUPPORTED_FUNCTION;  // recording
    if (type.empty()) {
        // The type comes from the text after the last dot: "Theme.MID" maps to sequencer, and a
        // name with no dot maps to "" and fails.
        const std::size_t dot = lowerElement.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : lowerElement.substr(dot + 1);
        if (ext == "wav")
            type = "waveaudio";
        else if (ext == "mid" || ext == "midi" || ext == "rmi")
            type = "sequencer";
        else if (ext == "ogg")
            type = "mpegvideo";
        else
            return MCIERR_EXTENSION_NOT_FOUND;
    }
    if (!IsType(type, &kind)) return MCIERR_INVALID_DEVICE_NAME;
    const std::string name = alias.empty() ? lowerElement : alias;
    if (name == "all") return MCIERR_CANNOT_USE_ALL;
    // Reopening the same file under its own name is DEVICE_OPEN; reusing an alias is
    // DUPLICATE_ALIAS.
    if (Find(name)) return alias.empty() ? MCIERR_DEVICE_OPEN : MCIERR_DUPLICATE_ALIAS;
    // Only one sequencer may be open, because all sequencers would share the single song player.
    if (kind == Kind::Sequencer) {
        for (auto& d : S().devices)
            if (d->kind == Kind::Sequencer) return MCIERR_SEQ_PORT_INUSE;
    }

    std::string path = element;
    // Backslashes become slashes before the file is read.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::uint8_t> bytes;
    if (!sound::ReadFileBytes(path.c_str(), &bytes)) return MCIERR_FILE_NOT_FOUND;
    auto d = std::make_unique<Device>();
    d->kind = kind;
    d->name = name;
    bool read = false;
    switch (kind) {
        case Kind::Wave: read = sound::ReadWav(bytes.data(), bytes.size(), &d->wave) == sound::WavError::None; break;
        case Kind::Mpeg: read = sound::ReadOgg(bytes.data(), bytes.size(), &d->wave); break;
        case Kind::Sequencer: read = sound::ReadMidi(bytes.data(), bytes.size(), &d->song) == sound::MidiError::None;
    }
    if (!read) return MCIERR_INVALID_FILE;
    if (!sound::OpenDevice()) return MCIERR_HARDWARE;
    if (kind == Kind::Sequencer && !sound::SynthReady()) return MCIERR_SEQ_NOMIDIPRESENT;
    HRESULT refused;
    // When seam::Refused reports a refusal, its value is returned as the MCI error and nothing is
    // registered.
    if (seam::Refused("mciSendStringA open", nullptr, &refused)) return MCIERROR(refused);
    // The voice points into the device's own decoded samples. The Device stays at one heap
    // address, so both that pointer and the mixer's pointer to the voice stay valid until Close
    // removes the voice.
    if (kind != Kind::Sequencer) {
        sound::Voice& v = d->voice;
        v.data = d->wave.data.data();
        v.frames = d->wave.Frames();
        v.end = v.frames;
        v.channels = d->wave.channels;
        v.bits = d->wave.bits;
        v.frequency = std::uint32_t(d->wave.rate);
        Guard g(M());
        sound::Mixer::Get().Add(&v);
    }
    // Ids are not reused while devices are open; only ResetMci rewinds the counter.
    d->id = S().nextId++;
    const MCIDEVICEID id = d->id;
    S().devices.push_back(std::move(d));
    if (f.notify) Post(callback, MCI_NOTIFY_SUCCESSFUL, id);
    return Return(std::to_string(id), returned, length);
}

// `from` and `to` are milliseconds; `repeat` is a keyword only for mpegvideo. A notify play leaves
// its notification pending until PumpMci sees the ending; `wait` blocks until playing stops.
MCIERROR Play(Device& d, const std::vector<std::string>& t, HWND callback) {
    Flags f;
    bool hasFrom = false, hasTo = false, repeat = false;
    std::uint64_t from = 0, to = 0;
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string k = Lower(t[i]);
        if (k == "from" || k == "to") {
            bool& has = k == "from" ? hasFrom : hasTo;
            if (has) return MCIERR_DUPLICATE_FLAGS;
            has = true;
            if (MCIERROR e = Integer(t, ++i, k == "from" ? &from : &to)) return e;
        } else if (k == "notify") {
            f.notify = true;
        } else if (k == "wait") {
            f.wait = true;
        } else if (k == "repeat" && d.kind == Kind::Mpeg) {
            repeat = true;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    // For example, a 2.5 s wave at 22050 Hz has 55125 frames and a length of 2500 ms, so "from
    // 2600" is out of range and "from 2500" is allowed.
    const std::uint64_t lengthMs = d.ToMs(d.Length());
    if ((hasFrom && from > lengthMs) || (hasTo && to > lengthMs)) return MCIERR_OUTOFRANGE;
    if (hasFrom && hasTo && to < from) return MCIERR_OUTOFRANGE;
    GiveWay(d, f.notify);
    bool completes;
    {
        Guard g(M());
        if (hasFrom)
            MoveTo(d, d.ToFrames(from));
        else if (d.atEnd)
            MoveTo(d, d.end);  // where the last play stopped
        const std::uint64_t start = d.Position();
        // `to` is clamped to the media length in frames, because ms-to-frame rounding can land
        // past the last frame.
        const std::uint64_t end = hasTo ? std::min(d.ToFrames(to), d.Length()) : d.Length();
        // When nothing is left to play and there is no repeat, no media starts; a notify play
        // reports success at once.
        completes = start >= end && !repeat;
        if (completes) {
            StopMedia(d);
            // The device counts as at its end only if the start reached the media length, not just
            // a `to` at or before it.
            d.atEnd = start >= d.Length();
            d.paused = false;
        } else {
            StartMedia(d, end, repeat);
        }
    }
    if (completes) {
        if (f.notify) Post(callback, MCI_NOTIFY_SUCCESSFUL, d.id);
        return 0;
    }
    // Set only after the media has started; PumpMci posts the success when it sees this play end,
    // unless GiveWay cancels it first.
    if (f.notify) {
        d.notifyPending = true;
        d.notifyWindow = callback;
    }
    if (f.wait) WaitForEnd(d);
    return 0;
}

// The target is `start`, `end` or a millisecond count; the device stops, leaves any pause and
// moves. Seeking to `end` or to the exact length leaves it at its end, so a later plain play
// completes at once.
MCIERROR Seek(Device& d, const std::vector<std::string>& t, HWND callback) {
    Flags f;
    bool hasTo = false;
    std::uint64_t frame = 0;
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string k = Lower(t[i]);
        if (k == "to") {
            if (hasTo) return MCIERR_DUPLICATE_FLAGS;
            hasTo = true;
            if (i + 1 >= t.size()) return MCIERR_MISSING_PARAMETER;
            const std::string where = Lower(t[++i]);
            if (where == "start") {
                frame = 0;
            } else if (where == "end") {
                frame = d.Length();
            } else {
                std::uint64_t ms;
                if (MCIERROR e = Integer(t, i, &ms)) return e;
                if (ms > d.ToMs(d.Length())) return MCIERR_OUTOFRANGE;
                frame = std::min(d.ToFrames(ms), d.Length());
            }
        } else if (k == "notify") {
            f.notify = true;
        } else if (k == "wait") {
            f.wait = true;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (!hasTo) return MCIERR_MISSING_PARAMETER;
    GiveWay(d, f.notify);
    {
        Guard g(M());
        StopMedia(d);
        d.paused = false;
        MoveTo(d, frame);
    }
    if (f.notify) Post(callback, MCI_NOTIFY_SUCCESSFUL, d.id);
    return 0;
}

// Takes exactly one item; `time format` spans two tokens. The answer is built under the lock and
// written before any notification, so a buffer that is too small fails without notifying. Position
// and length are in milliseconds; `ready` and the time format each have one fixed answer.
MCIERROR Status(Device& d, const std::vector<std::string>& t, LPSTR returned, UINT length, HWND callback) {
    Flags f;
    std::string item;
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string k = Lower(t[i]);
        if (k == "notify") {
            f.notify = true;
        } else if (k == "wait") {
            f.wait = true;
        } else if (item.empty() && k == "time" && i + 1 < t.size() && Lower(t[i + 1]) == "format") {
            item = "time format";
            ++i;
        } else if (item.empty() && (k == "mode" || k == "position" || k == "length" || k == "ready")) {
            item = k;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (item.empty()) return MCIERR_MISSING_PARAMETER;
    std::string answer;
    {
        Guard g(M());
        if (item == "mode")
            answer = d.Playing() ? "playing" : d.paused ? "paused" : "stopped";
        else if (item == "position")
            answer = std::to_string(d.ToMs(d.Position()));
        else if (item == "length")
            answer = std::to_string(d.ToMs(d.Length()));
        else if (item == "ready")
            answer = "true";
        else
            answer = "milliseconds";
    }
    if (MCIERROR e = Return(answer, returned, length)) return e;
    if (f.notify) {
        // A notify status supersedes a pending play notification, as any notify command does.
        GiveWay(d, true);
        Post(callback, MCI_NOTIFY_SUCCESSFUL, d.id);
    }
    return 0;
}

// Milliseconds is the only time format, so accepting `milliseconds` or `ms` stores nothing; at
// least one setting is required.
MCIERROR Set(Device& d, const std::vector<std::string>& t, HWND callback) {
    Flags f;
    bool any = false;
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string k = Lower(t[i]);
        if (k == "notify") {
            f.notify = true;
        } else if (k == "wait") {
            f.wait = true;
        } else if (k == "time" && i + 1 < t.size() && Lower(t[i + 1]) == "format") {
            if (i + 2 >= t.size()) return MCIERR_MISSING_PARAMETER;
            const std::string format = Lower(t[i + 2]);
            if (format != "milliseconds" && format != "ms") return MCIERR_BAD_TIME_FORMAT;
            any = true;
            i += 2;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (!any) return MCIERR_MISSING_PARAMETER;
    if (f.notify) {
        GiveWay(d, true);
        Post(callback, MCI_NOTIFY_SUCCESSFUL, d.id);
    }
    return 0;
}

// stop, pause, resume and close: flags only.
MCIERROR Simple(const std::string& command, Device& d, const std::vector<std::string>& t, HWND callback) {
    Flags f;
    for (std::size_t i = 2; i < t.size(); ++i) {
        const std::string k = Lower(t[i]);
        if (k == "notify")
            f.notify = true;
        else if (k == "wait")
            f.wait = true;
        else
            return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    const bool keepsNotification = command == "pause" || command == "resume";
    if (f.notify || !keepsNotification) GiveWay(d, f.notify);
    // Kept before the lock block, because a close destroys `d` before the final notification.
    const MCIDEVICEID id = d.id;
    {
        Guard g(M());
        if (command == "stop") {
            StopMedia(d);
            d.paused = false;
        } else if (command == "pause") {
            // Pausing only acts on a device that is playing; a stopped device stays stopped and is
            // not marked paused.
            if (d.Playing()) {
                StopMedia(d);
                d.paused = true;
            }
        } else if (command == "resume") {
            // Restarts towards the saved end. StopMedia left a sequencer's position in
            // songPosition, and the voice's own looping flag carries repeat over.
            if (d.paused) StartMedia(d, d.end, d.voice.looping);
        }
    }
    // Close runs outside the lock block, since it locks for itself and frees the device.
    if (command == "close") Close(d);
    if (f.notify) Post(callback, MCI_NOTIFY_SUCCESSFUL, id);
    return 0;
}

// Splits the command, sorts the verb into known, unsupported or unrecognized, and hands it on.
// Open is the only verb that runs before a device name is looked up.
MCIERROR Send(const char* command, LPSTR returned, UINT length, HWND callback) {
    if (!command) return MCIERR_NULL_PARAMETER_BLOCK;
    std::vector<std::string> t;
    if (MCIERROR e = Split(command, &t)) return e;
    if (t.empty()) return MCIERR_MISSING_COMMAND_STRING;
    const std::string verb = Lower(t[0]);
    static const char* const kKnown[] = {"open", "close", "play", "stop", "pause", "resume", "seek", "status", "set"};
    if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return verb == k; }) ==
        std::end(kKnown)) {
        static const char* const kUnsupported[] = {"record",  "save",   "cue",   "load",  "capability", "info",
                                                   "sysinfo", "window", "where", "put",   "setaudio",   "break",
                                                   "delete",  "cut",    "copy",  "paste", "step",       "spin"};
        for (const char* u : kUnsupported)
            if (verb == u) return t.size() < 2 ? MCIERR_MISSING_DEVICE_NAME : MCIERR_UNSUPPORTED_FUNCTION;
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (verb == "open") return Open(t, returned, length, callback);
    if (t.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
    const std::string name = Lower(t[1]);
    // `all` is allowed only with close and stop. All flags are checked before any device is
    // touched.
    if (name == "all") {
        if (verb != "close" && verb != "stop") return MCIERR_CANNOT_USE_ALL;
        // Pointers are copied first because a close erases entries from the device list during the
        // loop.
        std::vector<Device*> all;
        for (auto& d : S().devices) all.push_back(d.get());
        for (std::size_t i = 2; i < t.size(); ++i) {
            const std::string k = Lower(t[i]);
            if (k != "notify" && k != "wait") return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        std::vector<std::string> quiet = {t[0], t[1]};  // the devices are not notified one by one
        for (Device* d : all) Simple(verb, *d, quiet, nullptr);
        return 0;
    }
    // The name is lowered to match the lower-case names stored by Open.
    Device* d = Find(name);
    if (!d) return MCIERR_INVALID_DEVICE_NAME;
    if (verb == "play") return Play(*d, t, callback);
    if (verb == "seek") return Seek(*d, t, callback);
    if (verb == "status") return Status(*d, t, returned, length, callback);
    if (verb == "set") return Set(*d, t, callback);
    return Simple(verb, *d, t, callback);
}

}  // namespace

namespace sound {

// A device has ended when its ending count has moved since the last start, it is neither playing
// nor paused and, for a sequencer, it still holds the player whose count it reads. It is then
// marked at its end, and any pending notification is posted outside the lock.
void PumpMci() {
    for (auto& d : S().devices) {
        bool ended;
        {
            Guard g(M());
            ended = d->Endings() != d->seenEndings && !d->Playing() && !d->paused &&
                    (d->kind != Kind::Sequencer || d->OnPlayer());
            if (ended) {
                d->seenEndings = d->Endings();
                d->atEnd = true;
            }
        }
        if (ended && d->notifyPending) {
            d->notifyPending = false;
            Post(d->notifyWindow, MCI_NOTIFY_SUCCESSFUL, d->id);
        }
    }
}

// Closes devices from the back until none remain and restarts ids at 1.
void ResetMci() {
    while (!S().devices.empty()) Close(*S().devices.back());
    S().nextId = 1;
}

}  // namespace sound

// Records the command, clears the return buffer so that a failure leaves an empty answer, and runs
// sound::Pump before the command is parsed.
MCIERROR mciSendStringA(LPCSTR command, LPSTR returned, UINT length, HWND callback) {
    seam::Record("mciSendStringA", nullptr, "%s", command ? command : "(null)");
    if (returned && length) returned[0] = 0;
    sound::Pump();
    return Send(command, returned, length, callback);
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length) {
    struct Text {
        MCIERROR error;
        const char* text;
    };
    // Messages returned by code; code 0 has a message of its own.
    static const Text kTexts[] = {
        {0, "The specified command was carried out."},
        {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
        {MCIERR_UNRECOGNIZED_KEYWORD, "The driver cannot recognize the specified command parameter."},
        {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
        {MCIERR_HARDWARE, "There is a problem with your media device. Make sure it is working correctly."},
        {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
        {MCIERR_OUT_OF_MEMORY, "Not enough memory available for this task."},
        {MCIERR_DEVICE_OPEN,
         "The device name is already being used as an alias by this application. Use a "
         "unique alias."},
        {MCIERR_CANNOT_LOAD_DRIVER, "The specified device driver cannot be loaded."},
        {MCIERR_MISSING_COMMAND_STRING, "No command was specified."},
        {MCIERR_PARAM_OVERFLOW, "The output string was too large to fit in the return buffer."},
        {MCIERR_MISSING_STRING_ARGUMENT, "The specified command requires a character-string parameter."},
        {MCIERR_BAD_INTEGER, "The specified integer is invalid for this command."},
        {MCIERR_PARSER_INTERNAL, "The device driver returned an invalid return type."},
        {MCIERR_DRIVER_INTERNAL, "There is a problem with the device driver."},
        {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter. Please supply one."},
        {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device you are using does not support the specified command."},
        {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
        {MCIERR_DEVICE_NOT_READY, "The device driver is not ready."},
        {MCIERR_INTERNAL, "A problem occurred in initializing MCI."},
        {MCIERR_DRIVER, "There is a problem with the device driver."},
        {MCIERR_CANNOT_USE_ALL, "Cannot use 'all' as the device name with the specified command."},
        {MCIERR_MULTIPLE, "Errors occurred in more than one device."},
        {MCIERR_EXTENSION_NOT_FOUND, "Cannot determine the device type from the given filename extension."},
        {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
        {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
        {MCIERR_FILE_NOT_SAVED, "Cannot save the specified file."},
        {MCIERR_DEVICE_TYPE_REQUIRED,
         "Cannot find the specified device. Make sure it is installed or that the "
         "device name is spelled correctly."},
        {MCIERR_DEVICE_LOCKED, "The specified device is now being closed. Wait a few seconds, and then try again."},
        {MCIERR_DUPLICATE_ALIAS,
         "The specified alias is already being used in this application. Use a unique "
         "alias."},
        {MCIERR_BAD_CONSTANT, "The specified parameter is invalid for this command."},
        {MCIERR_MUST_USE_SHAREABLE,
         "The device driver is already in use. To share it, use the 'shareable' "
         "parameter with each 'open' command."},
        {MCIERR_MISSING_DEVICE_NAME, "The specified command requires an alias, file, driver, or device name."},
        {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
        {MCIERR_NO_CLOSING_QUOTE, "A closing double-quotation mark is missing from the parameter value."},
        {MCIERR_DUPLICATE_FLAGS, "A parameter or value was specified twice. Only specify it once."},
        {MCIERR_INVALID_FILE,
         "The specified file cannot be played on the specified MCI device. The file may be "
         "corrupt, or not in the correct format."},
        {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
        {MCIERR_UNNAMED_RESOURCE, "Cannot save an unnamed file. Supply a filename."},
        {MCIERR_NEW_REQUIRES_ALIAS, "You must specify an alias when using the 'new' parameter."},
        {MCIERR_NOTIFY_ON_AUTO_OPEN, "Cannot use the 'notify' flag with auto-opened devices."},
        {MCIERR_NO_ELEMENT_ALLOWED, "Cannot use a filename with the specified device."},
        {MCIERR_NONAPPLICABLE_FUNCTION,
         "Cannot carry out the commands in the order specified. Correct the command "
         "sequence, and then try again."},
        {MCIERR_ILLEGAL_FOR_AUTO_OPEN,
         "Cannot carry out the specified command on an auto-opened device. Wait until "
         "the device is closed, and then try again."},
        {MCIERR_FILENAME_REQUIRED,
         "The filename is invalid. Make sure the filename is not longer than 8 "
         "characters, followed by a period and an extension."},
        {MCIERR_EXTRA_CHARACTERS, "Cannot specify extra characters after a string enclosed in quotation marks."},
        {MCIERR_DEVICE_NOT_INSTALLED, "The specified device is not installed on the system."},
        {MCIERR_NO_INTEGER, "The specified command requires an integer parameter. Please provide one."},
        {MCIERR_WAVE_OUTPUTSINUSE, "All wave devices that can play files in the current format are in use."},
        {MCIERR_WAVE_OUTPUTSUNSUITABLE, "There is no wave device that can play files in the current format."},
        {MCIERR_SEQ_PORT_INUSE,
         "The specified MIDI port is already in use. Wait until it is free, and then try "
         "again."},
        {MCIERR_SEQ_NOMIDIPRESENT, "There are no MIDI devices installed on the system."},
        {MCIERR_NO_WINDOW, "There is no display window."},
        {MCIERR_FILE_READ, "A problem occurred in reading the specified file."},
    };
    // Linear lookup. For a known code with no buffer the call still returns TRUE; otherwise
    // snprintf cuts the message to length - 1 characters and terminates it.
    for (const Text& t : kTexts) {
        if (t.error != error) continue;
        if (!text || length == 0) return TRUE;
        std::snprintf(text, length, "%s", t.text);
        return TRUE;
    }
    // An unknown code leaves an empty string and returns FALSE.
    if (text && length) text[0] = 0;
    return FALSE;
}
