// Shared pieces of the fuzz targets: a display on the null host, a scratch file
// that always exists, guarded pixel buffers and an abort that names the broken
// promise. A target never reaches the program's exits (ErrorExit, Quit): the
// fuzzer would count that as a crash.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/screen.h"
#include "platform/host/null/null_host.h"

namespace fuzz {

// Stops the run with a message; the fuzzer keeps the input that did it.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
#define FUZZ_CHECK(condition)                         \
    do {                                              \
        if (!(condition)) ::fuzz::Broken(#condition); \
    } while (0)

// Opens a display of width x height (full screen or windowed) on a fresh null
// host, closing whatever was open.
inline void OpenDisplay(int width, int height, int fullScreen, int count) {
    screen.Destroy();
    if (!host::Null()) host::Use(std::make_unique<host::NullHost>());
    if (screen.Create(nullptr, width, height, fullScreen, 8, count) != 1) Broken("the display did not open");
}

// A file in memory-backed storage, rewritten for every input and removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path_ = std::string(dir) + "/qz-fuzz-" + name + "-" + std::to_string(getpid());
    }
    ~ScratchFile() { unlink(path_.c_str()); }
    const char* Write(const std::uint8_t* data, size_t size) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) Broken("cannot write the scratch file");
        if (size && std::fwrite(data, 1, size, f) != size) Broken("cannot write the scratch file");
        std::fclose(f);
        return path_.c_str();
    }

private:
    std::string path_;
};

// An 8-bit pixel buffer with a guard band on every side; drawing must never
// reach the band.
class Guarded {
public:
    static constexpr int kGuard = 16;
    static constexpr BYTE kBand = 0xA5;
    Guarded(int width, int height)
        : width_(width),
          height_(height),
          pitch_(width + 2 * kGuard),
          memory_(size_t(pitch_) * size_t(height + 2 * kGuard), kBand) {
        for (int y = 0; y < height; ++y) std::memset(Bits() + ptrdiff_t(y) * pitch_, 0, size_t(width));
    }
    BYTE* Bits() { return memory_.data() + ptrdiff_t(kGuard) * pitch_ + kGuard; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    bool BandIntact() const {
        for (int y = 0; y < height_ + 2 * kGuard; ++y)
            for (int x = 0; x < pitch_; ++x) {
                const bool inside = y >= kGuard && y < kGuard + height_ && x >= kGuard && x < kGuard + width_;
                if (!inside && memory_[size_t(y) * size_t(pitch_) + size_t(x)] != kBand) return false;
            }
        return true;
    }

private:
    int width_, height_, pitch_;
    std::vector<BYTE> memory_;
};

// A 32-bit value that is usually small (near the surfaces) and sometimes any.
inline std::int32_t Coordinate(FuzzedDataProvider& in, int near = 1024) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return in.ConsumeIntegral<std::int32_t>();
        case 1: {
            static const std::int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -65536,        -1,       0,
                                                 1,         65535,         INT32_MAX - 1, INT32_MAX};
            return edges[in.ConsumeIntegralInRange<size_t>(0, sizeof edges / sizeof edges[0] - 1)];
        }
        default: return in.ConsumeIntegralInRange(-near, near);
    }
}

}  // namespace fuzz
