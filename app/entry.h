// The program's entry function, called by the run-time start-up (app/entry.cpp)
// with the module handle, a null previous instance, the command line and the
// show command. A program on qz defines it.
#pragma once

#include "platform/platform.h"

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand);
