// The application shell: the main window, its messages, keyboard state and the
// two ways of ending the program. Every end is a process exit with status 1.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern HWND hwnd;                 // the main window (null until CreateMainWindow)
extern HINSTANCE hinstance;       // the program's instance handle
extern BYTE keyState[256];        // 1 while virtual key k is down
extern BYTE anyKeyDown;           // follows the last key message: 1 after a key-down, 0 after a key-up
extern std::int32_t waitEnabled;  // time waits go on only while non-zero; initially 1
// The shared 256-byte text buffer: the demo's FPS line, and the file loaders'
// fatal messages.
extern char fpsText[256];

// Registers the class "qz" (when *prevInstance is null), creates and shows the
// main window; 0 only when the class cannot be registered.
int CreateMainWindow(HINSTANCE* prevInstance, int* showCommand);
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Dispatches everything queued; 1 when the queue is empty, 0 on the quit message.
int PumpMessages();
void ClearKeys();
// Releases the display and ends the program with status 1.
[[noreturn]] void Quit();
// Releases the display, shows text (if any) in a message box, ends with status 1.
[[noreturn]] void ErrorExit(const char* text);
// Formats "<path> ファイルが見つかりません" (the file loaders' fatal message) into
// fpsText. A path too long for the buffer keeps its end (the file name) behind
// "...", cut on a character boundary, so the message stays whole. Standard
// error is told in English what failed and why (ReportFileFailure).
void FormatFileNotFound(const char* path);
