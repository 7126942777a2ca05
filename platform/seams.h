// Test seams of the stand-in. The framework never uses these: tests do, to set
// the clock, to make a named platform call refuse, to read a log of platform
// calls and to reset the stand-in between cases.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace seam {

// ---- clock ----
// The fake clock answers every timeGetTime() with its current value and then
// calls the tick hook (if any), which may move it on. Sleep(ms) moves it on by
// ms at once; QueryPerformanceCounter reads it (10,000 ticks a millisecond)
// without counting as a read or calling the hook.
void UseFakeClock(DWORD now);
void UseRealClock();
void SetClock(DWORD now);
DWORD Clock();
bool FakeClockInUse();
// Called after every read of the fake clock, with the value just read.
void OnClockRead(std::function<void(DWORD)> hook);
int ClockReads();  // reads since UseFakeClock
// For the stand-in's timer: each false when the real clock is in use.
bool FakeClockRead(DWORD* now);  // timeGetTime: a read (hook called)
bool FakeClockSleep(DWORD ms);   // Sleep: moves the fake clock on
bool FakeClockPeek(DWORD* now);  // QueryPerformanceCounter: not counted as a read

// ---- refusals ----
// Makes the next `times` calls of `call` (for example "IDirectDrawSurface::Lock"
// or "CreateFontA") fail with `result` (times < 0: every call). With an object,
// only calls on that object are refused. The first `after` matching calls still
// succeed. Failing calls draw nothing.
void Refuse(const std::string& call, HRESULT result, int times = -1, const void* object = nullptr, int after = 0);
void ClearRefusals();
// For the stand-in: true (and the result to return) when this call is to fail.
bool Refused(const char* call, const void* object, HRESULT* result);

// ---- call log ----
struct Call {
    std::string name;    // "IDirectDraw::SetCooperativeLevel"
    std::string args;    // "0x51"
    const void* object;  // the object called, or null
    std::string ToString() const { return name + "(" + args + ")"; }
};
void StartLog();
void StopLog();
bool Logging();
const std::vector<Call>& Log();
std::vector<std::string> LogNames();  // just the names, in order
void ClearLog();
void Record(const char* name, const void* object, const char* format = "", ...) __attribute__((format(printf, 3, 4)));

// ---- objects ----
// DirectDraw objects alive now (every one made by DirectDrawCreate or a Create*
// call and not yet freed).
int LiveDdObjects();

// Forgets every window class, the window (without sending it anything) and
// every queued message.
void ResetWindowManager();

// Makes code page 932 the active code page again, free to be chosen anew.
void ResetCodePage();

// Resets every seam: real clock, no refusals, no log, an empty window manager,
// code page 932.
void Reset();

}  // namespace seam
