// The multimedia calls: PlaySoundA and sndPlaySoundA, MCI command strings
// (mciSendStringA, mciGetErrorStringA) and MIDI output (midiOut*), all played
// by the stand-in's one mixer (platform/sound/mixer.h).
//
// PlaySoundA(sound, module, flags)
//   - One sound at a time for the process: a new one replaces the one playing,
//     unless SND_NOSTOP, which then returns FALSE. A null sound, or SND_PURGE,
//     stops it (TRUE).
//   - The sound is a WAV file's name (SND_FILENAME, or no SND_MEMORY) or a WAV
//     image in memory (SND_MEMORY; copied, so the caller may free it at once).
//     Aliases and resources name nothing here: FALSE. There is no default
//     sound, so a sound that cannot be found or read gives FALSE with or
//     without SND_NODEFAULT.
//   - SND_SYNC (0) returns when the sound has played; SND_ASYNC at once.
//     SND_LOOP repeats it until the next call and needs SND_ASYNC (FALSE
//     without).
//   - FALSE when the host has no audio device.
// sndPlaySoundA(sound, flags) is PlaySoundA(sound, null, flags).
//
// mciSendStringA(command, returned, length, callback): 0 or an MCIERR_* number.
//   open FILE [type waveaudio|sequencer|mpegvideo] [alias NAME] [notify] [wait]
//       The type comes from the extension when not given: .wav waveaudio,
//       .mid .midi .rmi sequencer, .ogg mpegvideo. Returns the device id.
//       waveaudio plays WAV files, sequencer standard MIDI files (format 0 and
//       1) on the MIDI synthesizer, mpegvideo Ogg Vorbis. Devices without a
//       file (cdaudio, videodisc, ...) are not installed.
//   play NAME [from N] [to N] [notify] [wait]     stop / pause / resume NAME
//   seek NAME to start|end|N     close NAME|all   set NAME time format ms
//   status NAME mode|position|length|ready
//       Positions are milliseconds (the only time format). mode is "playing",
//       "paused" or "stopped".
//   notify: when the command succeeds, MM_MCINOTIFY is posted to the callback
//   window with MCI_NOTIFY_SUCCESSFUL when it completes (play: when the end is
//   reached; the others at once). A notification still due is given
//   MCI_NOTIFY_SUPERSEDED by the next command with notify for that device, and
//   MCI_NOTIFY_ABORTED by a play, stop, seek or close without notify. pause and
//   resume leave a play's notification due.
//
// midiOut: one device (0, or MIDI_MAPPER), the synthesizer the sequencer plays
// on; messages land at the start of the mixer's next block.
#pragma once

#include "platform/types.h"

// ---- PlaySound ----------------------------------------------------------------
constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_APPLICATION = 0x0080;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_ALIAS_ID = 0x00110000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
BOOL sndPlaySoundA(LPCSTR sound, UINT flags);

// ---- MCI ------------------------------------------------------------------------
using MCIERROR = DWORD;
using MCIDEVICEID = UINT;

constexpr UINT MM_MCINOTIFY = 0x3B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
constexpr MCIERROR MCIERR_MISSING_COMMAND_STRING = MCIERR_BASE + 11;
constexpr MCIERROR MCIERR_PARAM_OVERFLOW = MCIERR_BASE + 12;
constexpr MCIERROR MCIERR_MISSING_STRING_ARGUMENT = MCIERR_BASE + 13;
constexpr MCIERROR MCIERR_BAD_INTEGER = MCIERR_BASE + 14;
constexpr MCIERROR MCIERR_PARSER_INTERNAL = MCIERR_BASE + 15;
constexpr MCIERROR MCIERR_DRIVER_INTERNAL = MCIERR_BASE + 16;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_INTERNAL = MCIERR_BASE + 21;
constexpr MCIERROR MCIERR_DRIVER = MCIERR_BASE + 22;
constexpr MCIERROR MCIERR_CANNOT_USE_ALL = MCIERR_BASE + 23;
constexpr MCIERROR MCIERR_MULTIPLE = MCIERR_BASE + 24;
constexpr MCIERROR MCIERR_EXTENSION_NOT_FOUND = MCIERR_BASE + 25;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28;
constexpr MCIERROR MCIERR_FILE_NOT_SAVED = MCIERR_BASE + 30;
constexpr MCIERROR MCIERR_DEVICE_TYPE_REQUIRED = MCIERR_BASE + 31;
constexpr MCIERROR MCIERR_DEVICE_LOCKED = MCIERR_BASE + 32;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
constexpr MCIERROR MCIERR_BAD_CONSTANT = MCIERR_BASE + 34;
constexpr MCIERROR MCIERR_MUST_USE_SHAREABLE = MCIERR_BASE + 35;
constexpr MCIERROR MCIERR_MISSING_DEVICE_NAME = MCIERR_BASE + 36;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;
constexpr MCIERROR MCIERR_NO_CLOSING_QUOTE = MCIERR_BASE + 38;
constexpr MCIERROR MCIERR_DUPLICATE_FLAGS = MCIERR_BASE + 39;
constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41;
constexpr MCIERROR MCIERR_UNNAMED_RESOURCE = MCIERR_BASE + 42;
constexpr MCIERROR MCIERR_NEW_REQUIRES_ALIAS = MCIERR_BASE + 43;
constexpr MCIERROR MCIERR_NOTIFY_ON_AUTO_OPEN = MCIERR_BASE + 44;
constexpr MCIERROR MCIERR_NO_ELEMENT_ALLOWED = MCIERR_BASE + 45;
constexpr MCIERROR MCIERR_NONAPPLICABLE_FUNCTION = MCIERR_BASE + 46;
constexpr MCIERROR MCIERR_ILLEGAL_FOR_AUTO_OPEN = MCIERR_BASE + 47;
constexpr MCIERROR MCIERR_FILENAME_REQUIRED = MCIERR_BASE + 48;
constexpr MCIERROR MCIERR_EXTRA_CHARACTERS = MCIERR_BASE + 49;
constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = MCIERR_BASE + 50;
constexpr MCIERROR MCIERR_NO_INTEGER = MCIERR_BASE + 56;
constexpr MCIERROR MCIERR_WAVE_OUTPUTSINUSE = MCIERR_BASE + 64;
constexpr MCIERROR MCIERR_WAVE_OUTPUTSUNSUITABLE = MCIERR_BASE + 66;
constexpr MCIERROR MCIERR_SEQ_PORT_INUSE = MCIERR_BASE + 80;
constexpr MCIERROR MCIERR_SEQ_NOMIDIPRESENT = MCIERR_BASE + 87;
constexpr MCIERROR MCIERR_NO_WINDOW = MCIERR_BASE + 90;
constexpr MCIERROR MCIERR_FILE_READ = MCIERR_BASE + 92;

MCIERROR mciSendStringA(LPCSTR command, LPSTR returned, UINT length, HWND callback);
// Copies the text of an MCIERR_* number (truncated to length - 1 characters);
// FALSE for a number that is not one.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length);

// ---- MIDI output ----------------------------------------------------------------
using MMRESULT = UINT;
struct MidiOutDevice;  // platform/sound/midi.cpp
using HMIDIOUT = MidiOutDevice*;
using LPHMIDIOUT = HMIDIOUT*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr UINT MIDI_MAPPER = 0xFFFFFFFF;
constexpr DWORD CALLBACK_NULL = 0x00000000;

UINT midiOutGetNumDevs();
MMRESULT midiOutOpen(LPHMIDIOUT out, UINT device, std::uintptr_t callback, std::uintptr_t instance, DWORD flags);
MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message);
MMRESULT midiOutReset(HMIDIOUT out);
MMRESULT midiOutClose(HMIDIOUT out);
