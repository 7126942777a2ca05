// The run-time start-up: uses the host the build chose (a real window; in the
// browser build, the page) and calls WinMain as the platform would: module
// handle, no previous instance, the command line and the default show command.
#include <string>

#include "app/entry.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
    host::Use(host::CreatePlatformHost());
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
