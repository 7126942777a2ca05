// Palette files: the 256-entry colour table of an 8-bit BMP file, read from byte
// 54 whatever the headers say.
#include <sys/stat.h>

#include <cstdio>

#include "app/window.h"
#include "display/screen.h"
#include "palette/palette.h"

namespace {
constexpr long kTableOffset = 54;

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
        FormatFileNotFound(path);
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
