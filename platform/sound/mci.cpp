// MCI command strings.
#include "platform/sound/device.h"
#include "platform/sound/mmsystem.h"

namespace sound {
void PumpMci() {}
void ResetMci() {}
}  // namespace sound

MCIERROR mciSendStringA(LPCSTR, LPSTR, UINT, HWND) { return MCIERR_UNSUPPORTED_FUNCTION; }
BOOL mciGetErrorStringA(MCIERROR, LPSTR, UINT) { return FALSE; }
