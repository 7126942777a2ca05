// Placeholder window manager: enough for the display to open.
#include "platform/user.h"

#include "platform/host/host.h"

ATOM RegisterClassA(const WNDCLASSA*) { return 0; }
HWND CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID) { return nullptr; }
BOOL ShowWindow(HWND, int) { return FALSE; }
BOOL UpdateWindow(HWND) { return FALSE; }
BOOL DestroyWindow(HWND) { return FALSE; }
BOOL GetWindowRect(HWND, RECT* rect) {
    if (!rect) return FALSE;
    *rect = host::Current().WindowRect();
    return TRUE;
}
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}
HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return nullptr; }
HCURSOR SetCursor(HCURSOR) { return nullptr; }
int ShowCursor(BOOL) { return 0; }
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CYCAPTION: return 18;
        default: return 0;
    }
}
BOOL PeekMessageA(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }
BOOL GetMessageA(MSG*, HWND, UINT, UINT) { return FALSE; }
BOOL TranslateMessage(const MSG*) { return FALSE; }
LRESULT DispatchMessageA(const MSG*) { return 0; }
LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL PostMessageA(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
void PostQuitMessage(int) {}
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    host::Current().MessageBox(text, caption);
    return IDOK;
}
HMODULE GetModuleHandleA(LPCSTR) {
    static Module* module = reinterpret_cast<Module*>(&module);
    return module;
}
