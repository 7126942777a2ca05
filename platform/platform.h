// Everything the framework uses of the platform stand-in.
#pragma once

#include "platform/codepage.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mmsystem.h"
#include "platform/timer.h"
#include "platform/types.h"
#include "platform/user.h"
