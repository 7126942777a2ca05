// showcase: every operation of qz at work, one scene after another, in a
// 640 x 480 display.
//
//   showcase                 full screen
//   showcase --windowed      in a window
//   showcase --scene N       starts at scene N (1..12)
//   showcase --assets DIR    reads palette.bmp, picture.bmp, tiles.bmp, blip.wav and
//                            tune.mid from DIR
//
// Keys: Right, Space or Return the next scene, Left the one before, 1..9 and 0
// straight to scenes 1..10; Escape (or Pause, a right click, closing the
// window) ends it. Scenes fade out and in through the palette.
#include <cstdlib>
#include <cstring>

#include "app/entry.h"
#include "app/waits.h"
#include "app/window.h"
#include "examples/showcase/layout.h"
#include "examples/showcase/scenes.h"
#include "palette/palette.h"

#ifndef QZ_SHOWCASE_ASSETS
#define QZ_SHOWCASE_ASSETS "assets"
#endif

using namespace showcase;

namespace {

// "ウィンドウを作成出来ません。", "DirectDrawを初期化出来ません(;;" and "もけぴよ".
constexpr char kNoWindowText[] =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xf0\x8d\xec\x90\xac"
    "\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1\x81\x42";
constexpr char kNoDisplayText[] =
    "DirectDraw\x82\xf0\x8f\x89\x8a\xfa\x89\xbb\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1"
    "(;;";
constexpr char kTitle[] = "\x82\xe0\x82\xaf\x82\xd2\x82\xe6";

constexpr DWORD kFrameMs = 16;               // one frame, from its mark
constexpr int kFadeStep = 16, kFadeMs = 16;  // a fade of 16 steps of 16 ms

int current = -1;  // the scene on show

// WindowProc, with the characters the window is sent kept for the input scene
// and the music's notifications passed to the sound scene.
LRESULT ShowcaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) showcase::Typed(BYTE(wParam));
    if (message == MM_MCINOTIFY) showcase::MusicNotified(wParam);
    return WindowProc(window, message, wParam, lParam);
}

// The main window (the windowed display's, and full screen's). CreateMainWindow sizes its window
// for a 320 x 240 picture; this one has room for 640 x 480, in the same frame:
// 2 pixels and the border on each side, a caption-high strip on top.
int CreateShowcaseWindow(HINSTANCE* prevInstance, int* showCommand) {
    if (!*prevInstance) {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ShowcaseProc;
        wc.hInstance = hinstance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "qz";
        if (!RegisterClassA(&wc)) return 0;
    }
    hwnd = CreateWindowExA(WS_EX_APPWINDOW, "qz", kTitle, WS_POPUP | WS_BORDER | WS_SYSMENU, CW_USEDEFAULT,
                           CW_USEDEFAULT, GetSystemMetrics(SM_CXBORDER) * 2 + kWidth + 4,
                           GetSystemMetrics(SM_CYBORDER) * 2 + GetSystemMetrics(SM_CYCAPTION) + kHeight + 4, nullptr,
                           nullptr, hinstance, nullptr);
    ShowWindow(hwnd, *showCommand);
    UpdateWindow(hwnd);
    return 1;
}

// Fades the scene on show out and `next` in. The next scene is drawn before
// the fade-out, while the palette is at full brightness: GDI picks its colours
// from the display palette, which the fade turns black.
void EnterScene(int next) {
    if (current >= 0 && kScenes[current].leave) kScenes[current].leave();
    const bool first = current < 0;
    current = next;
    BuildBase(current);
    DrawFrame(current, 0);
    if (first)
        pal.SetBrightnessSynced(-255);  // nothing but black was shown so far
    else
        pal.FadeDown(0, -255, kFadeStep, kFadeMs);
    screen.Present();
    pal.FadeUp(-255, 0, kFadeStep, kFadeMs);
    ClearKeys();  // keys held through the fades count no more
}

// The scene that the keys ask for, or -1.
int SceneAsked() {
    if (keyState[VK_RIGHT] || keyState[VK_SPACE] || keyState[VK_RETURN]) return (current + 1) % kSceneCount;
    if (keyState[VK_LEFT]) return (current + kSceneCount - 1) % kSceneCount;
    for (int k = 0; k < kSceneCount && k < 10; ++k)
        if (keyState['0' + (k + 1) % 10]) return k;
    return -1;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand) {
    hinstance = instance;
    bool windowed = false;
    int firstScene = 0;
    const char* assets = QZ_SHOWCASE_ASSETS;
    for (char* arg = std::strtok(commandLine, " "); arg; arg = std::strtok(nullptr, " ")) {
        if (!std::strcmp(arg, "--windowed")) {
            windowed = true;
        } else if (!std::strcmp(arg, "--scene")) {
            const char* n = std::strtok(nullptr, " ");
            const int k = n ? std::atoi(n) : 0;
            if (k >= 1 && k <= kSceneCount) firstScene = k - 1;
        } else if (!std::strcmp(arg, "--assets")) {
            const char* dir = std::strtok(nullptr, " ");
            if (dir) assets = dir;
        }
    }
    SetAssetDirectory(assets);

    // Its own window in both modes, so that the characters typed reach the input scene.
    if (!CreateShowcaseWindow(&prevInstance, &showCommand)) ErrorExit(kNoWindowText);
    if (!screen.Create(hwnd, kWidth, kHeight, windowed ? 0 : 1, 8, kSurfaceCount)) ErrorExit(kNoDisplayText);

    // The palette first: GDI maps every colour drawn from here on to it.
    screen.LoadPalette(palettePath);
    // The tile sheet goes to rows 464..479 of surface 2, where PutTileText reads it.
    screen.LoadBitmapFile(tilesPath, 592, 16, 0, 464, 0, 0, kTileSurface);
    DrawArt();

    EnterScene(firstScene);
    for (int t = 1;; ++t) {
        MarkTime();
        DrawFrame(current, t);
        screen.Present();
        WaitSinceMark(kFrameMs);
        const int next = SceneAsked();
        if (next >= 0) {
            ClearKeys();
            EnterScene(next);
            t = 0;
        }
    }
}
