// A block of a bitmap file copied onto a surface. The file is read again on
// every call; GDI maps its colours onto the surface's palette indexes.
#include "app/window.h"
#include "display/screen.h"

void Screen::LoadBitmapFile(const char* path, std::int32_t w, std::int32_t h, std::int32_t dstX, std::int32_t dstY,
                            std::int32_t srcX, std::int32_t srcY, SurfaceId id) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (!bitmap) {
        FormatFileNotFound(path);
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
