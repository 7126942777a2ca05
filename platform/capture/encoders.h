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

// A GIF being written, image by image, as the capture's recording clock
// decides them (capture.h).
class GifWriter {
public:
    virtual ~GifWriter() = default;  // abandons (removes) an unfinished file
    // Adds an image shown for `delay` centiseconds. The first image gives the
    // file its size and its global colour table; every later one has that size.
    // False once the file has failed (removed, one line said).
    virtual bool Write(const Frame& image, std::int64_t delay) = 0;
    // Closes the file. False (the file removed, one line said) when it could
    // not be written.
    virtual bool Finish() = 0;
    virtual const std::string& path() const = 0;
};

// A GIF into `path`, open as descriptor `fd` (taken over); null, with a line
// on standard error, when it cannot be made.
std::unique_ptr<GifWriter> StartGif(const std::string& path, int fd);

// Shared by the capture and its encoders.
void RemovePartial(const char* path);              // a regular file only
void Complain(const char* path, const char* why);  // "qz: cannot write <path>: <why>"

}  // namespace host
