// DirectSound: sound buffers mixed by the stand-in's one mixer
// (platform/sound/mixer.h), with the platform's values, flags and results.
//
//   DirectSoundCreate      opens the host's audio device on first use;
//                          DSERR_NODRIVER when the host has none
//   IDirectSound           SetCooperativeLevel (a live window, DSSCL_NORMAL ..
//                          DSSCL_WRITEPRIMARY), then CreateSoundBuffer
//                          (DSERR_PRIOLEVELNEEDED before it), DuplicateSoundBuffer,
//                          GetCaps; releasing the last reference releases every
//                          buffer made from it
//   IDirectSoundBuffer     secondary buffers of PCM: 8-bit unsigned or 16-bit
//                          signed, mono or stereo, 100..200,000 frames a second,
//                          DSBSIZE_MIN..DSBSIZE_MAX bytes, filled with silence
//
// The rules a program sees:
//   - Cursors are in bytes. The play cursor is where the mixer reads next; the
//     write cursor is ahead of it by what the mixer may read in its next block
//     (kRampFrames output frames at the buffer's frequency, rounded up to whole
//     frames, plus one), wrapped at the buffer's end.
//   - A one-shot buffer (Play without DSBPLAY_LOOPING) that plays out stops with
//     its play cursor back at 0, so the next Play plays it again from the start.
//     GetStatus leaves out DSBSTATUS_PLAYING from then on.
//   - Play on a playing buffer keeps playing where it is, with the newest flags;
//     Stop leaves the play cursor where it is and the next Play resumes there.
//   - A control used without its DSBCAPS_CTRL* flag: DSERR_CONTROLUNAVAIL.
//   - Lock is circular: a lock that runs past the end gives the rest from the
//     start as the second pointer (when the program asked for one).
//   - A duplicate shares the original's memory, starts stopped at 0 with the
//     original's frequency, volume and pan, and keeps its own from then on.
//   - The primary buffer holds the format the program set (22,050 Hz 8-bit
//     stereo until then); Play (with DSBPLAY_LOOPING) and Stop are accepted,
//     its samples are the mixer's own and cannot be locked.
//   - A buffer is lost only when a test says so (MarkLost); Restore finds it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/mixer.h"
#include "platform/types.h"

// ---- results ------------------------------------------------------------------
constexpr HRESULT MakeDsResult(int code) { return HRESULT(0x88780000u | unsigned(code)); }
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = MakeDsResult(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeDsResult(30);
constexpr HRESULT DSERR_INVALIDPARAM = HRESULT(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = MakeDsResult(50);
constexpr HRESULT DSERR_GENERIC = HRESULT(0x80004005u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDsResult(70);
constexpr HRESULT DSERR_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DSERR_BADFORMAT = MakeDsResult(100);
constexpr HRESULT DSERR_UNSUPPORTED = HRESULT(0x80004001u);
constexpr HRESULT DSERR_NODRIVER = MakeDsResult(120);
constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeDsResult(130);
constexpr HRESULT DSERR_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT DSERR_BUFFERLOST = MakeDsResult(150);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeDsResult(160);
constexpr HRESULT DSERR_UNINITIALIZED = MakeDsResult(170);

// ---- flags ------------------------------------------------------------------------
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
constexpr DWORD DSBSTATUS_LOCHARDWARE = 0x00000008;
constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x00000010;
constexpr DWORD DSBSTATUS_TERMINATED = 0x00000020;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr DWORD DSCAPS_PRIMARYMONO = 0x00000001;
constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x00000002;
constexpr DWORD DSCAPS_PRIMARY8BIT = 0x00000004;
constexpr DWORD DSCAPS_PRIMARY16BIT = 0x00000008;
constexpr DWORD DSCAPS_CONTINUOUSRATE = 0x00000010;
constexpr DWORD DSCAPS_EMULDRIVER = 0x00000020;
constexpr DWORD DSCAPS_CERTIFIED = 0x00000040;
constexpr DWORD DSCAPS_SECONDARYMONO = 0x00000100;
constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x00000200;
constexpr DWORD DSCAPS_SECONDARY8BIT = 0x00000400;
constexpr DWORD DSCAPS_SECONDARY16BIT = 0x00000800;

constexpr WORD WAVE_FORMAT_PCM = 1;

// ---- structures -------------------------------------------------------------------
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;

#ifndef QZ_GUID_DEFINED
#define QZ_GUID_DEFINED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
#endif
constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
// The older description without the 3D algorithm; both sizes are accepted.
struct DSBUFFERDESC1 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

struct DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
using LPDSCAPS = DSCAPS*;

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
using LPDSBCAPS = DSBCAPS*;

// ---- objects ----------------------------------------------------------------------
class IDirectSound;
class IDirectSoundBuffer;
using LPDIRECTSOUND = IDirectSound*;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

class IDirectSoundBuffer {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT GetCaps(LPDSBCAPS caps);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* sizeWritten);
    HRESULT GetVolume(LONG* volume);
    HRESULT GetPan(LONG* pan);
    HRESULT GetFrequency(DWORD* frequency);
    HRESULT GetStatus(DWORD* status);
    HRESULT Initialize(IDirectSound* ds, LPCDSBUFFERDESC desc);
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, DWORD* bytes1, LPVOID* ptr2, DWORD* bytes2, DWORD flags);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT SetVolume(LONG volume);
    HRESULT SetPan(LONG pan);
    HRESULT SetFrequency(DWORD frequency);
    HRESULT Stop();
    HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2);
    HRESULT Restore();

    IDirectSoundBuffer(const IDirectSoundBuffer&) = delete;
    IDirectSoundBuffer& operator=(const IDirectSoundBuffer&) = delete;

    // ---- stand-in internals ----
    void MarkLost();  // tests: the buffer is lost until Restore
    const sound::Voice& voice() const { return voice_; }
    std::uint8_t* memory() { return memory_ ? memory_->data() : nullptr; }

private:
    friend class IDirectSound;
    IDirectSoundBuffer(IDirectSound* owner, DWORD flags);
    ~IDirectSoundBuffer();
    bool Primary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
    DWORD BlockAlign() const { return format_.nBlockAlign; }
    DWORD WriteLead() const;

    IDirectSound* owner_;
    ULONG refs_ = 1;
    DWORD flags_;
    WAVEFORMATEX format_{};
    std::shared_ptr<std::vector<std::uint8_t>> memory_;
    sound::Voice voice_;
    LONG volume_ = 0, pan_ = 0;
    DWORD frequency_ = 0;  // 0: the format's
    bool lost_ = false;
    bool primaryPlaying_ = false;
};

class IDirectSound {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, void* outer);
    HRESULT GetCaps(LPDSCAPS caps);
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate);
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    HRESULT Compact();
    HRESULT GetSpeakerConfig(DWORD* config);
    HRESULT SetSpeakerConfig(DWORD config);
    HRESULT Initialize(const GUID* device);

    IDirectSound(const IDirectSound&) = delete;
    IDirectSound& operator=(const IDirectSound&) = delete;

    // ---- stand-in internals ----
    DWORD level() const { return level_; }

private:
    friend HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, void* outer);
    friend class IDirectSoundBuffer;
    IDirectSound() = default;
    ~IDirectSound();
    ULONG refs_ = 1;
    DWORD level_ = 0;
    DWORD speakers_ = 0;
    std::vector<IDirectSoundBuffer*> buffers_;  // not references
};

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, void* outer);

namespace sound {
// DirectSound objects and buffers alive now (tests).
int LiveDsObjects();
}  // namespace sound
