// The run-time start-up: picks the SDL host (a real window) and calls WinMain as
// the platform would: module handle, no previous instance, the command line and
// the default show command.
#include <SDL.h>

#include <string>

#include "app/entry.h"
#include "platform/host/sdl/sdl_host.h"

int main(int argc, char** argv) {
    // A real display or none: without one, SDL would quietly fall back to its
    // off-screen driver and the program would run unseen. SDL_VIDEODRIVER (for
    // example dummy, to run headless) still picks any driver.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland,kmsdrm", SDL_HINT_DEFAULT);
    host::Use(host::CreateSdlHost());
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
