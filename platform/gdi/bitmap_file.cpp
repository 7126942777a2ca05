// LoadImageA: BMP files into device-independent bitmaps.
//
// The file is read whole (up to a size cap) and decoded by the stand-in's own
// BMP reader (platform/gdi/bmp_decode.cpp) into a bitmap at the picture's own
// depth: indexed pictures keep their indexes and colour table, true-colour ones
// become 32-bit colours. A missing, truncated or malformed file gives null,
// and the reason is kept for ReportFileFailure.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bmp_decode.h"
#include "platform/gdi/internal.h"
#include "platform/kernel/codepage.h"
#include "platform/seams.h"

namespace gdi {
namespace {

constexpr long kMaxFileBytes = long(300) << 20;

// The last failure of LoadImageA: the path and why, in English.
struct Failure {
    std::string path, why;
};
Failure lastFailure;

// Sets *why and gives false.
bool Fail(std::string* why, std::string text) {
    *why = std::move(text);
    return false;
}

// An error of the C library as a reason.
std::string Reason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such file";
        case EACCES: return "permission denied";
        default: return std::strerror(error);
    }
}

// Why the file system will not give a regular file's bytes for `path`: a stat
// that fails, something else than a regular file (a named pipe would block
// the open itself), an open that fails. Empty when nothing stands in the way.
std::string WhyNotOpen(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return Reason(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return Reason(errno);
    std::fclose(file);
    return {};
}

bool ReadFile(const char* path, std::vector<BYTE>& data, std::string* why) {
    // Only a regular file: a named pipe would block the open itself.
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        return Fail(why, S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file");
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return Fail(why, Reason(errno));
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    if (!ok || size < 0)
        *why = "cannot find its size";
    else if (size == 0)
        *why = "empty";
    else if (size > kMaxFileBytes)
        *why = "too large: " + bmp::Grouped(size) + " bytes, more than " + bmp::Grouped(kMaxFileBytes);
    ok = ok && size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(size_t(size));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
        if (!ok) *why = "read error";
    }
    std::fclose(file);
    return ok;
}

// Nearest-pixel resampling of `from` (w x h) to width x height.
template <class T>
std::vector<T> Stretch(const std::vector<T>& from, int w, int h, int width, int height) {
    std::vector<T> to(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const T* row = from.data() + size_t(std::int64_t(y) * h / height) * size_t(w);
        T* out = to.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) out[x] = row[std::int64_t(x) * w / width];
    }
    return to;
}

BitmapObject* Decode(const std::vector<BYTE>& data, int wantWidth, int wantHeight, std::string* why) {
    bmp::Picture picture;
    if (!bmp::Decode(data.data(), data.size(), picture, why)) return nullptr;
    // A size asked for stretches the picture (nearest pixel); 0 keeps its own.
    const int width = wantWidth > 0 ? wantWidth : picture.width;
    const int height = wantHeight > 0 ? wantHeight : picture.height;
    if (std::int64_t(width) * height > bmp::kMaxPixels) {
        *why = "too large: stretched to " + bmp::Grouped(width) + " x " + bmp::Grouped(height) + " pixels";
        return nullptr;
    }
    auto* bitmap = new BitmapObject;
    bitmap->width = width;
    bitmap->height = height;
    const bool same = width == picture.width && height == picture.height;
    if (picture.indexed) {
        bitmap->indexes =
            same ? std::move(picture.indexes) : Stretch(picture.indexes, picture.width, picture.height, width, height);
        bitmap->colourTable = std::move(picture.table);
    } else {
        bitmap->pixels =
            same ? std::move(picture.colours) : Stretch(picture.colours, picture.width, picture.height, width, height);
    }
    return bitmap;
}

}  // namespace
}  // namespace gdi

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags) {
    seam::Record("LoadImageA", nullptr, "\"%s\", %u, %d, %d, 0x%x", name ? name : "(null)", type, width, height, flags);
    gdi::lastFailure = {};
    HRESULT ignored;
    if (seam::Refused("LoadImageA", nullptr, &ignored)) return nullptr;
    // Only bitmap files: the program has no resources to load from.
    if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) return nullptr;
    if (width < 0 || height < 0 || width > bmp::kMaxSide || height > bmp::kMaxSide) return nullptr;
    std::vector<BYTE> data;
    std::string why;
    BitmapObject* bitmap = gdi::ReadFile(name, data, &why) ? gdi::Decode(data, width, height, &why) : nullptr;
    if (!bitmap) {
        gdi::lastFailure = {name, why};
        return nullptr;
    }
    return static_cast<void*>(gdi::Register(bitmap));
}

void ReportFileFailure(LPCSTR path) {
    if (!path || !*path) {
        std::fprintf(stderr, "qz: no file name given\n");
        return;
    }
    std::string why = gdi::WhyNotOpen(path);
    if (why.empty() && gdi::lastFailure.path == path) why = gdi::lastFailure.why;
    if (why.empty()) why = "cannot be loaded";
    std::fprintf(stderr, "qz: %s: %s\n", codepage::ToUtf8(path).c_str(), why.c_str());
}
