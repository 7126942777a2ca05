// MCI command strings and MIDI output on the null host: devices of every type,
// positions, notifications posted to the callback window, every refusal with
// its number and text, MIDI onsets where the file puts them.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sound/midi.h"
#include "support/sound.h"

namespace {

// TearDown closes every open device and deletes each file made with Write, both before
// SoundTest::TearDown runs, so tests may leave devices open.
class Mci : public SoundTest {
protected:
    void TearDown() override {
        mciSendStringA("close all", nullptr, 0, nullptr);
        for (const std::string& f : files_) std::remove(f.c_str());
        SoundTest::TearDown();
    }
    // Sends a command; the answer (or "error N").
    std::string Send(const std::string& command, HWND callback = nullptr) {
        // A refused command yields "error N" in place of the answer, so tests compare one string;
        // accepted commands overwrite the "?" with their answer, which may be empty.
        char answer[128] = "?";
        const MCIERROR e = mciSendStringA(command.c_str(), answer, sizeof answer, callback);
        return e ? "error " + std::to_string(e) : answer;
    }
    // The MM_MCINOTIFY messages queued, in order: "flag:device".
    std::vector<std::string> Notified() {
        // Only MM_MCINOTIFY messages are removed; wParam is the flag (1 successful, 2 superseded,
        // 4 aborted) and lParam the device id.
        std::vector<std::string> got;
        MSG m;
        while (PeekMessageA(&m, nullptr, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE))
            got.push_back(std::to_string(m.wParam) + ":" + std::to_string(m.lParam));
        return got;
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // Each path is kept in files_ so TearDown can delete it.
        const std::string path = testing::TempDir() + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files_.push_back(path);
        return path;
    }
    std::vector<std::string> files_;
};

const std::string kWav = "wav/pcm16_mono.wav";  // 50 ms at 44,100 Hz

// ---- waveaudio -----------------------------------------------------------------------

TEST_F(Mci, WaveaudioPlaysToTheEndAndNotifies) {
    // The path is quoted so that a directory name containing spaces stays one token.
    const std::string open = "open \"" + DataPath(kWav) + "\" type waveaudio alias w";
    EXPECT_EQ(Send(open), "1") << "the device id";
    EXPECT_EQ(Send("status w length"), "50");
    EXPECT_EQ(Send("status W mode"), "stopped") << "names are not case-sensitive";
    EXPECT_EQ(Send("set w time format milliseconds"), "");
    // notify posts only to the callback window passed with the command.
    EXPECT_EQ(Send("play w notify", window), "");
    EXPECT_EQ(Send("status w mode"), "playing");
    Sleep(20);
    // The position follows the time slept, in the milliseconds set above.
    EXPECT_EQ(Send("status w position"), "20");
    EXPECT_TRUE(Notified().empty());
    Sleep(40);
    EXPECT_EQ(Notified(), std::vector<std::string>{"1:1"}) << "MCI_NOTIFY_SUCCESSFUL for device 1";
    EXPECT_EQ(Send("status w mode"), "stopped");
    EXPECT_EQ(Send("status w position"), "50") << "stopped at its end";
    // Playing from the end finishes at once and still posts success.
    EXPECT_EQ(Send("play w notify", window), "") << "at the end: nothing to play";
    EXPECT_EQ(Notified(), std::vector<std::string>{"1:1"});
    // wait returns only once the range has played, so the position reads 30 straight away.
    EXPECT_EQ(Send("play w from 10 to 30 wait"), "");
    EXPECT_EQ(Send("status w position"), "30");
    EXPECT_EQ(Send("close w"), "");
    EXPECT_EQ(Send("status w mode"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
    // The type from the extension, the file's name as the device's name.
    EXPECT_EQ(Send("open " + DataPath("wav/ms_stereo.wav")), "2");
    EXPECT_EQ(Send("status " + DataPath("wav/ms_stereo.wav") + " ready"), "true");
}

TEST_F(Mci, NotificationsAreSupersededAbortedOrSuccessful) {
    struct Case {
        const char* what;
        std::vector<std::string> commands;  // each with the window as callback
        std::vector<std::string> expected;  // after the sound has had time to end
    };
    // A pending notify is answered once: a later notify command supersedes it (2) and then
    // succeeds itself; a later stop, seek, close or plain play aborts it (4); pause and resume
    // keep it until the sound ends.
    const std::vector<Case> cases = {
        {"played out", {"play w notify"}, {"1:1"}},
        {"a second play with notify", {"play w notify", "play w from 0 notify"}, {"2:1", "1:1"}},
        {"a second play without", {"play w notify", "play w from 0"}, {"4:1"}},
        {"stop", {"play w notify", "stop w"}, {"4:1"}},
        {"stop with notify", {"play w notify", "stop w notify"}, {"2:1", "1:1"}},
        {"seek", {"play w notify", "seek w to start"}, {"4:1"}},
        {"pause and resume", {"play w notify", "pause w", "resume w"}, {"1:1"}},
        {"close", {"play w notify", "close w"}, {"4:1"}},
        {"status with notify", {"status w mode notify"}, {"1:1"}},
        {"a refused command", {"play w notify bogus"}, {}},
        {"no window", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with nothing open, a reset sound system and an empty notification
        // queue, so the device is id 1 again.
        mciSendStringA("close all", nullptr, 0, nullptr);
        sound::Reset();
        Notified();
        ASSERT_EQ(Send("open \"" + DataPath(kWav) + "\" alias w"), "1");
        // The commands' own answers are not checked here, only the notifications they leave.
        for (const std::string& command : c.commands) Send(command, window);
        // 100 ms is twice the sound's 50 ms, so any success notification has been posted by now.
        Sleep(100);
        EXPECT_EQ(Notified(), c.expected);
    }
    // Without a callback window nothing is posted.
    ASSERT_EQ(Send("play w notify"), "");
    Sleep(100);
    EXPECT_TRUE(Notified().empty());
}

TEST_F(Mci, EveryRefusalHasItsNumberAndText) {
    ASSERT_EQ(Send("open \"" + DataPath(kWav) + "\" alias w"), "1");
    const std::string wav = "\"" + DataPath(kWav) + "\"";
    struct Case {
        std::string command;
        MCIERROR error;
    };
    // Each command is paired with the code it must be refused with; device w stays open, so alias
    // clashes and range checks have a target.
    const std::vector<Case> cases = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
        {"jump w", MCIERR_UNRECOGNIZED_COMMAND},
        {"record w", MCIERR_UNSUPPORTED_FUNCTION},
        {"play", MCIERR_MISSING_DEVICE_NAME},
        {"play nosuch", MCIERR_INVALID_DEVICE_NAME},
        {"play all", MCIERR_CANNOT_USE_ALL},
        {"open \"unclosed.wav", MCIERR_NO_CLOSING_QUOTE},
        {"open", MCIERR_MISSING_DEVICE_NAME},
        {"open " + DataPath("wav/missing.wav"), MCIERR_FILE_NOT_FOUND},
        {"open " + DataPath("wav/make.sh"), MCIERR_EXTENSION_NOT_FOUND},
        {"open cdaudio", MCIERR_DEVICE_NOT_INSTALLED},
        {"open cdaudio alias cd", MCIERR_DEVICE_NOT_INSTALLED},
        {"open " + wav + " type videodisc", MCIERR_DEVICE_NOT_INSTALLED},
        {"open " + wav + " type gramophone", MCIERR_INVALID_DEVICE_NAME},
        {"open waveaudio", MCIERR_FILENAME_REQUIRED},
        {"open new type waveaudio alias r", MCIERR_UNSUPPORTED_FUNCTION},
        {"open " + DataPath("wav/float32.wav"), MCIERR_INVALID_FILE},
        {"open " + wav + " type sequencer alias s", MCIERR_INVALID_FILE},
        {"open " + wav + " type mpegvideo alias m", MCIERR_INVALID_FILE},
        {"open " + wav + " alias w", MCIERR_DUPLICATE_ALIAS},
        {"open " + wav + " alias", MCIERR_MISSING_STRING_ARGUMENT},
        {"open " + wav + " alias a alias b", MCIERR_DUPLICATE_FLAGS},
        {"open " + wav + " alias x colour blue", MCIERR_UNRECOGNIZED_KEYWORD},
        {"play w from", MCIERR_MISSING_PARAMETER},
        {"play w from ten", MCIERR_BAD_INTEGER},
        {"play w from -1", MCIERR_BAD_INTEGER},
        {"play w from 51", MCIERR_OUTOFRANGE},
        {"play w from 30 to 10", MCIERR_OUTOFRANGE},
        {"play w from 1 from 2", MCIERR_DUPLICATE_FLAGS},
        {"play w backwards", MCIERR_UNRECOGNIZED_KEYWORD},
        {"play w repeat", MCIERR_UNRECOGNIZED_KEYWORD},
        {"seek w", MCIERR_MISSING_PARAMETER},
        {"seek w to", MCIERR_MISSING_PARAMETER},
        {"seek w to 51", MCIERR_OUTOFRANGE},
        {"status w", MCIERR_MISSING_PARAMETER},
        {"status w volume", MCIERR_UNRECOGNIZED_KEYWORD},
        {"set w", MCIERR_MISSING_PARAMETER},
        {"set w time format frames", MCIERR_BAD_TIME_FORMAT},
        {"set w door open", MCIERR_UNRECOGNIZED_KEYWORD},
        {"stop w now", MCIERR_UNRECOGNIZED_KEYWORD},
    };
    for (const Case& c : cases) {
        // The callback window goes with every refused command, so the last check shows that a
        // refusal posts nothing.
        EXPECT_EQ(mciSendStringA(c.command.c_str(), nullptr, 0, window), c.error) << c.command;
        char text[256] = "";
        EXPECT_TRUE(mciGetErrorStringA(c.error, text, sizeof text)) << c.error;
        // Every code in the table has a text longer than ten characters.
        EXPECT_GT(std::strlen(text), 10u) << c.error;
    }
    EXPECT_EQ(mciSendStringA(nullptr, nullptr, 0, nullptr), MCIERR_NULL_PARAMETER_BLOCK);
    char small[2];
    // The answer "50" needs three bytes with its terminator, more than the two given.
    EXPECT_EQ(mciSendStringA("status w length", small, sizeof small, nullptr), MCIERR_PARAM_OVERFLOW);
    EXPECT_EQ(mciSendStringA("status w length", nullptr, 0, nullptr), 0u) << "no room asked for: no answer";
    char text[8] = "x";
    // An unknown code fails and still leaves the buffer as an empty string.
    EXPECT_FALSE(mciGetErrorStringA(1234, text, sizeof text));
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof text));
    EXPECT_EQ(std::strlen(text), 7u) << "cut to the room given";
    EXPECT_TRUE(Notified().empty()) << "refused commands notify nothing";
}

TEST_F(Mci, WithoutAnAudioDeviceOpenFails) {
    ds->Release();
    ds = nullptr;
    // With the host reporting no audio, open is refused with MCIERR_HARDWARE and no MIDI output
    // device is listed.
    Host().hasAudio = false;
    Host().audioOpen = false;
    EXPECT_EQ(Send("open \"" + DataPath(kWav) + "\" alias w"), "error " + std::to_string(MCIERR_HARDWARE));
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
}

// ---- Ogg Vorbis ---------------------------------------------------------------------

TEST_F(Mci, OggVorbisPlaysAsMpegvideo) {
    // With no type given, the .ogg file opens as mpegvideo, 500 ms long.
    ASSERT_EQ(Send("open " + DataPath("music/tone.ogg") + " alias m"), "1");
    EXPECT_EQ(Send("status m length"), "500");
    ASSERT_EQ(Send("play m repeat notify", window), "");
    const std::vector<std::int16_t> out = Render(4800);
    int loud = 0;
    // Counts the samples above 1000 in magnitude.
    for (std::int16_t v : out) loud += std::abs(v) > 1000;
    EXPECT_GT(loud, 1000) << "it sounds";
    // 1200 ms is more than twice the 500 ms length, so only repeat keeps it playing, with no
    // success notification.
    Sleep(1200);
    EXPECT_EQ(Send("status m mode"), "playing") << "repeat: it loops";
    EXPECT_TRUE(Notified().empty());
    ASSERT_EQ(Send("stop m"), "");
    // Stopping aborts the pending notify, so flag 4 is posted.
    EXPECT_EQ(Notified(), std::vector<std::string>{"4:1"});
}

// ---- MIDI ------------------------------------------------------------------------------

std::vector<std::uint8_t> Chunk(const char* id, const std::vector<std::uint8_t>& body) {
    // Chunk layout: the four id bytes, the body length as a big-endian 32-bit number, then the
    // body; a 6-byte body gives length bytes 00 00 00 06.
    std::vector<std::uint8_t> c(id, id + 4);
    const std::uint32_t n = std::uint32_t(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back(std::uint8_t(n >> shift));
    for (std::uint8_t b : body) c.push_back(b);
    return c;
}

std::vector<std::uint8_t> Smf(int format, int division, const std::vector<std::vector<std::uint8_t>>& tracks) {
    // The header writes format and track count as 16-bit big-endian with a zero high byte, so both
    // must be below 256; division keeps both of its bytes.
    std::vector<std::uint8_t> f = Chunk("MThd", {0, std::uint8_t(format), 0, std::uint8_t(tracks.size()),
                                                 std::uint8_t(division >> 8), std::uint8_t(division)});
    for (const auto& t : tracks) {
        const std::vector<std::uint8_t> c = Chunk("MTrk", t);
        f.insert(f.end(), c.begin(), c.end());
    }
    return f;
}

class Midi : public Mci {
protected:
    void SetUp() override {
        Mci::SetUp();
        // Each MIDI test skips where no synthesizer is ready.
        if (!sound::SynthReady()) GTEST_SKIP() << "no General MIDI SoundFont (scripts/setup.sh installs one)";
    }
};

// Tempo (microseconds a quarter) at delta 0; end of track.
const std::vector<std::uint8_t> kTempo120 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
const std::vector<std::uint8_t> kEnd = {0x00, 0xFF, 0x2F, 0x00};

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(Midi, NotesStartWhereTheFilePutsThem) {
    // A loud piano note after a wait, held a quarter; then the end.
    auto note = [](std::vector<std::uint8_t> wait) {
        // Every event before the note-on has delta 0 except wait, so the onset in ticks is the
        // wait alone: 96 ticks at 0.5 s a quarter is 24000 frames.
        return Join({{0x00, 0xC0, 0x00}, wait, {0x90, 60, 127}, {0x60, 0x80, 60, 0}, kEnd});
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::uint64_t onset;  // frames
    };
    const std::vector<Case> cases = {
        {"format 0, the default tempo", Smf(0, 96, {note({0x60})}), 24000},  // 96 ticks = 0.5 s
        {"format 0, one second a quarter",
         Smf(0, 96, {Join({{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, note({0x60})})}), 48000},
        {"format 1, the tempo halves in the tempo track",
         Smf(1, 96,
             {Join({kTempo120, {0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, kEnd}),  // 250,000 from tick 96
              note({0x81, 0x40})}),                                                 // tick 192: 0.5 + 0.25 s
         36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound::Reset();
        const std::string path = Write("qz_song.mid", c.file);
        ASSERT_EQ(Send("open " + path + " alias song"), "1");
        ASSERT_EQ(Send("play song"), "");
        const std::vector<std::int16_t> out = Render(int(c.onset) + 4800);
        // Rendering runs 4800 frames past the expected onset; samples are interleaved, so out[2 *
        // onset] is the first channel of frame onset, and the first frame reaching 200 in
        // magnitude counts as the onset.
        std::uint64_t onset = 0;
        while (onset < out.size() / 2 && std::abs(out[2 * onset]) < 200) ++onset;
        // Records how many frames late each case starts, keyed by its index in cases.
        RecordProperty(std::string("late_frames_") + std::to_string(&c - cases.data()), int(onset - c.onset));
        EXPECT_GE(onset, c.onset);
        // A late start of up to 512 frames is allowed.
        EXPECT_LE(onset, c.onset + 512) << "within a block of where the file puts it";
        ASSERT_EQ(Send("close song"), "");
        // A second of rendering after close lets the next case search for its onset from silence.
        Render(48000);  // the note dies away
    }
}

TEST_F(Midi, TheSequencerReportsAndNotifies) {
    // 96 ticks of silence, a note for 96, the end at 288: 1.5 s at 120 a minute.
    const std::vector<std::uint8_t> track =
        Join({kTempo120, {0x60, 0x90, 64, 100}, {0x60, 0x80, 64, 0}, {0x60, 0xFF, 0x2F, 0x00}});
    const std::string path = Write("qz_tune.mid", Smf(0, 96, {track}));
    ASSERT_EQ(Send("open " + path + " type sequencer alias tune"), "1");
    // Opening the same file again as a second sequencer is refused with MCIERR_SEQ_PORT_INUSE.
    EXPECT_EQ(Send("open " + path + " alias other"), "error " + std::to_string(MCIERR_SEQ_PORT_INUSE));
    // 288 ticks at 96 a quarter are 3 quarters of 0.5 s each, so 1500 ms.
    EXPECT_EQ(Send("status tune length"), "1500");
    ASSERT_EQ(Send("play tune from 1000 notify", window), "");
    Sleep(300);
    // 1000 plus the 300 ms slept gives 1300.
    EXPECT_EQ(Send("status tune position"), "1300");
    EXPECT_EQ(Send("pause tune"), "");
    EXPECT_EQ(Send("status tune mode"), "paused");
    Sleep(1000);
    // While paused, a second of sleep leaves the position at 1300.
    EXPECT_EQ(Send("status tune position"), "1300");
    EXPECT_EQ(Send("resume tune"), "");
    Sleep(250);
    // From 1300, another 250 ms passes the end at 1500, so the notify succeeds.
    EXPECT_EQ(Notified(), std::vector<std::string>{"1:1"});
    EXPECT_EQ(Send("status tune position"), "1500");
    EXPECT_EQ(Send("seek tune to start"), "");
    EXPECT_EQ(Send("status tune position"), "0");
}

TEST_F(Midi, MidiOutPlaysOnTheSameSynthesizer) {
    EXPECT_EQ(midiOutGetNumDevs(), 1u);
    HMIDIOUT out = nullptr, again = nullptr;
    // A null handle pointer is invalid, device 1 is beyond the single device, MIDI_MAPPER opens
    // that device, and a second open while it is held reports MMSYSERR_ALLOCATED.
    EXPECT_EQ(midiOutOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutOpen(&out, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutOpen(&again, 0, 0, 0, 0), MMSYSERR_ALLOCATED);
    std::vector<std::int16_t> quiet = Render(512);
    // Before any message, the synthesizer renders exact zeros.
    for (std::int16_t v : quiet) ASSERT_EQ(v, 0);
    ASSERT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);  // note on, middle C, 127
    std::vector<std::int16_t> sound = Render(4800);
    int loud = 0;
    for (std::int16_t v : sound) loud += std::abs(v) > 200;
    EXPECT_GT(loud, 100);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    // Three seconds let the released notes decay fully before the silence check.
    Render(3 * 48000);
    quiet = Render(512);
    for (std::int16_t v : quiet) ASSERT_EQ(v, 0) << "all notes off";
    EXPECT_EQ(midiOutShortMsg(out, 0x40), MMSYSERR_INVALPARAM) << "no status byte";
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    // Once closed, the handle is rejected by both calls.
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
}

}  // namespace
