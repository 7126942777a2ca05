// Checks screenshots of the noise demo (binary PPM, as ImageMagick writes them).
//
//   shotcheck picture SHOT.ppm        the 320 x 240 picture fills the screen at the
//                                     largest whole scale, centred on black; even
//                                     rows grey noise, odd rows black, the FPS box
//                                     (white with dark text) in the top-left corner
//   shotcheck changed A.ppm B.ppm     the noise differs between two screenshots
//
// Prints what it found; exits 0 when every check holds, 1 otherwise, 2 on bad
// input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPictureW = 320, kPictureH = 240;

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

bool ReadPpm(const char* path, Image* image) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char magic[3] = {};
    int maxValue = 0;
    bool ok = std::fscanf(f, "%2s %d %d %d", magic, &image->width, &image->height, &maxValue) == 4 &&
              std::string(magic) == "P6" && maxValue == 255 && image->width > 0 && image->height > 0 &&
              image->width <= 16384 && image->height <= 16384 && std::fgetc(f) != EOF;
    if (ok) {
        image->rgb.resize(size_t(image->width) * image->height * 3);
        ok = std::fread(image->rgb.data(), 1, image->rgb.size(), f) == image->rgb.size();
    }
    std::fclose(f);
    return ok;
}

int failures = 0;
void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

// Where the picture lies on the screen and at what scale.
struct Placement {
    int scale, left, top;
};

Placement Place(const Image& shot) {
    int scale = std::min(shot.width / kPictureW, shot.height / kPictureH);
    if (scale < 1) scale = 1;
    return {scale, (shot.width - kPictureW * scale) / 2, (shot.height - kPictureH * scale) / 2};
}

// The picture at 1:1, as grey values; -1 where a block is not one plain grey.
std::vector<int> Unscale(const Image& shot, const Placement& p, int* mixedBlocks, int* colouredBlocks) {
    std::vector<int> grey(kPictureW * kPictureH);
    *mixedBlocks = *colouredBlocks = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const unsigned char* first = shot.At(p.left + x * p.scale, p.top + y * p.scale);
            bool same = true;
            for (int dy = 0; dy < p.scale && same; ++dy)
                for (int dx = 0; dx < p.scale && same; ++dx) {
                    const unsigned char* c = shot.At(p.left + x * p.scale + dx, p.top + y * p.scale + dy);
                    same = c[0] == first[0] && c[1] == first[1] && c[2] == first[2];
                }
            if (!same) ++*mixedBlocks;
            if (first[0] != first[1] || first[1] != first[2]) ++*colouredBlocks;
            grey[y * kPictureW + x] = same ? first[0] : -1;
        }
    return grey;
}

int Picture(const Image& shot) {
    const Placement p = Place(shot);
    std::printf("screen %dx%d, picture at (%d, %d), scale %d\n", shot.width, shot.height, p.left, p.top, p.scale);
    Check(shot.width >= kPictureW && shot.height >= kPictureH, "screen holds the picture");
    if (failures) return 1;

    // Outside the picture: black.
    long margin = 0, marginLit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (x >= p.left && x < p.left + kPictureW * p.scale && y >= p.top && y < p.top + kPictureH * p.scale)
                continue;
            ++margin;
            const unsigned char* c = shot.At(x, y);
            if (c[0] | c[1] | c[2]) ++marginLit;
        }
    Check(marginLit == 0, "the margin around the picture is black (" + std::to_string(margin) + " pixels, " +
                              std::to_string(marginLit) + " lit)");

    int mixed = 0, coloured = 0;
    const std::vector<int> grey = Unscale(shot, p, &mixed, &coloured);
    Check(mixed == 0, "every picture pixel is a plain " + std::to_string(p.scale) + "x" + std::to_string(p.scale) +
                          " block (" + std::to_string(mixed) + " mixed)");
    Check(coloured == 0, "every picture pixel is grey (" + std::to_string(coloured) + " coloured)");
    auto at = [&](int x, int y) { return grey[y * kPictureW + x]; };

    // The FPS box: the lit part of the odd rows, which the noise never touches,
    // starting in the top-left corner.
    int boxRight = 0, boxBottom = 0;
    for (int y = 1; y < kPictureH; y += 2)
        for (int x = 0; x < kPictureW; ++x)
            if (at(x, y) != 0) {
                boxRight = std::max(boxRight, x + 1);
                boxBottom = std::max(boxBottom, y + 1);
            }
    std::printf("FPS box %dx%d\n", boxRight, boxBottom);
    Check(boxRight >= 16 && boxRight <= 160 && boxBottom >= 8 && boxBottom <= 48,
          "the odd rows are black but for a box of text in the top-left corner");
    long boxPixels = 0, white = 0, dark = 0;
    for (int y = 0; y < boxBottom; ++y)
        for (int x = 0; x < boxRight; ++x) {
            ++boxPixels;
            if (at(x, y) >= 240) ++white;
            if (at(x, y) >= 0 && at(x, y) <= 64) ++dark;
        }
    Check(boxPixels > 0 && white * 2 >= boxPixels, "the box is mostly white (" + std::to_string(white) + " of " +
                                                       std::to_string(boxPixels) + ")");
    Check(boxPixels > 0 && dark * 50 >= boxPixels, "the box holds dark text (" + std::to_string(dark) + " pixels)");
    Check(at(0, 1) >= 240 || at(0, 0) >= 240, "the box starts at the top-left corner");

    // Even rows outside the box: grey noise over the whole range.
    std::set<int> values;
    long count = 0, sum = 0, zeros = 0;
    for (int y = 0; y < kPictureH; y += 2)
        for (int x = 0; x < kPictureW; ++x) {
            if (x < boxRight && y < boxBottom) continue;
            const int v = at(x, y);
            if (v < 0) continue;
            values.insert(v);
            ++count;
            sum += v;
            if (v == 0) ++zeros;
        }
    const double mean = count ? double(sum) / count : 0;
    std::printf("even rows: %zu grey values, mean %.1f, %ld of %ld black\n", values.size(), mean, zeros, count);
    Check(values.size() >= 250, "the even rows show noise over the whole grey range");
    Check(mean > 110 && mean < 145, "the noise is evenly spread (mean near 127.5)");
    Check(zeros * 50 < count, "the even rows are not black");
    return failures ? 1 : 0;
}

int Changed(const Image& a, const Image& b) {
    Check(a.width == b.width && a.height == b.height, "both screenshots have the same size");
    if (failures) return 1;
    const Placement p = Place(a);
    long compared = 0, changed = 0;
    // Even rows below the FPS box.
    for (int y = 48; y < kPictureH; y += 2)
        for (int x = 0; x < kPictureW; ++x) {
            const unsigned char* ca = a.At(p.left + x * p.scale, p.top + y * p.scale);
            const unsigned char* cb = b.At(p.left + x * p.scale, p.top + y * p.scale);
            ++compared;
            if (ca[0] != cb[0]) ++changed;
        }
    std::printf("%ld of %ld noise pixels changed\n", changed, compared);
    Check(changed * 2 > compared, "the noise changes between the screenshots");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    Image a, b;
    if (command == "picture" && argc == 3) {
        if (!ReadPpm(argv[2], &a)) return std::fprintf(stderr, "shotcheck: cannot read %s\n", argv[2]), 2;
        return Picture(a);
    }
    if (command == "changed" && argc == 4) {
        if (!ReadPpm(argv[2], &a) || !ReadPpm(argv[3], &b))
            return std::fprintf(stderr, "shotcheck: cannot read the screenshots\n"), 2;
        return Changed(a, b);
    }
    std::fprintf(stderr, "usage: shotcheck picture SHOT.ppm | shotcheck changed A.ppm B.ppm\n");
    return 2;
}
