// MIDI output.
#include "platform/sound/device.h"
#include "platform/sound/mmsystem.h"

namespace sound {
void ResetMidi() {}
}  // namespace sound

UINT midiOutGetNumDevs() { return 0; }
MMRESULT midiOutOpen(LPHMIDIOUT, UINT, std::uintptr_t, std::uintptr_t, DWORD) { return MMSYSERR_NODRIVER; }
MMRESULT midiOutShortMsg(HMIDIOUT, DWORD) { return MMSYSERR_INVALHANDLE; }
MMRESULT midiOutReset(HMIDIOUT) { return MMSYSERR_INVALHANDLE; }
MMRESULT midiOutClose(HMIDIOUT) { return MMSYSERR_INVALHANDLE; }
