// The noise demonstration: WinMain, start-up, the frame loop and the FPS line.
#include "examples/noise_demo/noise_demo.h"

#include <cmath>
#include <cstdio>

#include "app/entry.h"
#include "app/waits.h"
#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

std::int32_t frameCount;
DWORD fpsTimer;
float cosTable[360];
float sinTable[360];
std::uint32_t randomState = 1;

namespace {

// "ウィンドウを作成出来ません。"
constexpr char kNoWindowText[] =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xf0\x8d\xec\x90\xac"
    "\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// "DirectDrawを初期化出来ません(;;"
constexpr char kNoDisplayText[] =
    "DirectDraw\x82\xf0\x8f\x89\x8a\xfa\x89\xbb\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1"
    "(;;";

constexpr SurfaceId kWorkSurface = 2;
constexpr SurfaceId kBackBuffer = 1;
// Each run starts 640 bytes after the previous one, whatever the pitch.
constexpr std::int64_t kNoiseStep = 2 * kNoiseRunLength;
// Bytes from the locked address up to the end of the last run.
constexpr std::int64_t kNoiseSpan = (kNoiseRuns - 1) * kNoiseStep + kNoiseRunLength;

bool fpsTimerStarted = false;

void FormatFps(std::int32_t frames) { std::snprintf(fpsText, sizeof fpsText, "FPS %d", int(frames)); }

}  // namespace

int NextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7FFF);
}

void FillTrigTables() {
    for (int d = 0; d < 360; ++d) {
        const double a = d * 0.017453292;
        cosTable[d] = float(std::cos(a));
        sinTable[d] = float(std::sin(a));
    }
}

void StartUp(HINSTANCE* prevInstance, int* showCommand) {
    if (CreateMainWindow(prevInstance, showCommand) == 0) ErrorExit(kNoWindowText);
    if (screen.Create(hwnd, 320, 240, 1, 8, 6) == 0) ErrorExit(kNoDisplayText);
    FormatFps(0);
    FillTrigTables();
}

void FillNoise(BYTE* noiseBuffer) {
    for (std::size_t i = 0; i < kNoiseBytes; ++i) noiseBuffer[i] = BYTE(NextRandom() % 256);
}

void BuildGreyRamp() {
    for (int i = 0; i < 256; ++i) {
        masterPalette[i].peBlue = BYTE(i);
        masterPalette[i].peGreen = BYTE(i);
        masterPalette[i].peRed = BYTE(i);
    }
}

void DrawNoise(const BYTE* noiseBuffer) {
    const BYTE* src = noiseBuffer + NextRandom() % kNoiseOffsetModulus;
    screen.Lock(kWorkSurface);
    BYTE* dst = lockedBits[kWorkSurface];
    if (!dst) {
        // The lock gave no pixels (a lost surface, or a refused lock): bring back
        // what was lost and let this frame go by without noise.
        screen.RestoreLost();
        return;
    }
    const DDSURFACEDESC& desc = screen.lockDesc[kWorkSurface];
    if (std::int64_t(desc.lPitch) * std::int64_t(desc.dwHeight) >= kNoiseSpan) {
        for (int row = 0; row < 2 * kNoiseRuns; row += 2) {
            for (int i = 0; i < kNoiseRunLength; ++i) *dst++ = *src++;
            dst += kNoiseRunLength;
        }
    }
    screen.Unlock(kWorkSurface);
}

void EndFrame() {
    if (!fpsTimerStarted) {
        fpsTimer = timeGetTime();
        fpsTimerStarted = true;
    }
    screen.PutText(kWorkSurface, 0, 0, fpsText);
    screen.BltFast(0, 0, 0, 0, 320, 240, kBackBuffer, kWorkSurface, DDBLTFAST_WAIT);
    screen.Present();
    ++frameCount;
    if (DWORD(timeGetTime() - fpsTimer) >= 1000) {
        fpsTimer = timeGetTime();
        FormatFps(frameCount);
        frameCount = 0;
    }
    WaitSinceMark(0);
}

void NoiseFrame(const BYTE* noiseBuffer) {
    DrawNoise(noiseBuffer);
    EndFrame();
}

void ResetNoiseDemo() {
    randomState = 1;
    frameCount = 0;
    fpsTimer = 0;
    fpsTimerStarted = false;
}

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR, int showCommand) {
    hinstance = instance;
    StartUp(&prevInstance, &showCommand);
    // Filled once and read by every frame; lives here for the whole run, since
    // WinMain never returns.
    BYTE noiseBuffer[kNoiseBytes];
    FillNoise(noiseBuffer);
    BuildGreyRamp();
    pal.Reset();
    for (;;) NoiseFrame(noiseBuffer);
}
