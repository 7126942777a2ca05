// Placeholder shell: the globals and the two exits. The window and its
// procedure arrive with the window manager.
#include "app/window.h"

#include <cstdlib>

#include "display/screen.h"

HINSTANCE hinstance;
BYTE keyState[256];
BYTE anyKeyDown;
std::int32_t waitEnabled = 1;
char fpsText[256];

int CreateMainWindow(HINSTANCE*, int*) { return 0; }
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
int PumpMessages() { return 1; }
void ClearKeys() {
    for (auto& k : keyState) k = 0;
}
void Quit() { ErrorExit(nullptr); }
void ErrorExit(const char* text) {
    screen.Destroy();
    if (text) MessageBoxA(hwnd, text, "error", MB_OK);
    std::exit(1);
}
