// Reads the frames-per-second number from a screenshot of the noise demo
// (binary PPM, as ImageMagick writes it): the demo prints "FPS n" in the
// top-left corner of its 320 x 240 picture, black on white in the default font
// of a fresh DC. Each candidate line "FPS 0" ... "FPS 99999" is drawn the same
// way, through the stand-in's own GDI with the demo's grey palette, and
// compared pixel for pixel with the corner of the picture; the longest line
// that matches exactly is the one shown.
//
//   fpsread SHOT.ppm    prints the number; exits 0, or 1 when no line matches
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_surface.h"

namespace {

constexpr int kPictureW = 320, kPictureH = 240;

// The picture at 1:1 as grey values, found at the largest whole scale that
// fits, centred (the demo's full-screen placement).
bool ReadPicture(const char* path, std::vector<int>* grey) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char magic[3] = {};
    int width = 0, height = 0, maxValue = 0;
    bool ok = std::fscanf(f, "%2s %d %d %d", magic, &width, &height, &maxValue) == 4 && std::string(magic) == "P6" &&
              maxValue == 255 && width >= kPictureW && height >= kPictureH && width <= 16384 && height <= 16384 &&
              std::fgetc(f) != EOF;
    std::vector<unsigned char> rgb;
    if (ok) {
        rgb.resize(size_t(width) * height * 3);
        ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    std::fclose(f);
    if (!ok) return false;
    const int scale = std::min(width / kPictureW, height / kPictureH);
    const int left = (width - kPictureW * scale) / 2, top = (height - kPictureH * scale) / 2;
    grey->assign(size_t(kPictureW) * kPictureH, 0);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const unsigned char* c = &rgb[(size_t(top + y * scale) * width + size_t(left + x * scale)) * 3];
            (*grey)[size_t(y) * kPictureW + x] = c[0] == c[1] && c[1] == c[2] ? c[0] : -1;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fpsread SHOT.ppm\n");
        return 2;
    }
    std::vector<int> shot;
    if (!ReadPicture(argv[1], &shot)) {
        std::fprintf(stderr, "fpsread: cannot read %s as a screenshot of the picture\n", argv[1]);
        return 2;
    }
    PALETTEENTRY grey[256];
    for (int i = 0; i < 256; ++i) grey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    std::vector<BYTE> canvas(size_t(kPictureW) * kPictureH);
    HDC dc = gdi::CreateSurfaceDC(canvas.data(), kPictureW, kPictureW, kPictureH, grey);
    int found = -1;
    for (int n = 0; n < 100000; ++n) {
        const std::string line = "FPS " + std::to_string(n);
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &extent);
        if (extent.cx <= 0 || extent.cx > kPictureW || extent.cy <= 0 || extent.cy > kPictureH) continue;
        TextOutA(dc, 0, 0, line.c_str(), int(line.size()));  // opaque: paints its whole cell
        bool same = true;
        for (int y = 0; y < extent.cy && same; ++y)
            for (int x = 0; x < extent.cx && same; ++x)
                same = shot[size_t(y) * kPictureW + x] == canvas[size_t(y) * kPictureW + x];
        // A shorter line is a prefix of a longer one ("FPS 6" of "FPS 60"): keep the longest.
        if (same && (found < 0 || std::to_string(n).size() >= std::to_string(found).size())) found = n;
    }
    gdi::DeleteSurfaceDC(dc);
    if (found < 0) {
        std::printf("FPS ?\n");
        return 1;
    }
    std::printf("%d\n", found);
    return 0;
}
