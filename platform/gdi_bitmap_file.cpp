// LoadImageA: BMP files into device-independent bitmaps.
//
// The file is read whole (up to a size cap), its headers are checked here
// (sizes against the file, sane dimensions, known formats) and only then is it
// decoded by SDL2's BMP reader, which covers 1/4/8/16/24/32 bits, RLE4/RLE8,
// bit fields and top-down rows. The result is held as 32-bit colours.
// A missing, truncated or malformed file gives null; nothing is allocated from
// a size the headers claim before it has been checked.
#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/seams.h"

namespace gdi {
namespace {

constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t(64) << 20;  // 256 MiB as 32-bit colours
constexpr long kMaxFileBytes = long(300) << 20;

std::uint32_t U16(const std::vector<BYTE>& d, size_t at) { return std::uint32_t(d[at] | d[at + 1] << 8); }
std::uint32_t U32(const std::vector<BYTE>& d, size_t at) {
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
           std::uint32_t(d[at + 3]) << 24;
}

bool ReadFile(const char* path, std::vector<BYTE>& data) {
    // Only a regular file: a named pipe would block the open itself.
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(size_t(size));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    return ok;
}

// The headers of a BMP file, checked against the file's own size.
bool Plausible(const std::vector<BYTE>& d) {
    const std::int64_t size = std::int64_t(d.size());
    if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M') return false;
    const std::int64_t pixelsAt = U32(d, 10);
    const std::int64_t infoSize = U32(d, 14);
    // Core (12), info (40), info with masks (52, 56), V4 (108), V5 (124).
    if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    if (14 + infoSize > size || pixelsAt < 14 + infoSize || pixelsAt >= size) return false;

    std::int64_t width, height;
    std::uint32_t planes, bits, compression = 0, coloursUsed = 0;
    if (infoSize == 12) {
        width = U16(d, 18);
        height = U16(d, 20);  // unsigned in the core header: never top down
        planes = U16(d, 22);
        bits = U16(d, 24);
    } else {
        width = std::int32_t(U32(d, 18));
        height = std::int32_t(U32(d, 22));
        planes = U16(d, 26);
        bits = U16(d, 28);
        compression = U32(d, 30);
        coloursUsed = U32(d, 46);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return false;
    if (planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    switch (compression) {
        case 0: break;                                            // plain rows
        case 1: if (bits != 8 || topDown) return false; break;    // RLE8
        case 2: if (bits != 4 || topDown) return false; break;    // RLE4
        case 3: if (bits != 16 && bits != 32) return false; break;  // bit fields
        default: return false;
    }
    // The colour table (and the masks after a plain info header) lies inside the file.
    std::int64_t tableEnd = 14 + infoSize + (infoSize == 40 && compression == 3 ? 12 : 0);
    if (bits <= 8) {
        const std::int64_t colours = coloursUsed ? coloursUsed : (std::int64_t(1) << bits);
        if (colours > (std::int64_t(1) << bits)) return false;
        tableEnd += colours * (infoSize == 12 ? 3 : 4);
    }
    if (tableEnd > size) return false;
    // Plain rows: every row is in the file.
    if (compression == 0 || compression == 3) {
        const std::int64_t stride = (width * bits + 31) / 32 * 4;
        if (stride * height > size - pixelsAt) return false;
    }
    return true;
}

BitmapObject* Decode(const std::vector<BYTE>& data, int wantWidth, int wantHeight) {
    SDL_RWops* stream = SDL_RWFromConstMem(data.data(), int(data.size()));
    if (!stream) return nullptr;
    SDL_Surface* loaded = SDL_LoadBMP_RW(stream, 1);
    if (!loaded) return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return nullptr;
    BitmapObject* bitmap = nullptr;
    // A size asked for stretches the picture (nearest pixel); 0 keeps its own.
    const int width = wantWidth > 0 ? wantWidth : rgb->w;
    const int height = wantHeight > 0 ? wantHeight : rgb->h;
    if (rgb->w > 0 && rgb->h > 0 && std::int64_t(width) * height <= kMaxPixels && SDL_LockSurface(rgb) == 0) {
        bitmap = new BitmapObject;
        bitmap->width = width;
        bitmap->height = height;
        bitmap->pixels.resize(size_t(bitmap->width) * size_t(bitmap->height));
        for (int y = 0; y < bitmap->height; ++y) {
            const int sy = int(std::int64_t(y) * rgb->h / bitmap->height);
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(rgb->pixels) +
                                                                     std::ptrdiff_t(sy) * rgb->pitch);
            for (int x = 0; x < bitmap->width; ++x) {
                const std::uint32_t p = row[std::int64_t(x) * rgb->w / bitmap->width];  // 0x00RRGGBB
                bitmap->pixels[size_t(y) * size_t(bitmap->width) + size_t(x)] =
                    RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
            }
        }
        SDL_UnlockSurface(rgb);
    }
    SDL_FreeSurface(rgb);
    return bitmap;
}

}  // namespace
}  // namespace gdi

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags) {
    seam::Record("LoadImageA", nullptr, "\"%s\", %u, %d, %d, 0x%x", name ? name : "(null)", type, width, height,
                 flags);
    HRESULT ignored;
    if (seam::Refused("LoadImageA", nullptr, &ignored)) return nullptr;
    // Only bitmap files: the program has no resources to load from.
    if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) return nullptr;
    if (width < 0 || height < 0 || width > gdi::kMaxSide || height > gdi::kMaxSide) return nullptr;
    std::vector<BYTE> data;
    if (!gdi::ReadFile(name, data) || !gdi::Plausible(data)) return nullptr;
    BitmapObject* bitmap = gdi::Decode(data, width, height);
    if (!bitmap) return nullptr;
    return static_cast<void*>(gdi::Register(bitmap));
}
