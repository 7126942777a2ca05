// Pictures and recordings of what the display shows, for programs: the same as
// the Print Screen and Shift+Print Screen keys, to a path of the program's
// choice.
//
//   - SaveScreenPictureA: the picture now shown as an 8-bit indexed PNG: its
//     indexes 1:1 and the palette as shown now (mid-fade, the faded colours).
//     Full screen, the display; windowed, the window's part of the desktop.
//   - StartScreenRecordingA / StopScreenRecording: an animated GIF of what is
//     shown from now on, taken 50 times a second (capture.h), each picture
//     with its palette and the time it was shown;
//     a recording still open when the program ends is finished.
//     A recording started before anything is shown begins with the first
//     picture shown.
// Each returns TRUE on success. FALSE, with a line on standard error: the path
// cannot be written (no partial file is left), nothing is shown yet (picture),
// a recording runs already (start), none runs or nothing was shown during it
// (stop).
// Paths are byte strings, opened as given.
#pragma once

#include "platform/types.h"

BOOL SaveScreenPictureA(LPCSTR fileName);
BOOL StartScreenRecordingA(LPCSTR fileName);
BOOL StopScreenRecording();
