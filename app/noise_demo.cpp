// The noise demonstration (placeholder until the demo lands).
#include "app/entry.h"
#include "app/window.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { ErrorExit(nullptr); }
