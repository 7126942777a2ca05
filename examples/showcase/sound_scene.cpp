// ---- 12. sound ------------------------------------------------------------------
// What a game of this kind does with sound. Three effects are computed into
// DirectSound buffers (Lock, Unlock) and duplicated, so that quick presses
// overlap; a drone loops with its pan following the mouse, its frequency the
// mouse's height and its volume on Up and Down; the first program's blip
// plays through PlaySoundA; a MIDI tune is looped the way such programs did
// it, "play ... notify" again on each MM_MCINOTIFY; F fades the drone
// (SetVolume) and the music (the channels' volume, through midiOutShortMsg)
// out and back in. Without a sound device every call refuses and the scene
// says so, silent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/window.h"
#include "examples/showcase/scenes.h"

namespace showcase {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kVoices = 4;  // buffers an effect plays from, in turn

// What an effect's maker keeps from one sample to the next.
struct Memory {
    std::uint32_t noise = 12345;
    float low = 0;
};
// An effect's sample i, -1..1, at `rate` frames a second.
using Make = float (*)(int i, int rate, Memory* m);

// A laser: a square wave falling from 1,800 Hz to 200 Hz, dying away.
float Laser(int i, int rate, Memory*) {
    const double t = double(i) / rate, k = 9.0;              // the pitch falls by e^-k a second
    const double phase = 1800 * (1 - std::exp(-k * t)) / k;  // cycles so far
    const double envelope = std::max(0.0, 1 - t / 0.28);
    return float((std::fmod(phase, 1.0) < 0.5 ? 0.35 : -0.35) * envelope);
}

// A coin: two square notes, B5 then E6.
float Coin(int i, int rate, Memory*) {
    const double t = double(i) / rate;
    const double f = t < 0.07 ? 987.77 : 1318.51;
    const double envelope = t < 0.07 ? 1.0 : std::max(0.0, 1 - (t - 0.07) / 0.3);
    return float((std::fmod(t * f, 1.0) < 0.5 ? 0.25 : -0.25) * envelope);
}

// A blast: noise through a falling low-pass filter.
float Blast(int i, int rate, Memory* m) {
    const double t = double(i) / rate;
    m->noise = m->noise * 1664525u + 1013904223u;
    const float white = float(std::int32_t(m->noise) >> 8) / float(1 << 23);
    const float a = float(0.5 * std::exp(-4 * t));  // the filter closes as it fades
    m->low += a * (white - m->low);
    return float(m->low * std::max(0.0, 1 - t / 0.7));
}

struct Effect {
    int key;
    const char* label;  // shown in its row
    DWORD rate;
    WORD bits;
    double seconds;
    LONG pan;
    Make make;
};
const Effect kEffects[] = {
    {'Z', "Z   laser    8-bit  22,050 Hz  pan left", 22050, 8, 0.3, -3000, Laser},
    {'X', "X   coin    16-bit  44,100 Hz  centre", 44100, 16, 0.4, 0, Coin},
    {'C', "C   blast    8-bit  11,025 Hz  pan right", 11025, 8, 0.7, 3000, Blast},
};
constexpr int kEffectCount = int(sizeof kEffects / sizeof kEffects[0]);

constexpr DWORD kDroneRate = 22050;  // one second of it loops
constexpr LONG kDroneStart = -1200, kMinVolume = -6000;

// The drone: A, E and a, swelling twice a second. Every part repeats a whole
// number of times in the buffer's second, so the loop has no seam.
float Drone(int i) {
    const double t = double(i) / kDroneRate;
    const double swell = 0.7 + 0.3 * std::sin(2 * kPi * 2 * t);
    return float(0.3 * std::sin(2 * kPi * 110 * t) + 0.2 * std::sin(2 * kPi * 165 * t) +
                 0.15 * swell * std::sin(2 * kPi * 220 * t) + 0.08 * swell * std::sin(2 * kPi * 330 * t));
}

struct State {
    IDirectSound* ds = nullptr;
    HRESULT created = DS_OK;  // what DirectSoundCreate said
    IDirectSoundBuffer* voices[kEffectCount][kVoices] = {};
    int nextVoice[kEffectCount] = {};
    IDirectSoundBuffer* drone = nullptr;
    LONG volume = kDroneStart;  // the drone's, before the fade
    LONG pan = 0;
    DWORD frequency = kDroneRate;
    int blip = -1;  // what PlaySoundA gave: -1 not yet called
    MCIERROR opened = 0;
    char openError[128] = "";
    HMIDIOUT midi = nullptr;
    bool music = false;
    int loops = 0;
    WPARAM lastNotify = 0;
    double fade = 1, fadeTo = 1;  // 1 full, 0 silent
    int channelVolume = -1;       // the music's, as last sent
};
State s;

IDirectSoundBuffer* MakeBuffer(DWORD flags, DWORD rate, WORD bits, int frames) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, rate, rate * bits / 8, WORD(bits / 8), bits, 0};
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = DWORD(frames) * bits / 8;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    return s.ds->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK ? buffer : nullptr;
}

// Writes samples -1..1 into the whole buffer, as 8-bit unsigned or 16-bit signed.
template <typename Sample>
void Fill(IDirectSoundBuffer* buffer, WORD bits, Sample sample) {
    void* p;
    DWORD bytes;
    if (buffer->Lock(0, 0, &p, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) != DS_OK) return;
    const int frames = int(bytes / (bits / 8u));
    for (int i = 0; i < frames; ++i) {
        const double v = std::clamp(double(sample(i)), -1.0, 1.0);
        if (bits == 8)
            static_cast<BYTE*>(p)[i] = BYTE(std::lround(128 + v * 127));
        else
            static_cast<std::int16_t*>(p)[i] = std::int16_t(std::lround(v * 32767));
    }
    buffer->Unlock(p, bytes, nullptr, 0);
}

bool Pressed(int key) { return (GetAsyncKeyState(key) & 1) != 0; }

DWORD StatusOf(IDirectSoundBuffer* b) {
    DWORD status = 0;
    if (b) b->GetStatus(&status);
    return status;
}

// How far the buffer's play cursor is, 0..width.
int CursorAt(IDirectSoundBuffer* b, int width) {
    DWORD play = 0;
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    if (!b || b->GetCurrentPosition(&play, nullptr) != DS_OK || b->GetCaps(&caps) != DS_OK || !caps.dwBufferBytes)
        return 0;
    return int(std::uint64_t(play) * DWORD(width) / caps.dwBufferBytes);
}

MCIERROR Mci(const char* command, char* answer = nullptr, UINT length = 0) {
    return mciSendStringA(command, answer, length, hwnd);
}

// The mouse over the picture: pan from left to right, frequency from 11,025 Hz
// at the bottom of the content to 44,100 Hz at its top.
void FollowMouse() {
    POINT mouse;
    GetCursorPos(&mouse);
    const int x = std::clamp(int(mouse.x - windowOffsetX), 0, kWidth - 1);
    const int y = std::clamp(int(mouse.y - windowOffsetY), kContentTop, kContentBottom);
    s.pan = LONG((x - kWidth / 2) * 10000 / (kWidth / 2));
    s.frequency =
        DWORD(std::lround(11025 * std::pow(2.0, 2.0 * (kContentBottom - y) / (kContentBottom - kContentTop))));
}

// The drone's volume with the fade: the fade's amplitude in hundredths of a decibel.
LONG FadedVolume() {
    if (s.fade <= 0.0001) return DSBVOLUME_MIN;
    return std::max<LONG>(DSBVOLUME_MIN, s.volume + LONG(std::lround(2000 * std::log10(s.fade))));
}

// Controller 7 (channel volume) on all sixteen channels; 100 is the default.
void SetChannelVolume(int v) {
    for (DWORD channel = 0; channel < 16; ++channel) midiOutShortMsg(s.midi, 0xB0 | channel | 7u << 8 | DWORD(v) << 16);
    s.channelVolume = v;
}

// The music's fade.
void SendChannelVolume() {
    const int v = int(std::lround(100 * s.fade));
    if (s.midi && v != s.channelVolume) SetChannelVolume(v);
}

const char* NotifyName(WPARAM flags) {
    switch (flags) {
        case MCI_NOTIFY_SUCCESSFUL: return "successful";
        case MCI_NOTIFY_SUPERSEDED: return "superseded";
        case MCI_NOTIFY_ABORTED: return "aborted";
        case MCI_NOTIFY_FAILURE: return "failure";
        default: return "-";
    }
}

}  // namespace

void BuildSoundScene() {
    s = State{};
    // Presses made in other scenes (letters typed in the input scene) are not this scene's.
    const int keys[] = {'Z', 'X', 'C', 'P', 'D', 'M', 'F', int(VK_UP), int(VK_DOWN)};
    for (int key : keys) Pressed(key);
    Label(kSoundPanelX, kContentTop + 4, "D: drone   Up/Down: its volume   mouse: its pan, pitch   M: music   F: fade");
    for (int e = 0; e < kEffectCount; ++e) {
        const int y = kEffectRowY + e * kEffectRowStep;
        Label(kSoundPanelX, y + 1, kEffects[e].label);
        for (int v = 0; v < kVoices; ++v)
            screen.FrameRect(kBase, kLampX + v * kLampStep, y, kLampW, kLampH, kUnlitIndex);
    }
    screen.FillRect(kBase, kSoundPanelX, kDroneY, kSoundPanelW, kDroneH, kBandIndex);
    screen.FrameRect(kBase, kSoundPanelX, kPanBarY, kSoundPanelW, kPanBarH, kUnlitIndex);
    screen.FrameRect(kBase, kSoundPanelX, kMusicBarY, kSoundPanelW, kMusicBarH, kUnlitIndex);

    s.created = DirectSoundCreate(nullptr, &s.ds, nullptr);
    if (s.created == DS_OK) s.created = s.ds->SetCooperativeLevel(hwnd, DSSCL_NORMAL);
    if (s.created == DS_OK) {
        constexpr DWORD kControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        for (int e = 0; e < kEffectCount; ++e) {
            const Effect& f = kEffects[e];
            IDirectSoundBuffer* first = MakeBuffer(DSBCAPS_STATIC | kControls, f.rate, f.bits, int(f.seconds * f.rate));
            if (!first) continue;
            Memory memory;
            Fill(first, f.bits, [&](int i) { return f.make(i, int(f.rate), &memory); });
            s.voices[e][0] = first;
            for (int v = 1; v < kVoices; ++v) s.ds->DuplicateSoundBuffer(first, &s.voices[e][v]);
            for (IDirectSoundBuffer* b : s.voices[e])
                if (b) b->SetPan(f.pan);
        }
        s.drone = MakeBuffer(kControls | DSBCAPS_GETCURRENTPOSITION2, kDroneRate, 16, int(kDroneRate));
        if (s.drone) {
            Fill(s.drone, 16, Drone);
            s.drone->SetVolume(s.volume);
            s.drone->Play(0, 0, DSBPLAY_LOOPING);
        }
        // The waveform, a column a pixel: its lowest and highest sample there.
        const int mid = kDroneY + kDroneH / 2;
        for (int x = 0; x < kSoundPanelW; ++x) {
            float lo = 1, hi = -1;
            for (int i = x * int(kDroneRate) / kSoundPanelW; i < (x + 1) * int(kDroneRate) / kSoundPanelW; ++i)
                lo = std::min(lo, Drone(i)), hi = std::max(hi, Drone(i));
            const int top = mid - int(hi * (kDroneH / 2 - 2)), bottom = mid - int(lo * (kDroneH / 2 - 2));
            screen.FillRect(kBase, kSoundPanelX + x, top, 1, bottom - top + 1, Cube(1, 4, 5));
        }
    } else {
        char line[128];
        if (s.created == DSERR_NODRIVER)
            std::snprintf(line, sizeof line, "DirectSoundCreate: DSERR_NODRIVER, no sound device: the scene is silent");
        else
            std::snprintf(line, sizeof line, "DirectSound refused (0x%08X): the scene is silent", unsigned(s.created));
        Label(kSoundPanelX + 8, kDroneY + kDroneH / 2 - 8, line);
    }

    char command[320];
    std::snprintf(command, sizeof command, "open \"%s\" type sequencer alias tune", tunePath);
    s.opened = Mci(command);
    if (s.opened) mciGetErrorStringA(s.opened, s.openError, sizeof s.openError);
    Mci("set tune time format milliseconds");
    if (midiOutOpen(&s.midi, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) s.midi = nullptr;
    Label(kSoundPanelX, kMusicY, "open tune.mid type sequencer alias tune   M: play tune from 0 notify / stop tune");
}

void SoundFrame(int t) {
    // ---- what the keys and the mouse ask for ----
    for (int e = 0; e < kEffectCount; ++e) {
        if (!Pressed(kEffects[e].key)) continue;
        IDirectSoundBuffer* b = s.voices[e][s.nextVoice[e]];
        s.nextVoice[e] = (s.nextVoice[e] + 1) % kVoices;
        if (!b) continue;
        b->SetCurrentPosition(0);  // from the start, even if it was still playing
        b->Play(0, 0, 0);
    }
    if (Pressed('P')) s.blip = PlaySoundA(blipPath, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    if (Pressed('D') && s.drone) {
        if (StatusOf(s.drone) & DSBSTATUS_PLAYING)
            s.drone->Stop();  // the cursor stays: Play goes on from there
        else
            s.drone->Play(0, 0, DSBPLAY_LOOPING);
    }
    if (Pressed(VK_UP)) s.volume = std::min<LONG>(0, s.volume + 300);
    if (Pressed(VK_DOWN)) s.volume = std::max<LONG>(kMinVolume, s.volume - 300);
    if (Pressed('M')) {
        s.music = !s.music;
        if (s.music) {
            s.loops = 0;
            if (Mci("play tune from 0 notify")) s.music = false;
        } else {
            Mci("stop tune");
        }
    }
    if (Pressed('F')) s.fadeTo = s.fadeTo > 0.5 ? 0 : 1;
    if (s.fade != s.fadeTo)  // a second and a half from end to end
        s.fade = s.fadeTo > s.fade ? std::min(s.fadeTo, s.fade + 1.0 / 90) : std::max(s.fadeTo, s.fade - 1.0 / 90);
    FollowMouse();
    if (s.drone) {
        s.drone->SetVolume(FadedVolume());
        s.drone->SetPan(s.pan);
        s.drone->SetFrequency(s.frequency);
    }
    SendChannelVolume();

    // ---- what the calls say ----
    char line[160];
    int playing = 0;
    for (int e = 0; e < kEffectCount; ++e) {
        const int y = kEffectRowY + e * kEffectRowStep;
        for (int v = 0; v < kVoices; ++v) {
            IDirectSoundBuffer* b = s.voices[e][v];
            const int x = kLampX + v * kLampStep;
            if (!(StatusOf(b) & DSBSTATUS_PLAYING)) continue;
            ++playing;
            screen.FillRect(kBackBuffer, x + 1, y + 1, kLampW - 2, kLampH - 2, Cube(0, 3, 1));
            screen.FillRect(kBackBuffer, x + 1 + CursorAt(b, kLampW - 4), y + 1, 2, kLampH - 2, Cube(5, 5, 1));
        }
    }
    std::snprintf(line, sizeof line, "P   PlaySoundA(\"blip.wav\", 0, SND_FILENAME | SND_ASYNC): %s",
                  s.blip < 0 ? "-"
                  : s.blip   ? "TRUE"
                             : "FALSE");
    Text(kBackBuffer, kSoundPanelX, kBlipY, line, 15, CubeRgb(4, 4, 4));

    if (s.drone) {
        const DWORD status = StatusOf(s.drone);
        playing += (status & DSBSTATUS_PLAYING) != 0;
        const int x = kSoundPanelX + CursorAt(s.drone, kSoundPanelW - 2);
        screen.FillRect(kBackBuffer, x, kDroneY, 2, kDroneH, kGold);
        LONG volume = 0;
        s.drone->GetVolume(&volume);
        std::snprintf(line, sizeof line, "drone  SetVolume %ld (%.1f dB)   SetPan %ld   SetFrequency %lu Hz   %s",
                      long(volume), volume / 100.0, long(s.pan), static_cast<unsigned long>(s.frequency),
                      (status & DSBSTATUS_PLAYING) ? "PLAYING | LOOPING" : "stopped");
        Text(kBackBuffer, kSoundPanelX, kDroneTextY, line, 14, CubeRgb(4, 5, 5));
        const int panX = kSoundPanelX + 2 + int((s.pan + 10000) * (kSoundPanelW - 8) / 20000);
        screen.FillRect(kBackBuffer, panX, kPanBarY + 1, 4, kPanBarH - 2, kGold);
    }

    if (s.opened) {
        std::snprintf(line, sizeof line, "MCI: %s", s.openError);
    } else {
        char mode[32] = "", position[32] = "0", length[32] = "0";
        Mci("status tune mode", mode, sizeof mode);
        Mci("status tune position", position, sizeof position);
        Mci("status tune length", length, sizeof length);
        const long at = std::atol(position), end = std::atol(length);
        std::snprintf(line, sizeof line, "tune  %s  %ld.%ld / %ld.%ld s   loops %d   MM_MCINOTIFY: %s   fade %d %%",
                      mode, at / 1000, at % 1000 / 100, end / 1000, end % 1000 / 100, s.loops, NotifyName(s.lastNotify),
                      int(std::lround(s.fade * 100)));
        if (end > 0)
            screen.FillRect(kBackBuffer, kSoundPanelX + 1, kMusicBarY + 1,
                            int(std::min(at, end) * (kSoundPanelW - 2) / end), kMusicBarH - 2, Cube(5, 3, 0));
    }
    Text(kBackBuffer, kSoundPanelX, kMusicY + 24, line, 15, CubeRgb(5, 5, 3));
    // The frame count runs in a corner of the waveform, so that the scene moves even when silent.
    screen.FillRect(kBackBuffer, kSoundPanelX + kSoundPanelW - 8 - (t * 2) % 64, kDroneY + kDroneH - 6, 6, 4,
                    kUnlitIndex);
    Status("VOICES %d", playing);
}

void LeaveSoundScene() {
    PlaySoundA(nullptr, nullptr, 0);
    if (!s.opened) Mci("close tune");
    if (s.midi) {
        SetChannelVolume(100);  // the synthesizer is shared: volumes back
        midiOutClose(s.midi);
    }
    for (auto& voices : s.voices)
        for (IDirectSoundBuffer* b : voices)
            if (b) b->Release();
    if (s.drone) s.drone->Release();
    if (s.ds) s.ds->Release();
    s = State{};
}

void MusicNotified(WPARAM flags) {
    s.lastNotify = flags;
    if (flags == MCI_NOTIFY_SUCCESSFUL && s.music && !s.opened) {
        ++s.loops;
        if (Mci("play tune from 0 notify")) s.music = false;
    }
}

}  // namespace showcase
