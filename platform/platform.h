// Everything the framework uses of the platform stand-in.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/gdi.h"
#include "platform/joystick/joystickapi.h"
#include "platform/joystick/xinput.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/timer.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mmsystem.h"
#include "platform/types.h"
#include "platform/user/input.h"
#include "platform/user/user.h"
