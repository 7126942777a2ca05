// Placeholder waits: the real ones arrive with the window manager.
#include "app/waits.h"

DWORD waitStart;
void MarkTime() { waitStart = timeGetTime(); }
void WaitSinceMark(DWORD) {}
void WaitFor(DWORD) {}
