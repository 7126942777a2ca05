// Palette files: the 256-entry colour table of an 8-bit BMP file, read from byte
// 54 whatever the headers say.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

namespace {
// " ファイルが見つかりません" (the file is not found), code page 932.
constexpr char kNotFound[] =
    " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
constexpr long kTableOffset = 54;
constexpr char kCut[] = "...";

// "<path> ファイルが見つかりません" in fpsText. A path too long for the buffer
// keeps its end (the file name) behind "...", so the message stays whole.
void FormatNotFound(const char* path) {
    constexpr std::size_t room = sizeof fpsText - 1 - (sizeof kNotFound - 1);  // 230 bytes of path
    if (!path) path = "";
    const std::size_t length = std::strlen(path);
    if (length <= room)
        std::snprintf(fpsText, sizeof fpsText, "%s%s", path, kNotFound);
    else
        std::snprintf(fpsText, sizeof fpsText, "%s%s%s", kCut, path + (length - (room - (sizeof kCut - 1))),
                      kNotFound);
}

// Only a regular file opens: a directory or a device is no palette file (and
// would read as all white), and a named pipe would block the open itself.
std::FILE* OpenFile(const char* path) {
    struct stat info;
    if (!path || (stat(path, &info) == 0 && !S_ISREG(info.st_mode))) return nullptr;
    return std::fopen(path, "rb");
}
}  // namespace

void Screen::LoadPalette(const char* path) {
    std::FILE* file = OpenFile(path);
    if (!file) {
        FormatNotFound(path);
        ErrorExit(fpsText);
    }
    std::fseek(file, kTableOffset, SEEK_SET);
    // Four single-byte reads per entry: blue, green, red, one discarded. A read
    // past the end gives EOF, taken as its low byte, 255.
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& entry = masterPalette[i];
        entry.peBlue = BYTE(std::fgetc(file));
        entry.peGreen = BYTE(std::fgetc(file));
        entry.peRed = BYTE(std::fgetc(file));
        entry.peFlags = PC_RESERVED;
        std::fgetc(file);
        workPalette[i] = entry;
    }
    std::fclose(file);
    SendPalette(masterPalette);

    // Index 0 becomes the transparent colour of colour-keyed copies; in full
    // screen the primary surface keeps no key.
    DDCOLORKEY key{0, 0};
    for (SurfaceId id = fullScreen; id < surfaceCount; ++id)
        if (IDirectDrawSurface* surface = SurfaceAt(id)) surface->SetColorKey(DDCKEY_SRCBLT, &key);
}
