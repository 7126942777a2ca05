// qz_fps_read SHOT.ppm: reads the frames-per-second number that the noise demo
// prints in its picture's top-left corner, from a screenshot (binary PPM) of the
// demo in full screen. Each line "FPS n" for n = 0..999 is drawn with the
// framework itself on the null host, and the one whose text box matches the
// screenshot exactly is the answer (the longest, as "FPS 6" is the start of
// "FPS 60"). Prints n; exits 1 when nothing matches, 2 on bad input.
#include <cstdio>
#include <string>
#include <vector>

#include "display/screen.h"
#include "palette/palette.h"
#include "tests/e2e/ppm.h"

namespace {

constexpr int kPictureW = 320, kPictureH = 240;

using ppm::Image;

// The picture's grey levels: the screen shows it at the largest whole scale,
// centred; each picture pixel is read at the middle of its block.
std::vector<BYTE> Picture(const Image& shot) {
    int scale = std::min(shot.width / kPictureW, shot.height / kPictureH);
    const int left = (shot.width - kPictureW * scale) / 2, top = (shot.height - kPictureH * scale) / 2;
    std::vector<BYTE> grey(std::size_t(kPictureW) * kPictureH);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const std::size_t at =
                (std::size_t(top + y * scale + scale / 2) * shot.width + left + x * scale + scale / 2) * 3;
            grey[std::size_t(y) * kPictureW + x] = shot.rgb[at];
        }
    return grey;
}

}  // namespace

int main(int argc, char** argv) {
    Image shot;
    if (argc != 2 || !ppm::Read(argv[1], &shot) || shot.width < kPictureW || shot.height < kPictureH) {
        std::fprintf(stderr, "usage: qz_fps_read SHOT.ppm (a binary PPM of at least 320 x 240)\n");
        return 2;
    }
    const std::vector<BYTE> picture = Picture(shot);
    if (screen.Create(nullptr, kPictureW, kPictureH, 1, 8, 3) == 0) return 2;
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), PC_RESERVED};
    pal.Reset();
    int found = -1;
    for (int n = 0; n < 1000; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "FPS %d", n);
        screen.Clear(2);
        screen.PutText(2, 0, 0, text);
        HDC dc = nullptr;
        SIZE box{0, 0};
        if (surfaces[2]->GetDC(&dc) == DD_OK) {
            GetTextExtentPoint32A(dc, text, int(std::string(text).size()), &box);
            surfaces[2]->ReleaseDC(dc);
        }
        bool same = box.cx > 0 && box.cy > 0;
        for (int y = 0; same && y < box.cy && y < kPictureH; ++y)
            for (int x = 0; same && x < box.cx && x < kPictureW; ++x)
                same = surfaces[2]->bits()[y * surfaces[2]->pitch() + x] == picture[std::size_t(y) * kPictureW + x];
        if (same) found = n;  // later candidates are as long or longer
    }
    screen.Destroy();
    if (found < 0) {
        std::fprintf(stderr, "qz_fps_read: no FPS line found\n");
        return 1;
    }
    std::printf("%d\n", found);
    return 0;
}
