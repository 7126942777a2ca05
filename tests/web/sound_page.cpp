// sound-check: the browser's sound page for tests/web/web_test.py. Starts the
// fixed sounds (sound_calls.h) on the files preloaded in /wav, then waits for
// Escape. Open it as index.html#qz-record-audio to keep what the mixer gives.
// With --midi (index.html?--midi) it sounds a note on the MIDI device instead
// (the program ends with status 4 when there is none).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/entry.h"
#include "tests/web/sound_calls.h"

namespace {

LRESULT Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_KEYDOWN && w == VK_ESCAPE) DestroyWindow(window);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, w, l);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = "sound-check";
    if (!RegisterClassA(&wc)) return 2;
    HWND window =
        CreateWindowExA(0, "sound-check", "sound-check", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;
    ShowWindow(window, showCommand);
    // Ended with std::exit rather than by returning: a main that has been
    // suspended does not end the page's run time when it returns.
    if (std::strstr(commandLine, "--midi")) {
        HMIDIOUT out = nullptr;
        if (midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) std::exit(4);
        midiOutShortMsg(out, 0x7F3C90);  // middle C, loud, on channel 1
    } else {
        // The page fetches a file when it is first opened, and the program
        // waits there while the mixer's clock runs on: every fixture is opened
        // once before the first sound call, so that the calls follow each
        // other within one block as on the desktop.
        for (const char* name : {"/wav/pcm16_stereo.wav", "/wav/pcm8_mono.wav", "/wav/ima_mono.wav"})
            if (std::FILE* f = std::fopen(name, "rb")) std::fclose(f);
        if (!StartFixedSounds(window, "/wav")) std::exit(3);
    }
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // Ended here rather than by returning: a main that has been suspended
    // does not end the page's run time when it returns.
    std::exit(int(m.wParam));
}
