// Time waits that keep window messages flowing. They never sleep: each pass pumps
// the queue and reads the clock. The quit message ends the program (status 1)
// without releasing the display.
#pragma once

#include "platform/platform.h"

extern DWORD waitStart;  // set by MarkTime

void MarkTime();
// Returns once the clock is strictly past waitStart + ms (or waitEnabled is 0).
void WaitSinceMark(DWORD ms);
// Returns once ms milliseconds have passed since the call (or waitEnabled is 0).
void WaitFor(DWORD ms);
