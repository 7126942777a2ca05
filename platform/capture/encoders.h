// The capture's file formats, one set per platform, chosen by the build:
// encode_png_gif.cpp (libpng and giflib) where they are built, encode_none.cpp
// elsewhere (every file then fails with a line on standard error). Inside the
// capture; not part of the platform's interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/capture/capture.h"

namespace host {

// Writes `frame` as an 8-bit indexed PNG to `file` (which it closes). On
// failure `path` is removed and one line says why.
bool PngToPath(std::FILE* file, const char* path, const Frame& frame);

// A GIF being written: one image per picture shown, timed as capture.h says.
class GifRecording {
public:
    virtual ~GifRecording() = default;  // abandons (removes) an unfinished file
    virtual void Add(const Frame& frame, std::int64_t nowNs) = 0;
    // Writes what is pending and closes the file. False (the file removed, one
    // line said) when nothing was shown or it could not be written.
    virtual bool Finish(std::int64_t nowNs, int* frames, std::int64_t* centiseconds) = 0;
    virtual const std::string& path() const = 0;
};

// A recording into `path`, open as descriptor `fd` (taken over), started at
// `startNs`; null, with a line on standard error, when it cannot be made.
std::unique_ptr<GifRecording> StartGif(const std::string& path, int fd, std::int64_t startNs);

// Shared by the capture and its encoders.
void RemovePartial(const char* path);              // a regular file only
void Complain(const char* path, const char* why);  // "qz: cannot write <path>: <why>"

}  // namespace host
