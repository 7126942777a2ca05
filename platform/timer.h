// The multimedia timer: milliseconds as an unsigned 32-bit count that wraps
// modulo 2^32. Tests can replace the clock through platform/seams.h.
#pragma once

#include "platform/types.h"

DWORD timeGetTime();
