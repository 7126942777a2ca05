// Capture in the browser build: the shown picture is kept as on the desktop
// (tests and programs read it back), but nothing is encoded: libpng and giflib
// are not part of the browser build, and the page has no files of its own to
// write. Saving and recording fail with one line on standard error (the
// browser's console).
#include <cstdio>
#include <cstring>

#include "platform/capture/capture.h"

namespace host {

class GifRecording {};

namespace {
void Unavailable(const char* what) {
    std::fprintf(stderr, "qz: %s: not available in the browser build\n", what);
    std::fflush(stderr);
}
}  // namespace

bool WritePng(const char* path, const Frame&) {
    Unavailable(path && *path ? path : "a picture");
    return false;
}

int CreateNamedFile(const char*, std::time_t, std::string*) {
    Unavailable("a capture file");
    return -1;
}

Capture::Capture(std::function<std::int64_t()> clock) : clock_(std::move(clock)) {}
Capture::~Capture() = default;

Frame Capture::Last() const { return {pixels_.data(), width_, width_, height_, palette_}; }

void Capture::Shown(const Frame& frame) {
    if (!frame.pixels || !frame.palette || frame.width <= 0 || frame.height <= 0) return;
    pixels_.resize(size_t(frame.width) * size_t(frame.height));
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(pixels_.data() + size_t(y) * size_t(frame.width), frame.pixels + std::ptrdiff_t(y) * frame.pitch,
                    size_t(frame.width));
    width_ = frame.width;
    height_ = frame.height;
    std::memcpy(palette_, frame.palette, sizeof palette_);
}

bool Capture::SavePicture(const char* path) { return WritePng(path, Last()); }

bool Capture::StartRecording(const char* path) {
    Unavailable(path && *path ? path : "a recording");
    return false;
}

bool Capture::StopRecording() { return false; }
bool Capture::Recording() const { return false; }
void Capture::Key(bool) { Unavailable(width_ ? "the capture keys" : "a picture"); }
void Capture::FinishAll() {}

}  // namespace host
