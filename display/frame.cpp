// Surface access, unclipped copies, plain text and presentation.
#include <cstring>

#include "display/screen.h"

void Screen::Lock(SurfaceId id) {
    if (id < 0 || id >= kMaxSurfaces) return;
    std::memset(&lockDesc[id], 0, sizeof lockDesc[id]);
    lockDesc[id].dwSize = kSurfaceDescSize;
    if (IDirectDrawSurface* s = surfaces[id]) s->Lock(nullptr, &lockDesc[id], DDLOCK_WAIT, nullptr);
    // A refused lock leaves the descriptor empty: null address, pitch 0.
    lockedBits[id] = static_cast<BYTE*>(lockDesc[id].lpSurface);
    lockedPitch[id] = lockDesc[id].lPitch;
}

void Screen::Unlock(SurfaceId id) {
    if (IDirectDrawSurface* s = SurfaceAt(id)) s->Unlock(lockDesc[id].lpSurface);
}

void Screen::Clear(SurfaceId id) {
    if (IDirectDrawSurface* s = SurfaceAt(id))
        s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &clearFx);
}

void Screen::BltFast(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                     std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, DWORD flags) {
    IDirectDrawSurface* dst = SurfaceAt(dstSurface);
    IDirectDrawSurface* src = SurfaceAt(srcSurface);
    if (!dst || !src) return;
    // Sums are formed in 64 bits and stored back into the RECT's 32-bit fields,
    // wrapping as plain 32-bit arithmetic would, without signed overflow.
    RECT rect{srcX, srcY, LONG(std::int64_t(srcX) + w), LONG(std::int64_t(srcY) + h)};
    dst->BltFast(DWORD(dstX), DWORD(dstY), src, &rect, flags);
}

void Screen::Blt(std::int32_t dstX, std::int32_t dstY, RECT* srcRect, SurfaceId dstSurface, SurfaceId srcSurface,
                 DWORD flags) {
    IDirectDrawSurface* dst = SurfaceAt(dstSurface);
    IDirectDrawSurface* src = SurfaceAt(srcSurface);
    if (!dst || !src) return;
    dst->BltFast(DWORD(dstX), DWORD(dstY), src, srcRect, flags);
}

void Screen::PutText(SurfaceId id, std::int32_t x, std::int32_t y, const char* text) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s || !text) return;
    HDC dc = nullptr;
    if (s->GetDC(&dc) != DD_OK) return;  // a lost surface draws nothing
    TextOutA(dc, x, y, text, int(std::strlen(text)));
    s->ReleaseDC(dc);
}

void Screen::Present() {
    IDirectDrawSurface* primary = surfaces[0];
    if (!primary) return;
    if (fullScreen == 0) {
        IDirectDrawSurface* back = surfaces[1];
        if (!back) return;
        RECT src{0, 0, width, height};
        RECT dst{windowOffsetX, windowOffsetY, windowOffsetX + width, windowOffsetY + height};
        primary->Blt(&dst, back, &src, DDBLT_WAIT, nullptr);
        return;
    }
    // A flip exchanges the memory behind ids 0 and 1; the recorded addresses follow
    // it. A refused flip exchanged nothing, so the addresses stay as they are.
    if (primary->Flip(nullptr, DDFLIP_WAIT) == DD_OK) {
        BYTE* front = lockedBits[0];
        lockedBits[0] = lockedBits[1];
        lockedBits[1] = front;
    }
}

void Screen::RestoreLost() {
    const int count = surfaceCount < kMaxSurfaces ? surfaceCount : kMaxSurfaces;
    for (int id = 2; id < count; ++id) {
        IDirectDrawSurface* s = surfaces[id];
        if (s && s->IsLost() != DD_OK) s->Restore();
    }
    if (IDirectDrawSurface* s = surfaces[0]; s && s->IsLost() != DD_OK) s->Restore();
    Clear(0);
    Present();
}

void Screen::WaitVerticalBlank() {
    if (ddraw) ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}
