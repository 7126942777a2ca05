// Reading back the capture's files with libpng and giflib: the indexes and
// colour tables exactly as stored.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/types.h"

namespace image_files {

using Rgb = std::array<BYTE, 768>;  // red, green, blue of 256 entries

struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;  // width x height indexes
    Rgb palette{};
    int delay = 0;  // centiseconds (GIF images)
};

// An 8-bit indexed PNG with a 256-entry palette; false (and why) otherwise.
bool ReadPng(const std::string& path, Picture* out, std::string* why);

// An animated GIF as the pictures a viewer shows, each image drawn over the
// one before (every image must leave the canvas in place) with the colour
// table it is shown with; a partial image must share the table of the image
// before. `loops`: true when the file asks to loop for ever. False (and why)
// when the file cannot be read so.
struct Animation {
    int width = 0, height = 0;
    Rgb global{};
    bool loops = false;
    int partialImages = 0, localTables = 0;
    std::vector<Picture> pictures;
};
bool ReadGif(const std::string& path, Animation* out, std::string* why);

Rgb ToRgb(const PALETTEENTRY* palette);

}  // namespace image_files
