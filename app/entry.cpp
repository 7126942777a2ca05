// The run-time start-up: picks the SDL host (a real window) and calls WinMain as
// the platform would: module handle, no previous instance, the command line and
// the default show command.
#include <string>

#include "app/entry.h"
#include "platform/host/sdl/sdl_host.h"

int main(int argc, char** argv) {
    host::Use(host::CreateSdlHost());
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
