// The main window, its procedure, the message pump, the keyboard state and the
// two ways of ending the program.
#include "app/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/screen.h"

HINSTANCE hinstance;
BYTE keyState[256];
BYTE anyKeyDown;
std::int32_t waitEnabled = 1;
char fpsText[256];

namespace {
// "qz", "もけぴよ" and "エラーが発生したらしい(^^;" in code page 932. These texts
// are used as the active code page gives them (Cp932ToActiveCodePage): the
// same bytes unless the program has chosen another code page.
constexpr const char kClassName[] = "qz";
constexpr const char kTitle[] = "\x82\xe0\x82\xaf\x82\xd2\x82\xe6";
constexpr const char kErrorCaption[] =
    "\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xbd\x82\xe7\x82\xb5\x82\xa2(^^;";
// " ファイルが見つかりません" (the file is not found), code page 932.
constexpr char kNotFound[] =
    " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
constexpr char kCut[] = "...";
}  // namespace

int CreateMainWindow(HINSTANCE* prevInstance, int* showCommand) {
    if (!prevInstance || !*prevInstance) {
        WNDCLASSA wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = WindowProc;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hinstance;
        wc.hIcon = nullptr;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszMenuName = nullptr;
        wc.lpszClassName = kClassName;
        if (!RegisterClassA(&wc)) return 0;
    }
    // A 320 x 240 area framed by 2 pixels and the border on each side, with a
    // caption-high strip on top. A failure is not detected here.
    hwnd = CreateWindowExA(
        WS_EX_APPWINDOW, kClassName, Cp932ToActiveCodePage(kTitle).c_str(), WS_POPUP | WS_BORDER | WS_SYSMENU,
        CW_USEDEFAULT, CW_USEDEFAULT, GetSystemMetrics(SM_CXBORDER) * 2 + 324,
        GetSystemMetrics(SM_CYBORDER) * 2 + GetSystemMetrics(SM_CYCAPTION) + 244, nullptr, nullptr, hinstance, nullptr);
    ShowWindow(hwnd, showCommand ? *showCommand : SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    return 1;
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY: PostQuitMessage(0); return 1;
        case WM_MOVE: screen.UpdateWindowOffset(); return 1;
        case WM_CLOSE: Quit();
        case WM_SETCURSOR:
            SetCursor(nullptr);  // no mouse cursor over the window
            return 1;
        case WM_KEYDOWN:
            if (wParam == VK_PAUSE || wParam == VK_ESCAPE) Quit();
            // Codes beyond the table (only a program could send them) leave it alone.
            if (wParam < sizeof keyState) keyState[wParam] = 1;
            anyKeyDown = 1;
            return 1;
        case WM_KEYUP:
            if (wParam < sizeof keyState) keyState[wParam] = 0;
            if (wParam == VK_CONTROL) waitEnabled = 1;
            anyKeyDown = 0;
            return 1;
        case WM_RBUTTONDOWN: Quit();
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) return 0;  // the quit message; what is behind it stays queued
        if (got < 0) return 1;   // nothing retrievable after all
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}

void ClearKeys() {
    for (auto& k : keyState) k = 0;
}

void Quit() { ErrorExit(nullptr); }

void ErrorExit(const char* text) {
    // The display is cleared and released before anything is shown.
    screen.Destroy();
    if (text) MessageBoxA(hwnd, text, Cp932ToActiveCodePage(kErrorCaption).c_str(), MB_OK);
    std::exit(1);
}

void FormatFileNotFound(const char* path) {
    ReportFileFailure(path);  // what failed and why, in English, on standard error
    const std::string notFound = Cp932ToActiveCodePage(kNotFound);
    const std::size_t room = sizeof fpsText - 1 - notFound.size();  // 230 bytes of path in code page 932
    if (!path) path = "";
    const std::size_t length = std::strlen(path);
    if (length <= room) {
        std::snprintf(fpsText, sizeof fpsText, "%s%s", path, notFound.c_str());
        return;
    }
    const std::size_t cut = length - (room - (sizeof kCut - 1));
    std::size_t start = 0;
    while (start < cut) start = std::size_t(CharNextA(path + start) - path);  // whole characters
    std::snprintf(fpsText, sizeof fpsText, "%s%s%s", kCut, path + start, notFound.c_str());
}
