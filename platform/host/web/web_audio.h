// The page's audio device: the mixer's blocks (48,000 frames a second, 16-bit
// stereo) played through Web Audio.
//
//   - Opened on the first sound call: an AudioContext at 48,000 Hz whose
//     processor node pulls 1,024 frames at a time from the mixer on the page's
//     thread (between two steps of the program, which ASYNCIFY suspends).
//   - The browser starts a page's audio only after a gesture: until the
//     context runs (the page's first key or pointer event resumes it), the page
//     renders on its own clock and discards, so cursors, one-shots and MCI
//     notifications move on as if heard.
//   - The program's end closes the context.
//   - With "qz-record-audio" in the page's address (#qz-record-audio), every
//     block pulled is also kept in Module.qzAudioRecord (the browser test
//     compares them with the desktop's).
#pragma once

#include "platform/host/host.h"

namespace host {

// True when the page has Web Audio (again, cheaply, once open).
bool OpenWebAudio(Host::AudioPull pull);

}  // namespace host
