// The run-time start-up: picks the SDL host (a real window; in the browser build, the page) and calls WinMain as
// the platform would: module handle, no previous instance, the command line and
// the default show command.
#include <string>

#include "app/entry.h"
#ifdef __EMSCRIPTEN__
#include "platform/host/web/web_host.h"
#else
#include "platform/host/sdl/sdl_host.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    host::Use(host::CreateWebHost());  // the browser's page
#else
    host::Use(host::CreateSdlHost());
#endif
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
