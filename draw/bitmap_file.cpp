// A block of a bitmap file copied onto a surface. The file is read again on
// every call; GDI maps its colours onto the surface's palette indexes.
#include <cstdio>
#include <cstring>

#include "app/window.h"
#include "display/screen.h"

namespace {

// " ファイルが見つかりません" (the file is not found), code page 932.
constexpr char kNotFound[] =
    " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
constexpr char kCut[] = "...";

bool LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// "<path> ファイルが見つかりません" in fpsText. A path too long for the buffer
// keeps its end (the file name) behind "...", cut on a character boundary, so
// the message stays whole and never runs past the buffer.
void FormatNotFound(const char* path) {
    constexpr std::size_t room = sizeof fpsText - 1 - (sizeof kNotFound - 1);  // 230 bytes of path
    if (!path) path = "";
    const std::size_t length = std::strlen(path);
    if (length <= room) {
        std::snprintf(fpsText, sizeof fpsText, "%s%s", path, kNotFound);
        return;
    }
    const std::size_t cut = length - (room - (sizeof kCut - 1));
    std::size_t start = 0;
    while (start < cut) start += LeadByte(static_cast<unsigned char>(path[start])) && path[start + 1] ? 2 : 1;
    std::snprintf(fpsText, sizeof fpsText, "%s%s%s", kCut, path + start, kNotFound);
}

}  // namespace

void Screen::LoadBitmapFile(const char* path, std::int32_t w, std::int32_t h, std::int32_t dstX, std::int32_t dstY,
                            std::int32_t srcX, std::int32_t srcY, SurfaceId id) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (!bitmap) {
        FormatNotFound(path);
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
