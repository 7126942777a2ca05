// Screenshots as the end-to-end checks and the window benchmarks read them:
// binary PPM (P6, 8 bits a channel), as ImageMagick's `import ... ppm:FILE`
// writes them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace ppm {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3
    const unsigned char* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// False when the file cannot be read or is no P6 image of 1 to 16384 pixels a
// side.
inline bool Read(const char* path, Image* image) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char magic[3] = {};
    int maxValue = 0;
    bool ok = std::fscanf(f, "%2s %d %d %d", magic, &image->width, &image->height, &maxValue) == 4 &&
              std::string(magic) == "P6" && maxValue == 255 && image->width > 0 && image->height > 0 &&
              image->width <= 16384 && image->height <= 16384 && std::fgetc(f) != EOF;
    if (ok) {
        image->rgb.resize(std::size_t(image->width) * image->height * 3);
        ok = std::fread(image->rgb.data(), 1, image->rgb.size(), f) == image->rgb.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace ppm
