// The noise demonstration: start-up, the frame loop and the frame counter.
//
// WinMain (app/entry.h) opens the main window and a 320 x 240 x 8 full-screen
// display, fills a buffer of 1,000,000 random bytes once, sets a grey ramp and
// then shows television static for ever: each frame copies 120 runs of 320
// noise bytes onto the even rows of work surface 2, prints the FPS line over
// them and presents the surface. The pieces of one frame are exposed here so
// that a frame can be driven without the endless loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

constexpr std::size_t kNoiseBytes = 1000000;  // the noise buffer of WinMain
constexpr int kNoiseRuns = 120;               // runs copied per frame
constexpr int kNoiseRunLength = 320;          // bytes per run
constexpr int kNoiseOffsetModulus = 60001;    // a frame's start is a random value modulo this

extern std::int32_t frameCount;  // frames presented since the last FPS update
extern DWORD fpsTimer;           // clock reading of the last FPS update
extern float cosTable[360];      // cos(d * 0.017453292), d in whole degrees
extern float sinTable[360];      // sin(d * 0.017453292)

// The run-time library's generator, never seeded: state starts at 1; each call
// sets state = state * 214013 + 2531011 and yields (state >> 16) & 0x7FFF.
extern std::uint32_t randomState;
int NextRandom();

// Window, display (320 x 240 x 8, full screen, 6 surfaces), the text FPS 0 and
// the trigonometric tables. Ends the program through ErrorExit on failure.
void StartUp(HINSTANCE* prevInstance, int* showCommand);
void FillTrigTables();

// noiseBuffer[i] = the next generator value modulo 256, for all kNoiseBytes.
void FillNoise(BYTE* noiseBuffer);
// masterPalette[i] = (i, i, i); the flags bytes are left as they are.
void BuildGreyRamp();

// One frame's noise: the next generator value picks the start in noiseBuffer;
// 120 runs of 320 bytes go to rows 0, 2, ..., 238 of surface 2 (a fixed 640-byte
// step from run to run). The odd rows are never written. A lock that yields no
// usable pixel address copies nothing: lost surfaces are restored and the frame
// goes on without noise. Reads at most kNoiseOffsetModulus - 1 + 120 * 320 bytes.
void DrawNoise(const BYTE* noiseBuffer);
// The end of every frame: FPS line, copy to the back buffer, present, count the
// frame, renew the FPS line about once a second, pump window messages.
void EndFrame();
// One pass of the frame loop: DrawNoise, then EndFrame.
void NoiseFrame(const BYTE* noiseBuffer);

// For tests: the demo's state as at program start (generator state 1, no frame
// counted, the FPS timer not yet started).
void ResetNoiseDemo();
