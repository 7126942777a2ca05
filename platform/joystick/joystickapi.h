// The multimedia joystick calls: what programs of the era polled every frame.
//
//   joyGetNumDevs()          16: the joystick identifiers the system has room
//                            for, plugged in or not (0..15).
//   joyGetDevCapsA(id, caps, size)
//                            what controller `id` is: its name (the host's,
//                            cut to 31 bytes, characters outside ASCII as '?'), USB
//                            vendor and product, axis ranges 0..65535, the
//                            axes and buttons it has and whether it has a
//                            point of view. id 0xFFFFFFFF (-1) fills only
//                            szRegKey, whatever is plugged in.
//   joyGetPosEx(id, info)    the controller now: the fields dwFlags asks for
//                            (JOY_RETURN*; JOY_RETURNALL for all), each axis
//                            0..65535 with the centre at 32767 (Y grows
//                            downwards), dwButtons as a mask (bit n: button
//                            n + 1), dwButtonNumber the number of buttons held,
//                            dwPOV in hundredths of a degree clockwise from
//                            forward, or JOY_POVCENTERED. Fields not asked for
//                            keep what they held. JOY_RETURNRAWDATA,
//                            JOY_RETURNCENTERED, JOY_USEDEADZONE and
//                            JOY_RETURNPOVCTS give the same values.
//   joyGetPos(id, info)      X, Y, Z and buttons 1..4 (JOY_BUTTON1..4).
//
// A controller with the standard pad layout (what XInput sees: xinput.h) shows
// as the platform shows such a pad: X and Y the left stick, Z both triggers on
// one axis (the left trigger towards 65535, the right towards 0), R and U the
// right stick's vertical and horizontal, buttons 1..10 A, B, X, Y, left and
// right shoulder, Back, Start, left and right stick, and the pad's cross as
// the point of view. Any other controller shows as it is: its first six axes
// as X, Y, Z, R, U, V, its first 32 buttons, its first hat as the point of view.
//
// Identifiers are kept while a controller stays plugged in; a controller
// plugged in takes the lowest free one.
//
// Bad input: a null pointer or a size other than the structure's gets
// MMSYSERR_INVALPARAM, an identifier of 16 or more JOYERR_PARMS; an identifier
// with no controller gets JOYERR_UNPLUGGED from the position calls and
// JOYERR_PARMS from joyGetDevCapsA. Nothing is written then.
#pragma once

#include "platform/sound/mmsystem.h"  // MMRESULT, MMSYSERR_*
#include "platform/types.h"

using CHAR = char;
using UINT_PTR = std::uintptr_t;

constexpr MMRESULT JOYERR_BASE = 160;
constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = JOYERR_BASE + 5;
constexpr MMRESULT JOYERR_NOCANDO = JOYERR_BASE + 6;
constexpr MMRESULT JOYERR_UNPLUGGED = JOYERR_BASE + 7;

constexpr UINT JOYSTICKID1 = 0;
constexpr UINT JOYSTICKID2 = 1;

constexpr int MAXPNAMELEN = 32;
constexpr int MAX_JOYSTICKOEMVXDNAME = 260;

// wButtons of JOYINFO.
constexpr UINT JOY_BUTTON1 = 0x0001;
constexpr UINT JOY_BUTTON2 = 0x0002;
constexpr UINT JOY_BUTTON3 = 0x0004;
constexpr UINT JOY_BUTTON4 = 0x0008;

// dwPOV of JOYINFOEX, hundredths of a degree.
constexpr DWORD JOY_POVCENTERED = 0xFFFF;
constexpr DWORD JOY_POVFORWARD = 0;
constexpr DWORD JOY_POVRIGHT = 9000;
constexpr DWORD JOY_POVBACKWARD = 18000;
constexpr DWORD JOY_POVLEFT = 27000;

// dwFlags of JOYINFOEX.
constexpr DWORD JOY_RETURNX = 0x00000001;
constexpr DWORD JOY_RETURNY = 0x00000002;
constexpr DWORD JOY_RETURNZ = 0x00000004;
constexpr DWORD JOY_RETURNR = 0x00000008;
constexpr DWORD JOY_RETURNU = 0x00000010;
constexpr DWORD JOY_RETURNV = 0x00000020;
constexpr DWORD JOY_RETURNPOV = 0x00000040;
constexpr DWORD JOY_RETURNBUTTONS = 0x00000080;
constexpr DWORD JOY_RETURNRAWDATA = 0x00000100;
constexpr DWORD JOY_RETURNPOVCTS = 0x00000200;
constexpr DWORD JOY_RETURNCENTERED = 0x00000400;
constexpr DWORD JOY_USEDEADZONE = 0x00000800;
constexpr DWORD JOY_RETURNALL = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV |
                                JOY_RETURNPOV | JOY_RETURNBUTTONS;

// wCaps of JOYCAPSA.
constexpr UINT JOYCAPS_HASZ = 0x0001;
constexpr UINT JOYCAPS_HASR = 0x0002;
constexpr UINT JOYCAPS_HASU = 0x0004;
constexpr UINT JOYCAPS_HASV = 0x0008;
constexpr UINT JOYCAPS_HASPOV = 0x0010;
constexpr UINT JOYCAPS_POV4DIR = 0x0020;
constexpr UINT JOYCAPS_POVCTS = 0x0040;

struct JOYCAPSA {
    WORD wMid;
    WORD wPid;
    CHAR szPname[MAXPNAMELEN];
    UINT wXmin, wXmax;
    UINT wYmin, wYmax;
    UINT wZmin, wZmax;
    UINT wNumButtons;
    UINT wPeriodMin, wPeriodMax;
    UINT wRmin, wRmax;
    UINT wUmin, wUmax;
    UINT wVmin, wVmax;
    UINT wCaps;
    UINT wMaxAxes;
    UINT wNumAxes;
    UINT wMaxButtons;
    CHAR szRegKey[MAXPNAMELEN];
    CHAR szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
};
using LPJOYCAPSA = JOYCAPSA*;

struct JOYINFO {
    UINT wXpos;
    UINT wYpos;
    UINT wZpos;
    UINT wButtons;
};
using LPJOYINFO = JOYINFO*;

struct JOYINFOEX {
    DWORD dwSize;  // sizeof(JOYINFOEX)
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
using LPJOYINFOEX = JOYINFOEX*;

UINT joyGetNumDevs();
MMRESULT joyGetDevCapsA(UINT_PTR joystickId, JOYCAPSA* caps, UINT size);
MMRESULT joyGetPosEx(UINT joystickId, JOYINFOEX* info);
MMRESULT joyGetPos(UINT joystickId, JOYINFO* info);
