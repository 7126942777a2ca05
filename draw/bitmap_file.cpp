// A block of a bitmap file copied onto a surface. The file is read again on
// every call; GDI maps its colours onto the surface's palette indexes.
#include <cstdio>

#include "app/window.h"
#include "display/screen.h"

void Screen::LoadBitmapFile(const char* path, std::int32_t w, std::int32_t h, std::int32_t dstX, std::int32_t dstY,
                            std::int32_t srcX, std::int32_t srcY, SurfaceId id) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (!bitmap) {
        // A path too long for the buffer is cut short; the message never runs
        // past the 256 bytes of fpsText.
        std::snprintf(fpsText, sizeof fpsText, "%s \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
                      path ? path : "");
        ErrorExit(fpsText);
    }
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    IDirectDrawSurface* surface = SurfaceAt(id);
    HDC dc = nullptr;
    if (surface) surface->GetDC(&dc);  // without a DC the copy draws nothing
    BitBlt(dc, dstX, dstY, w, h, memory, srcX, srcY, SRCCOPY);
    if (dc) surface->ReleaseDC(dc);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}
