// The window manager of the stand-in: a window class registry, one window, a
// message queue, message boxes, the cursor and system metrics.
//
// What it does, in brief (the files of platform/user/ have the details):
//   - One top-level window at a time; the host (platform/host/) shows it.
//     CreateWindowExA sends WM_NCCREATE and WM_CREATE; the first ShowWindow that
//     shows it sends WM_SHOWWINDOW, WM_SIZE and WM_MOVE.
//   - One message queue, first in first out, holding up to 1024 messages.
//     PostQuitMessage queues WM_QUIT like any posted message; GetMessageA
//     returns 0 when it retrieves it. PeekMessageA and GetMessageA first take
//     the host's pending input (platform/user/events.h): key, mouse and close
//     events are posted, WM_MOVE and WM_SETCURSOR reach the window procedure
//     directly.
//   - TranslateMessage turns a key-down into WM_CHAR (WM_SYSCHAR under Alt),
//     retrieved next, from the virtual key and the Shift, Ctrl and Caps Lock
//     state, on a US keyboard layout.
//   - DefWindowProcA: WM_CLOSE destroys the window, Alt+F4 (a WM_SYSKEYDOWN of
//     VK_F4 with Alt held) and SC_CLOSE ask to close it, WM_SETCURSOR in the
//     client area shows the class cursor.
//   - GetSystemMetrics: a border of 1 pixel (SM_CXBORDER, SM_CYBORDER), a caption
//     of 18 pixels (SM_CYCAPTION), the screen as large as the host's desktop
//     (SM_CXSCREEN, SM_CYSCREEN); 0 for every other index.
//   - Texts (titles, message boxes) are in the active code page (932 unless the
//     program chose another: platform/kernel/codepage.h); the host gets them as UTF-8.
#pragma once

#include "platform/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using ATOM = WORD;

// What WM_CREATE and WM_NCCREATE carry in lParam.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// ---- messages -----------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_USER = 0x0400;  // the first of the program's own messages

// Mouse message wParam flags.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Key message lParam bits: repeat count in bits 0-15, scan code in 16-23.
constexpr LPARAM KF_EXTENDED = LPARAM(1) << 24;
constexpr LPARAM KF_ALTDOWN = LPARAM(1) << 29;  // context code: Alt held
constexpr LPARAM KF_REPEAT = LPARAM(1) << 30;   // previous state: was down
constexpr LPARAM KF_UP = LPARAM(1) << 31;       // transition: being released

// Two 16-bit halves of an lParam (positions are signed).
constexpr LPARAM MAKELPARAM(int low, int high) { return LPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16)); }
constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr int GET_X_LPARAM(LPARAM v) { return int(std::int16_t(LOWORD(std::uintptr_t(v)))); }
constexpr int GET_Y_LPARAM(LPARAM v) { return int(std::int16_t(HIWORD(std::uintptr_t(v)))); }

constexpr WPARAM SC_CLOSE = 0xF060;
constexpr LPARAM HTCLIENT = 1;

// ---- virtual-key codes ----------------------------------------------------------
constexpr WPARAM VK_LBUTTON = 0x01;
constexpr WPARAM VK_RBUTTON = 0x02;
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;  // Alt
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_CAPITAL = 0x14;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A
constexpr WPARAM VK_NUMPAD0 = 0x60;
constexpr WPARAM VK_MULTIPLY = 0x6A;
constexpr WPARAM VK_ADD = 0x6B;
constexpr WPARAM VK_SUBTRACT = 0x6D;
constexpr WPARAM VK_DECIMAL = 0x6E;
constexpr WPARAM VK_DIVIDE = 0x6F;
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F4 = 0x73;
constexpr WPARAM VK_F10 = 0x79;
constexpr WPARAM VK_F12 = 0x7B;
constexpr WPARAM VK_LSHIFT = 0xA0;
constexpr WPARAM VK_RSHIFT = 0xA1;
constexpr WPARAM VK_LCONTROL = 0xA2;
constexpr WPARAM VK_RCONTROL = 0xA3;
constexpr WPARAM VK_LMENU = 0xA4;
constexpr WPARAM VK_RMENU = 0xA5;

// ---- styles, metrics, misc ------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x1;
constexpr UINT CS_HREDRAW = 0x2;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr int CW_USEDEFAULT = int(0x80000000u);
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr UINT PM_NOREMOVE = 0x0;
constexpr UINT PM_REMOVE = 0x1;
constexpr UINT MB_OK = 0x0;
constexpr int IDOK = 1;

// Resource names given as small integers (cursor ids).
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(std::uintptr_t(id)); }
constexpr WORD IDC_ARROW_ID = 32512;  // 0x7F00
constexpr WORD IDC_IBEAM_ID = 32513;
constexpr WORD IDC_WAIT_ID = 32514;
constexpr WORD IDC_CROSS_ID = 32515;
constexpr WORD IDC_HAND_ID = 32649;
#define IDC_ARROW MAKEINTRESOURCEA(IDC_ARROW_ID)

// ---- window classes and windows --------------------------------------------------
// 0 when the class is incomplete (no name or procedure) or already registered.
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);
// Null when the class is unknown, when the host cannot open a window, when a
// window already exists (the stand-in has one) or when WM_NCCREATE / WM_CREATE
// refuse.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);  // sends WM_DESTROY, then WM_NCDESTROY
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
// The window's rectangle on the desktop. The stand-in has one window, and a null
// handle names it too (tests open a display without creating one).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
// Between screen and client coordinates of a window: full screen the client
// area is the display; windowed it starts inside the window's border. FALSE,
// and nothing written, for a null point or a window that does not exist.
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// The standard cursors (null instance); null for anything else.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// The cursor over the window; null hides it. Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
int GetSystemMetrics(int index);

// ---- messages ---------------------------------------------------------------
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT removeFlags);
// 1 for a message, 0 for WM_QUIT; -1 for a bad window filter, or when the queue
// is empty and the host can never deliver input (the null host with nothing
// scripted), where the platform would block for ever.
BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE when the window does not exist or the queue is full. A null window posts
// a message for the thread, which DispatchMessageA does not deliver.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// A modal box that returns when the user closes it. Text and caption are in
// the active code page.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- kernel -----------------------------------------------------------------
HMODULE GetModuleHandleA(LPCSTR name);
