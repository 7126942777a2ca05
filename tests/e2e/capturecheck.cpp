// Checks the demo's capture files for tests/e2e/capture_test.sh.
//   qz_capturecheck png FILE   an indexed 320 x 240 PNG of the grey ramp whose
//                              even rows are one frame of the demo's noise
//                              (outside the FPS box) and odd rows black
//   qz_capturecheck gif FILE   a looping 320 x 240 GIF, every picture such a
//                              frame (the last may be the display cleared by
//                              the program's end); prints frames, seconds and
//                              frames per second
// Exit status 0 when the file passes, 1 otherwise (with the reason).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "examples/noise_demo/noise_demo.h"
#include "support/image_files.h"

namespace {

using image_files::Picture;

constexpr int kWidth = 320, kHeight = 240;
// The FPS line's box lies in the top-left corner; rows above kBoxBottom are
// checked only right of kBoxRight.
constexpr int kBoxBottom = 24, kBoxRight = 100;

const std::vector<BYTE>& Noise() {
    static const std::vector<BYTE> noise = [] {
        std::vector<BYTE> buffer(kNoiseBytes);
        ResetNoiseDemo();
        FillNoise(buffer.data());
        return buffer;
    }();
    return noise;
}

bool Fail(const std::string& why) {
    std::printf("FAIL: %s\n", why.c_str());
    return false;
}

// The picture's colours, size and rows; `offset` gets the frame's start in
// the noise buffer.
bool IsNoiseFrame(const Picture& p, int* offset, std::string* why) {
    if (p.width != kWidth || p.height != kHeight) {
        *why = "size " + std::to_string(p.width) + " x " + std::to_string(p.height);
        return false;
    }
    for (int i = 0; i < 256; ++i)
        if (p.palette[3 * i] != i || p.palette[3 * i + 1] != i || p.palette[3 * i + 2] != i) {
            *why = "palette entry " + std::to_string(i) + " is not grey " + std::to_string(i);
            return false;
        }
    for (int y = 1; y < kHeight; y += 2)
        for (int x = y < kBoxBottom ? kBoxRight : 0; x < kWidth; ++x)
            if (p.pixels[size_t(y) * kWidth + x] != 0) {
                *why = "odd row " + std::to_string(y) + " is not black";
                return false;
            }
    const std::vector<BYTE>& noise = Noise();
    const BYTE* last = &p.pixels[size_t(kHeight - 2) * kWidth];
    for (int o = 0; o < kNoiseOffsetModulus; ++o) {
        if (std::memcmp(last, &noise[size_t(o) + size_t(kNoiseRuns - 1) * kNoiseRunLength], kNoiseRunLength) != 0)
            continue;
        bool all = true;
        for (int r = 0; r < kNoiseRuns && all; ++r) {
            const int from = 2 * r < kBoxBottom ? kBoxRight : 0;
            all = std::memcmp(&p.pixels[size_t(2 * r) * kWidth + from],
                              &noise[size_t(o) + size_t(r) * kNoiseRunLength + from], size_t(kWidth - from)) == 0;
        }
        if (all) {
            *offset = o;
            return true;
        }
    }
    *why = "the even rows are no frame of the noise";
    return false;
}

bool CheckPng(const char* path) {
    Picture p;
    std::string why;
    if (!image_files::ReadPng(path, &p, &why)) return Fail(why);
    int offset = 0;
    if (!IsNoiseFrame(p, &offset, &why)) return Fail(why);
    std::printf("an indexed 320 x 240 picture of the grey ramp: one frame of the noise (start %d), odd rows black\n",
                offset);
    return true;
}

bool CheckGif(const char* path) {
    image_files::Animation a;
    std::string why;
    if (!image_files::ReadGif(path, &a, &why)) return Fail(why);
    if (!a.loops) return Fail("it does not loop");
    if (a.pictures.empty()) return Fail("no pictures");
    int total = 0;
    for (size_t i = 0; i < a.pictures.size(); ++i) {
        // Browsers show a delay under 2 centiseconds as 10.
        if (a.pictures[i].delay < 2)
            return Fail("picture " + std::to_string(i) + ": a delay of " + std::to_string(a.pictures[i].delay));
        int offset = 0;
        const std::vector<BYTE>& px = a.pictures[i].pixels;
        if (i + 1 == a.pictures.size() && i > 0 && std::all_of(px.begin(), px.end(), [](BYTE b) { return b == 0; })) {
            // A recording ended by the program's end: the display cleared last.
            std::printf("the last picture: the display cleared at the end\n");
            total += a.pictures[i].delay;
            continue;
        }
        if (!IsNoiseFrame(a.pictures[i], &offset, &why)) return Fail("picture " + std::to_string(i) + ": " + why);
        total += a.pictures[i].delay;
    }
    if (total <= 0) return Fail("no time");
    std::printf("%zu frames in %.2f s: %.1f frames per second, every one a frame of the noise\n", a.pictures.size(),
                total / 100.0, a.pictures.size() * 100.0 / total);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qz_capturecheck png|gif FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "png") return CheckPng(argv[2]) ? 0 : 1;
    if (mode == "gif") return CheckGif(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: qz_capturecheck png|gif FILE\n");
    return 2;
}
