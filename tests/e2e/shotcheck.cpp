// Checks screenshots of the noise demo (binary PPM, as ImageMagick writes them).
//
//   shotcheck picture SHOT.ppm        the 320 x 240 picture fills the screen at the
//                                     largest whole scale, centred on black; even
//                                     rows grey noise, odd rows black, the FPS box
//                                     (white with dark text) in the top-left corner
//   shotcheck changed A.ppm B.ppm     the noise differs between two screenshots
//   shotcheck showcase SHOT.ppm N [X Y]
//                                     the showcase shows scene N (1..12) with its
//                                     bands, caption, indicator and the scene's own
//                                     still parts; the 640 x 480 picture fills the
//                                     screen at the largest whole scale, or lies at
//                                     (X, Y) at scale 1 (windowed)
//   shotcheck showcase-moved A.ppm B.ppm [X Y]
//                                     the showcase's content area changed between
//                                     two screenshots
//   shotcheck showcase-pad SHOT.ppm [X Y]
//                                     scene 11 with a pad in slot 0 holding B, its
//                                     left stick pushed right; slot 1 empty
//   shotcheck first SHOT.ppm LEFT TOP SCALE CHECK...
//                                     first-program's 640 x 480 picture at (LEFT,
//                                     TOP), SCALE screen pixels a pixel; each CHECK:
//                                       sprite:X,Y   the red ball is centred on (X, Y)
//                                       box:X,Y      the yellow box's top-left is (X, Y)
//                                       box:moved    the box lies right of and below
//                                                    its start (300, 300)
//                                       text:X,Y,W,H every sky-blue pixel lies in one
//                                                    of the text boxes given (2 pixels
//                                                    of overhang allowed), and each
//                                                    box holds many
//
// Prints what it found; exits 0 when every check holds, 1 otherwise, 2 on bad
// input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../../examples/showcase/layout.h"
#include "ppm.h"

namespace {

// The noise demo's picture size in its own pixels; Place and Unscale map it onto the screen, and
// Picture and Changed index rows and columns within it.
constexpr int kPictureW = 320, kPictureH = 240;

using ppm::Image;
using ppm::Read;

// Counts failed checks over the whole run; each command returns 1 when it is nonzero, and several
// functions test it early to stop before reading pixels that may lie off the screen.
int failures = 0;
void Check(bool ok, const std::string& what) {
    // "ok" is padded with two spaces so both labels are four characters wide and the descriptions
    // line up.
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

// Where the picture lies on the screen and at what scale.
struct Placement {
    // scale is screen pixels per picture pixel along each side; left and top are the screen
    // position of the picture's top-left pixel.
    int scale, left, top;
};

// Takes the largest whole scale that fits both ways and centres the scaled picture; e.g. a 1920 x
// 1080 screen gives scale min(6, 4) = 4, a 1280 x 960 picture, left (1920 - 1280) / 2 = 320 and
// top (1080 - 960) / 2 = 60.
Placement Place(const Image& shot) {
    int scale = std::min(shot.width / kPictureW, shot.height / kPictureH);
    // A screen smaller than the picture would give scale 0; clamping to 1 keeps the arithmetic
    // going, and Picture then rejects such a screen before reading pixels.
    if (scale < 1) scale = 1;
    return {scale, (shot.width - kPictureW * scale) / 2, (shot.height - kPictureH * scale) / 2};
}

// The picture at 1:1, as grey values; -1 where a block is not one plain grey.
std::vector<int> Unscale(const Image& shot, const Placement& p, int* mixedBlocks, int* colouredBlocks) {
    // Each picture pixel becomes a scale x scale block; the block's top-left screen pixel is the
    // reference the others are compared to.
    std::vector<int> grey(kPictureW * kPictureH);
    *mixedBlocks = *colouredBlocks = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const unsigned char* first = shot.At(p.left + x * p.scale, p.top + y * p.scale);
            bool same = true;
            // The `&& same` conditions stop both loops at the first differing pixel, so a mixed
            // block costs no further reads.
            for (int dy = 0; dy < p.scale && same; ++dy)
                for (int dx = 0; dx < p.scale && same; ++dx) {
                    const unsigned char* c = shot.At(p.left + x * p.scale + dx, p.top + y * p.scale + dy);
                    same = c[0] == first[0] && c[1] == first[1] && c[2] == first[2];
                }
            if (!same) ++*mixedBlocks;
            // Colour is judged from the reference pixel alone, so one block can count as both
            // mixed and coloured.
            if (first[0] != first[1] || first[1] != first[2]) ++*colouredBlocks;
            // The red channel stands for the grey; -1 marks a mixed block, which callers skip or,
            // in the FPS box scan, treat as lit.
            grey[y * kPictureW + x] = same ? first[0] : -1;
        }
    return grey;
}

int Picture(const Image& shot) {
    const Placement p = Place(shot);
    std::printf("screen %dx%d, picture at (%d, %d), scale %d\n", shot.width, shot.height, p.left, p.top, p.scale);
    // Place clamps the scale to 1, so on a smaller screen left or top would be negative; returning
    // here keeps every later At call inside the image.
    Check(shot.width >= kPictureW && shot.height >= kPictureH, "screen holds the picture");
    if (failures) return 1;

    // Outside the picture: black.
    long margin = 0, marginLit = 0;
    // Every screen pixel outside the scaled picture rectangle is counted, and any nonzero channel
    // makes it lit.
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
    // Only odd rows are scanned, as the noise is drawn on even rows; any nonzero value, including
    // -1 for a mixed block, widens the box. boxRight and boxBottom are exclusive: a lit pixel at
    // (99, 21) makes the box 100 x 22.
    for (int y = 1; y < kPictureH; y += 2)
        for (int x = 0; x < kPictureW; ++x)
            if (at(x, y) != 0) {
                boxRight = std::max(boxRight, x + 1);
                boxBottom = std::max(boxBottom, y + 1);
            }
    std::printf("FPS box %dx%d\n", boxRight, boxBottom);
    // The bounds keep a stray lit pixel far from the corner from passing as the box; a bottom of
    // at most 48 is also what lets Changed start at row 48.
    Check(boxRight >= 16 && boxRight <= 160 && boxBottom >= 8 && boxBottom <= 48,
          "the odd rows are black but for a box of text in the top-left corner");
    long boxPixels = 0, white = 0, dark = 0;
    // The box is read over all its rows, even ones included, since the noise leaves that rectangle
    // alone.
    for (int y = 0; y < boxBottom; ++y)
        for (int x = 0; x < boxRight; ++x) {
            ++boxPixels;
            if (at(x, y) >= 240) ++white;
            // Mixed blocks (-1) are left out of the dark count though they still count in
            // boxPixels.
            if (at(x, y) >= 0 && at(x, y) <= 64) ++dark;
        }
    // White must fill at least half the box and dark at least one in 50 of its pixels; boxPixels >
    // 0 fails both checks when no box was found.
    Check(boxPixels > 0 && white * 2 >= boxPixels,
          "the box is mostly white (" + std::to_string(white) + " of " + std::to_string(boxPixels) + ")");
    Check(boxPixels > 0 && dark * 50 >= boxPixels, "the box holds dark text (" + std::to_string(dark) + " pixels)");
    // Either row 0 or row 1 at column 0 must be white.
    Check(at(0, 1) >= 240 || at(0, 0) >= 240, "the box starts at the top-left corner");

    // Even rows outside the box: grey noise over the whole range.
    std::set<int> values;
    long count = 0, sum = 0, zeros = 0;
    // Even rows outside the FPS box rectangle; mixed blocks are skipped so they neither add a
    // value nor pull the mean.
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
    // With no sample counted the mean is 0 rather than a division by zero, and the mean check then
    // fails.
    const double mean = count ? double(sum) / count : 0;
    std::printf("even rows: %zu grey values, mean %.1f, %ld of %ld black\n", values.size(), mean, zeros, count);
    // At least 250 of the 256 possible grey values must appear.
    Check(values.size() >= 250, "the even rows show noise over the whole grey range");
    // Uniform noise over 0..255 averages 127.5; the window 110 to 145 allows for sampling spread.
    Check(mean > 110 && mean < 145, "the noise is evenly spread (mean near 127.5)");
    // Fewer than one in 50 samples may be black.
    Check(zeros * 50 < count, "the even rows are not black");
    return failures ? 1 : 0;
}

// Both images are read with the placement of the first, which the size check makes valid for the
// second as well.
int Changed(const Image& a, const Image& b) {
    Check(a.width == b.width && a.height == b.height, "both screenshots have the same size");
    if (failures) return 1;
    const Placement p = Place(a);
    long compared = 0, changed = 0;
    // Even rows below the FPS box.
    for (int y = 48; y < kPictureH; y += 2)
        for (int x = 0; x < kPictureW; ++x) {
            // Only the red channel of the top-left screen pixel of each block is compared.
            const unsigned char* ca = a.At(p.left + x * p.scale, p.top + y * p.scale);
            const unsigned char* cb = b.At(p.left + x * p.scale, p.top + y * p.scale);
            ++compared;
            if (ca[0] != cb[0]) ++changed;
        }
    std::printf("%ld of %ld noise pixels changed\n", changed, compared);
    // More than half the sampled pixels must differ; an unchanged picture gives none.
    Check(changed * 2 > compared, "the noise changes between the screenshots");
    return failures ? 1 : 0;
}

// ---- the showcase -------------------------------------------------------------------
// Its picture is 640 x 480; every check reads it at 1:1 through a View. The
// checks look at what does not depend on the installed fonts: exact colours of
// fills, circles, tiles and bitmaps, the scene indicator, and how many pixels
// of a text's colour lie in its band.
namespace sc = showcase;

// Maps showcase picture coordinates to the top-left screen pixel of each block; shot must outlive
// the View, and At does no bounds check, so callers rely on PlaceShowcase's fit check.
struct View {
    const Image* shot;
    int left, top, scale;
    const unsigned char* At(int x, int y) const { return shot->At(left + x * scale, top + y * scale); }
    bool Is(int x, int y, sc::Rgb c) const {
        const unsigned char* p = At(x, y);
        return p[0] == c.r && p[1] == c.g && p[2] == c.b;
    }
    // Pixels of colour c in the rectangle [x0, x1) x [y0, y1).
    long Count(int x0, int y0, int x1, int y1, sc::Rgb c) const {
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Is(x, y, c);
        return n;
    }
    // The area is (x1 - x0) * (y1 - y0) less Count, so the rectangle must be ordered.
    long CountNot(int x0, int y0, int x1, int y1, sc::Rgb c) const {
        return long(x1 - x0) * (y1 - y0) - Count(x0, y0, x1, y1, c);
    }
    // Packs each pixel as 0xRRGGBB into one int so the set counts whole colours, not channels.
    size_t Distinct(int x0, int y0, int x1, int y1) const {
        std::set<int> colours;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = At(x, y);
                colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
        return colours.size();
    }
    // Mean of one channel (0 red, 1 green, 2 blue) over a rectangle.
    double Mean(int x0, int y0, int x1, int y1, int channel) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += At(x, y)[channel];
        return sum / (double(x1 - x0) * (y1 - y0));
    }
};

std::string Colour(const unsigned char* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

// `what`: the pixel (x, y) has colour c.
void CheckPixel(const View& v, int x, int y, sc::Rgb c, const std::string& what) {
    // The message reports the colour actually found, whether or not it matches.
    Check(v.Is(x, y, c), what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Colour(v.At(x, y)));
}

// Prints the count found and the floor, so a failure shows how far off it was.
void CheckAtLeast(long got, long want, const std::string& what) {
    Check(got >= want, what + " (" + std::to_string(got) + ", at least " + std::to_string(want) + ")");
}

// Where the showcase's picture lies: at the given point at scale 1, or filling
// the screen at the largest whole scale, centred (then the margin is black).
bool PlaceShowcase(const Image& shot, int argc, char** argv, int first, View* v) {
    // first is the index of the optional X argument; two arguments from there choose windowed
    // placement at scale 1, and std::atoi gives 0 for text that is no number.
    v->shot = &shot;
    if (argc >= first + 2) {
        v->left = std::atoi(argv[first]);
        v->top = std::atoi(argv[first + 1]);
        v->scale = 1;
    } else {
        // Mirrors Place; e.g. a 640 x 480 picture on 1920 x 1080 gets scale min(3, 2) = 2, left
        // (1920 - 1280) / 2 = 320, top (1080 - 960) / 2 = 60.
        v->scale = std::max(1, std::min(shot.width / sc::kWidth, shot.height / sc::kHeight));
        v->left = (shot.width - sc::kWidth * v->scale) / 2;
        v->top = (shot.height - sc::kHeight * v->scale) / 2;
    }
    std::printf("screen %dx%d, picture at (%d, %d), scale %d\n", shot.width, shot.height, v->left, v->top, v->scale);
    // The fit check covers both cases, so a windowed X Y running off the screen fails here before
    // any View read.
    Check(v->left >= 0 && v->top >= 0 && v->left + sc::kWidth * v->scale <= shot.width &&
              v->top + sc::kHeight * v->scale <= shot.height,
          "the screen holds the picture");
    // Returns false on any failure so far, not only this one, so callers stop before reading
    // pixels.
    return failures == 0;
}

// What every scene shows: the bands, the caption, the note, the indicator, the keys.
void CheckFrame(const View& v, int scene) {
    // At least 60% of the caption band must be band colour, leaving room for the caption's text.
    const long band = v.Count(0, 0, sc::kWidth, sc::kCaptionBandH, sc::kBandRgb);
    CheckAtLeast(band, sc::kWidth * sc::kCaptionBandH * 6 / 10, "the caption band is mostly its colour");
    CheckAtLeast(v.Count(0, 0, sc::kWidth, sc::kCaptionBandH, sc::kCaptionRgb), 150, "the caption has white text");
    // Any pixel not of the background in the 20 rows from kNoteY counts as note text.
    CheckAtLeast(v.CountNot(0, sc::kNoteY, sc::kWidth, sc::kNoteY + 20, sc::kBackgroundRgb), 150,
                 "the note line has text");
    CheckAtLeast(v.Count(0, sc::kBottomBandY, sc::kWidth, sc::kHeight, sc::kBandRgb),
                 sc::kWidth * (sc::kHeight - sc::kBottomBandY) / 2, "the bottom band is mostly its colour");
    std::string lit;
    // A box is lit when every pixel is gold; lit collects their numbers, and each non-current box
    // lacking a grey-150 top edge with band colour at (8, 8) adds a note. E.g. for scene 3 with
    // box 2 unoutlined the string is " (2 not an outline) 3" and the check fails.
    for (int k = 0; k < sc::kSceneCount; ++k) {
        const int x = sc::kIndicatorX + k * sc::kIndicatorStep, y = sc::kIndicatorY;
        const bool filled = v.Count(x, y, x + sc::kIndicatorBox, y + sc::kIndicatorBox, sc::kGoldRgb) ==
                            sc::kIndicatorBox * sc::kIndicatorBox;
        if (filled) lit += " " + std::to_string(k + 1);
        if (k != scene - 1) {
            const sc::Rgb unlit{150, 150, 150};
            const bool outlined = v.Count(x, y, x + sc::kIndicatorBox, y + 1, unlit) == sc::kIndicatorBox &&
                                  v.Is(x + 8, y + 8, sc::kBandRgb);
            if (!outlined) lit += " (" + std::to_string(k + 1) + " not an outline)";
        }
    }
    // Passes only when exactly the current scene's box is filled and every other box is an
    // outline.
    Check(lit == " " + std::to_string(scene),
          "the indicator shows scene " + std::to_string(scene) + " (lit:" + lit + ")");
    const sc::Rgb white{255, 255, 255}, black{0, 0, 0};
    // Both keys-line counts cover 16 rows from kHelpX to the picture's right edge.
    CheckAtLeast(v.Count(sc::kHelpX, sc::kHelpY, sc::kWidth, sc::kHelpY + 16, white), 1500,
                 "the keys line is on an opaque white box");
    CheckAtLeast(v.Count(sc::kHelpX, sc::kHelpY, sc::kWidth, sc::kHelpY + 16, black), 200, "in black text");
}

void CheckScene(const View& v, int scene) {
    using namespace sc;
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    // Scenes without their own case fall to default; Showcase has already limited scene to
    // 1..kSceneCount.
    switch (scene) {
        case 1: {  // the palette
            // The palette grid is 16 x 16 cells of kGridCell pixels each.
            const int x1 = kGridX + 16 * kGridCell, y1 = kGridY + 16 * kGridCell;
            CheckAtLeast(long(v.Distinct(kGridX, kGridY, x1, y1)), 200, "the swatches show the palette's colours");
            CheckPixel(v, kGridX + 7, kGridY + 7, black, "swatch 0 is black");
            // Swatch i lies in column i % 16 of row i / 16; rows 0, 1 and 15 keep their brightness.
            auto swatch = [&](int i, Rgb c, const std::string& what) {
                // Samples 7 pixels in from the cell's corner; e.g. swatch 255 sits in column 15,
                // row 15.
                CheckPixel(v, kGridX + (i % 16) * kGridCell + 7, kGridY + (i / 16) * kGridCell + 7, c, what);
            };
            swatch(15, Rgb{90, 90, 90}, "swatch 15 is grey 90");
            swatch(Cube(0, 0, 0), black, "swatch 26 is the cube's black");
            swatch(Cube(0, 0, 5), Rgb{0, 0, 255}, "swatch 31 is blue");
            swatch(kGold, kGoldRgb, "swatch 245 is gold");
            swatch(255, white, "swatch 255 is white");
            break;
        }
        case 2: {  // fills, outlines, clipped copies
            CheckPixel(v, kRedX + 10, kRedY + 10, kRedRgb, "FillRect");
            CheckPixel(v, kGreenX + kSwatchW - 1, kGreenY + kSwatchH - 1, kGreenRgb, "FillRectIndex");
            CheckPixel(v, kHoleX + 2, kHoleY + 2, kBlueRgb, "the fill around the hole");
            CheckPixel(v, kHoleX + kSwatchW / 2, kHoleY + kSwatchH / 2, black, "ClearRect");
            // These three samples run along row kFramesY + 20 at 0, 3 and 6 pixels in from
            // kFramesX: a frame edge, the background, the next frame's edge.
            CheckPixel(v, kFramesX, kFramesY + 20, CubeRgb(5, 5, 0), "the outermost FrameRect");
            CheckPixel(v, kFramesX + 3, kFramesY + 20, kBackgroundRgb, "inside it");
            CheckPixel(v, kFramesX + 6, kFramesY + 20, CubeRgb(5, 2, 0), "the next FrameRect");
            // The gold outline is counted in the clip panel's rectangle widened by 40 pixels on
            // each side.
            CheckAtLeast(v.Count(kClipPanelX - 40, kClipPanelY - 40, kClipPanelX + kClipPanelW + 40,
                                 kClipPanelY + kClipPanelH + 40, kGoldRgb),
                         400, "the clip rectangle's outline");
            break;
        }
        case 3:  // font text: each line's colour in its band
            // Each line is judged only by how many pixels of its colour fall in its band, so the
            // glyphs' exact shapes do not matter.
            CheckAtLeast(v.Count(0, kLatinTop, kWidth, kLatinBottom, kLatinRgb), 1500, "the bold Latin line");
            CheckAtLeast(v.Count(0, kLatinTop, kWidth, kLatinBottom, black), 800, "its shadow");
            CheckAtLeast(v.Count(0, kItalicTop, kWidth, kItalicBottom, kItalicRgb), 800, "the italic Latin line");
            CheckAtLeast(v.Count(0, kGothicTop, kWidth, kGothicBottom, kGothicRgb), 1500, "the Gothic Japanese line");
            CheckAtLeast(v.Count(0, kMinchoTop, kWidth, kMinchoBottom, kMinchoRgb), 1000, "the Mincho Japanese line");
            // A 220 x 220 square around the turning line's centre, cut off at kContentBottom.
            CheckAtLeast(
                v.Count(kSpinX - 110, kSpinY - 110, kSpinX + 110, std::min(kSpinY + 110, kContentBottom), kSpinRgb),
                500, "the turning line");
            break;
        case 4:  // circles
            // Samples lie on the horizontal line through the target's centre: 84 and 100 pixels
            // right hit rings, 130 left lies outside.
            CheckPixel(v, kTargetX, kTargetY, kTargetCentreRgb, "the target's centre");
            CheckPixel(v, kTargetX + 100, kTargetY, white, "its outer ring");
            CheckPixel(v, kTargetX + 84, kTargetY, kTargetCentreRgb, "its second ring");
            CheckPixel(v, kTargetX - 130, kTargetY, kBackgroundRgb, "outside it");
            CheckPixel(v, kOrbitX, kOrbitY, kGoldRgb, "the middle circle");
            break;
        case 5: {  // a bitmap file
            const int x1 = kPictureX + kPictureW, y1 = kPictureY + kPictureH;
            CheckAtLeast(long(v.Distinct(kPictureX, kPictureY, x1, y1)), 40, "the picture's colours");
            // The bitmap's top 40 rows stand for the sky.
            const double skyRed = v.Mean(kPictureX, kPictureY, x1, kPictureY + 40, 0);
            const double skyBlue = v.Mean(kPictureX, kPictureY, x1, kPictureY + 40, 2);
            Check(skyBlue > skyRed + 80, "the sky is blue (red " + std::to_string(int(skyRed)) + ", blue " +
                                             std::to_string(int(skyBlue)) + ")");
            // The bottom 12 rows of the left 60 columns stand for the grass.
            const double grassGreen = v.Mean(kPictureX, y1 - 12, kPictureX + 60, y1, 1);
            const double grassRed = v.Mean(kPictureX, y1 - 12, kPictureX + 60, y1, 0);
            Check(grassGreen > grassRed + 50, "the grass is green");
            CheckAtLeast(long(v.Distinct(kPanX, kPanY, kPanX + kPanW, kPanY + kPanH)), 20, "the moving window");
            // At least 90% of the panned window must differ from the background.
            CheckAtLeast(v.CountNot(kPanX, kPanY, kPanX + kPanW, kPanY + kPanH, kBackgroundRgb), kPanW * kPanH * 9 / 10,
                         "the moving window is filled");
            break;
        }
        case 6: {  // tile font
            // The sheet is read as a 592-pixel strip, its top 8 rows and the next 8 each counted
            // in their own glyph colour.
            CheckAtLeast(v.Count(kSheetX, kSheetY, kSheetX + 592, kSheetY + 8, kTileTopRgb), 400,
                         "the sheet's glyph tops");
            CheckAtLeast(v.Count(kSheetX, kSheetY + 8, kSheetX + 592, kSheetY + 16, kTileBottomRgb), 400,
                         "the sheet's glyph bottoms");
            CheckAtLeast(v.Count(0, kTileLineY, kWidth, kTileLineY + 16, kTileTopRgb), 150, "the plain line's glyphs");
            // The plain line needs at least 2000 black pixels while the keyed line must show none;
            // that contrast tells the two kinds of copy apart.
            CheckAtLeast(v.Count(0, kTileLineY, kWidth, kTileLineY + 16, black), 2000, "its cells copied whole");
            CheckAtLeast(v.Count(0, kKeyedLineY, kWidth, kKeyedLineY + 16, kTileTopRgb), 150,
                         "the keyed line's glyphs");
            Check(v.Count(0, kKeyedLineY, kWidth, kKeyedLineY + 16, black) == 0, "the keyed line leaves index 0 out");
            // From the scrolling line's top to 40 rows below the bouncing line's top.
            CheckAtLeast(v.Count(0, kScrollY, kWidth, kBounceY + 40, kTileTopRgb), 100, "the moving lines' glyphs");
            break;
        }
        case 11: {  // game controllers: four slots, empty on the test's X server
            // The status line is the 16 rows starting 24 above kContentBottom, counted in the left
            // half only.
            const int y0 = kContentBottom - 24;
            CheckAtLeast(v.Count(0, y0, kWidth / 2, y0 + 16, kTileTopRgb), 60, "the status line in tiles");
            for (int slot = 0; slot < kPadSlots; ++slot) {
                const int x = kPadX + slot * kPadStep;
                const std::string name = "slot " + std::to_string(slot);
                // Each panel must be at least half band colour; rows 20 to 44 of it must then hold
                // 30 or more pixels of CubeRgb(3, 3, 3), which these checks take as the empty
                // mark.
                CheckAtLeast(v.Count(x, kPadY, x + kPadW, kPadY + kPadH, kBandRgb), kPadW * kPadH / 2,
                             name + "'s panel");
                CheckAtLeast(v.Count(x, kPadY + 20, x + kPadW, kPadY + 44, CubeRgb(3, 3, 3)), 30, name + " is empty");
            }
            break;
        }
        case 12: {  // sound: the drone's waveform with its play cursor, the music's bar
            const int y0 = kContentBottom - 24;
            CheckAtLeast(v.Count(0, y0, kWidth / 2, y0 + 16, kTileTopRgb), 60, "the status line in tiles");
            const int x1 = kSoundPanelX + kSoundPanelW, y1 = kDroneY + kDroneH;
            CheckAtLeast(v.Count(kSoundPanelX, kDroneY, x1, y1, CubeRgb(1, 4, 5)), 3000, "the drone's waveform");
            // At least kDroneH cursor pixels, as many as one full-height column.
            CheckAtLeast(v.Count(kSoundPanelX, kDroneY, x1, y1, kCursorRgb), kDroneH, "its play cursor");
            // At least as many grey-150 pixels in the bar as the panel has columns.
            CheckAtLeast(v.Count(kSoundPanelX, kMusicBarY, x1, kMusicBarY + kMusicBarH, Rgb{150, 150, 150}),
                         kSoundPanelW, "the music's bar");
            // Only the top row of each effect's lamps is counted; each of the four must add kLampW
            // - 2 grey pixels.
            for (int e = 0; e < 3; ++e)
                CheckAtLeast(v.Count(kLampX, kEffectRowY + e * kEffectRowStep, kLampX + 4 * kLampStep,
                                     kEffectRowY + e * kEffectRowStep + 1, Rgb{150, 150, 150}),
                             4 * (kLampW - 2), "effect " + std::to_string(e + 1) + "'s four buffers");
            break;
        }
        default: {  // the effects: the block (or the emblem) over the background, a status line in tiles
            const int y0 = kContentBottom - 24;
            CheckAtLeast(v.Count(0, y0, kWidth / 2, y0 + 16, kTileTopRgb), 60, "the status line in tiles");
            // Scenes 7 and 8 are checked in fixed picture rectangles; the rest share the 320 x 240
            // block at kEffectX, kEffectY.
            if (scene == 7) {
                CheckAtLeast(v.Count(60, 130, 230, 300, kGoldRgb), 600, "the turning emblem's gold ring");
                CheckAtLeast(v.CountNot(340, 110, 620, 400, kBackgroundRgb), 20000, "the turning block");
            } else if (scene == 8) {
                CheckAtLeast(v.Count(520, 150, 616, 246, kGoldRgb), 40, "the level's cell in the order");
            } else {
                CheckAtLeast(long(v.Distinct(kEffectX, kEffectY, kEffectX + 320, kEffectY + 240)), 20,
                             "the block's colours");
                // 90% of the block is 69120 of its 76800 pixels.
                CheckAtLeast(v.CountNot(kEffectX, kEffectY, kEffectX + 320, kEffectY + 240, kBackgroundRgb),
                             320 * 240 * 9 / 10, "the block is filled");
            }
            break;
        }
    }
}

int Showcase(const Image& shot, int scene, int argc, char** argv) {
    View v;
    // argv[4] and argv[5] are the optional X Y, hence first = 4.
    if (!PlaceShowcase(shot, argc, argv, 4, &v)) return 1;
    // Placement is checked before the scene number, so an off-screen picture returns 1 even for a
    // bad scene; a scene out of range returns 2.
    if (scene < 1 || scene > sc::kSceneCount) return std::fprintf(stderr, "shotcheck: no scene %d\n", scene), 2;
    // Fewer than six arguments means no X Y, so the picture fills the screen and its margin must
    // be black; windowed shots skip this.
    if (argc < 6) {
        long lit = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (x >= v.left && x < v.left + sc::kWidth * v.scale && y >= v.top && y < v.top + sc::kHeight * v.scale)
                    continue;
                const unsigned char* c = shot.At(x, y);
                if (c[0] | c[1] | c[2]) ++lit;
            }
        Check(lit == 0, "the margin around the picture is black (" + std::to_string(lit) + " lit)");
    }
    CheckFrame(v, scene);
    CheckScene(v, scene);
    return failures ? 1 : 0;
}

// Scene 11 with one pad, in slot 0, holding B with its left stick pushed right.
int ShowcasePad(const Image& shot, int argc, char** argv) {
    View v;
    // The optional X Y follow the file name at argv[3], hence first = 3.
    if (!PlaceShowcase(shot, argc, argv, 3, &v)) return 1;
    CheckFrame(v, 11);
    using namespace sc;
    const Rgb lit = CubeRgb(0, 5, 1);
    // Buttons lie five to a row, kButtonStep apart, from the pad's button origin; e.g. i = 1 is
    // column 1, row 0.
    auto button = [&](int i) {
        const int x = kPadX + kButtonX + (i % 5) * kButtonStep, y = kPadY + kButtonY + (i / 5) * kButtonStep;
        return v.Count(x, y, x + kButtonBox, y + kButtonBox, lit);
    };
    // At least a third of B's box must be lit, and the A and X boxes none at all.
    CheckAtLeast(button(1), kButtonBox * kButtonBox / 3, "slot 0: B is lit");
    Check(button(0) == 0 && button(2) == 0, "slot 0: A and X are not");
    // The stick box is split at its middle column; the dot must put 16 or more gold pixels in the
    // right half and none in the left.
    const int sx = kPadX + kStickX, sy = kPadY + kStickY, half = kStickBox / 2;
    CheckAtLeast(v.Count(sx + half, sy, sx + kStickBox, sy + kStickBox, kGoldRgb), 16,
                 "slot 0: the left stick's dot on the right");
    Check(v.Count(sx, sy, sx + half, sy + kStickBox, kGoldRgb) == 0, "slot 0: nothing on the left of its box");
    // Slot 1 sits one kPadStep right and must show the same empty mark as scene 11's slots.
    const int x1 = kPadX + kPadStep;
    CheckAtLeast(v.Count(x1, kPadY + 20, x1 + kPadW, kPadY + 44, CubeRgb(3, 3, 3)), 30, "slot 1 is empty");
    return failures ? 1 : 0;
}

int ShowcaseMoved(const Image& a, const Image& b, int argc, char** argv) {
    Check(a.width == b.width && a.height == b.height, "both screenshots have the same size");
    View va, vb;
    // failures is tested first so a size mismatch stops before placement; both views get the same
    // placement arguments.
    if (failures || !PlaceShowcase(a, argc, argv, 4, &va) || !PlaceShowcase(b, argc, argv, 4, &vb)) return 1;
    long changed = 0;
    // Every pixel of the content rows, whole width, counts when any channel differs.
    for (int y = sc::kContentTop; y < sc::kContentBottom; ++y)
        for (int x = 0; x < sc::kWidth; ++x) {
            const unsigned char *p = va.At(x, y), *q = vb.At(x, y);
            changed += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    CheckAtLeast(changed, 200, "content pixels changed between the screenshots");
    return failures ? 1 : 0;
}

// ---- first-program ----------------------------------------------------------------
// Its picture read at 1:1 from the centre of each screen block.
struct First {
    // A reference, so the image must outlive the First.
    const Image& shot;
    int left, top, scale;
    bool Is(int x, int y, int r, int g, int b) const {
        // Sampling each block's centre keeps the edges between blocks from affecting the colour
        // read; e.g. scale 3 reads offset 1.
        const int sx = left + x * scale + scale / 2, sy = top + y * scale + scale / 2;
        // Points off the screen read as not matching, so checks near the picture's edge never read
        // out of bounds.
        if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) return false;
        const unsigned char* p = shot.At(sx, sy);
        return p[0] == r && p[1] == g && p[2] == b;
    }
};

int FirstProgram(const Image& shot, int argc, char** argv) {
    // argv[3] to argv[5] are LEFT, TOP and SCALE, which main guarantees with argc >= 6; a scale
    // below 1 becomes 1.
    const First f{shot, std::atoi(argv[3]), std::atoi(argv[4]), std::max(1, std::atoi(argv[5]))};
    std::vector<std::vector<int>> texts;
    for (int i = 6; i < argc; ++i) {
        const std::string check = argv[i];
        const size_t colon = check.find(':');
        std::vector<int> v;
        // Splits the text after the first colon at commas into integers: "box:300,300" gives {300,
        // 300}, "box:moved" gives {0} as atoi of "moved" is 0, and no colon gives an empty list.
        // After the last field at becomes size + 1, ending the loop.
        for (size_t at = colon + 1; colon != std::string::npos && at <= check.size();) {
            const size_t comma = check.find(',', at);
            v.push_back(std::atoi(check.substr(at, comma - at).c_str()));
            at = comma == std::string::npos ? check.size() + 1 : comma + 1;
        }
        const std::string kind = check.substr(0, colon);
        // Each kind is picked by name and field count; "box:moved" yields one field, so it passes
        // the two-field box case to the next.
        if (kind == "sprite" && v.size() == 2) {
            // The red pixels near the pointer, and their centre.
            long n = 0, sx = 0, sy = 0;
            // An 80 x 80 window around the expected centre, clipped to 640 x 480.
            for (int y = std::max(0, v[1] - 40); y < std::min(480, v[1] + 40); ++y)
                for (int x = std::max(0, v[0] - 40); x < std::min(640, v[0] + 40); ++x)
                    if (f.Is(x, y, 255, 0, 0)) ++n, sx += x, sy += y;
            // Needs over 400 red pixels and a centroid within 1.5 pixels on each axis; the message
            // shows the centroid truncated, or -1 with no red pixels.
            const bool ok = n > 400 && std::abs(double(sx) / n - v[0]) <= 1.5 && std::abs(double(sy) / n - v[1]) <= 1.5;
            Check(ok, "sprite centred on (" + std::to_string(v[0]) + ", " + std::to_string(v[1]) +
                          "): " + std::to_string(n) + " red pixels around (" + std::to_string(n ? sx / n : -1) + ", " +
                          std::to_string(n ? sy / n : -1) + ")");
        } else if (kind == "box" && v.size() == 2) {
            // The yellow square's corner: yellow at (X, Y) and (X + 23, Y + 23), not left or above.
            const bool ok = f.Is(v[0], v[1], 255, 255, 0) && f.Is(v[0] + 23, v[1] + 23, 255, 255, 0) &&
                            !f.Is(v[0] - 1, v[1], 255, 255, 0) && !f.Is(v[0], v[1] - 1, 255, 255, 0);
            Check(ok, "box at (" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ")");
        } else if (kind == "box" && check == "box:moved") {
            // The first place, row by row, where a whole 24 x 24 yellow square lies.
            int bx = -1, by = -1;
            // Rows run only while y + 24 <= 456, so the square must end by row 455; the scan stops
            // at the first hit.
            for (int y = 0; y + 24 <= 456 && bx < 0; ++y)
                for (int x = 0; x + 24 <= 640 && bx < 0; ++x) {
                    bool whole = true;
                    // The top and bottom rows (dy 0 and 23) are tested first, then the left and
                    // right columns; the square's inside is not tested.
                    for (int dy = 0; dy < 24 && whole; dy += 23)
                        for (int dx = 0; dx < 24 && whole; ++dx) whole = f.Is(x + dx, y + dy, 255, 255, 0);
                    for (int dy = 0; dy < 24 && whole; ++dy)
                        whole = f.Is(x, y + dy, 255, 255, 0) && f.Is(x + 23, y + dy, 255, 255, 0);
                    if (whole) bx = x, by = y;
                }
            // bx and by stay -1 when no square is found, which fails this check.
            Check(bx > 300 && by > 300,
                  "box moved right and down, to (" + std::to_string(bx) + ", " + std::to_string(by) + ")");
        } else if (kind == "text" && v.size() == 4) {
            // Text boxes are only collected here, since each sky-blue pixel is tested against all
            // of them once every argument is read.
            texts.push_back(v);
        } else {
            // An unknown kind or wrong field count stops with 2 at once, even after checks already
            // printed.
            std::fprintf(stderr, "shotcheck: bad check %s\n", argv[i]);
            return 2;
        }
    }
    if (!texts.empty()) {
        std::vector<long> inside(texts.size(), 0);
        long outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (!f.Is(x, y, 135, 206, 235)) continue;
                bool in = false;
                for (size_t t = 0; t < texts.size() && !in; ++t) {
                    const auto& b = texts[t];
                    // Each pixel counts toward the first box that holds it; the 2-pixel overhang
                    // applies left and right only, not above or below.
                    if (x >= b[0] - 2 && x < b[0] + b[2] + 2 && y >= b[1] && y < b[1] + b[3]) in = true, ++inside[t];
                }
                if (!in) ++outside;
            }
        for (size_t t = 0; t < texts.size(); ++t)
            Check(inside[t] > texts[t][2] * texts[t][3] / 20,
                  "text box " + std::to_string(t + 1) + " holds " + std::to_string(inside[t]) + " text pixels");
        Check(outside == 0, std::to_string(outside) + " text pixels outside the text boxes");
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Each command requires its exact argument counts; anything else falls through to the usage
    // text and exit code 2.
    const std::string command = argc > 1 ? argv[1] : "";
    Image a, b;
    if (command == "picture" && argc == 3) {
        // The comma operator prints the message, then yields 2 as main's return value.
        if (!Read(argv[2], &a)) return std::fprintf(stderr, "shotcheck: cannot read %s\n", argv[2]), 2;
        return Picture(a);
    }
    if (command == "changed" && argc == 4) {
        if (!Read(argv[2], &a) || !Read(argv[3], &b))
            return std::fprintf(stderr, "shotcheck: cannot read the screenshots\n"), 2;
        return Changed(a, b);
    }
    if (command == "showcase" && (argc == 4 || argc == 6)) {
        if (!Read(argv[2], &a)) return std::fprintf(stderr, "shotcheck: cannot read %s\n", argv[2]), 2;
        // The scene number goes through atoi, so text gives 0, which Showcase rejects with 2.
        return Showcase(a, std::atoi(argv[3]), argc, argv);
    }
    if (command == "showcase-moved" && (argc == 4 || argc == 6)) {
        if (!Read(argv[2], &a) || !Read(argv[3], &b))
            return std::fprintf(stderr, "shotcheck: cannot read the screenshots\n"), 2;
        return ShowcaseMoved(a, b, argc, argv);
    }
    if (command == "showcase-pad" && (argc == 3 || argc == 5)) {
        if (!Read(argv[2], &a)) return std::fprintf(stderr, "shotcheck: cannot read %s\n", argv[2]), 2;
        return ShowcasePad(a, argc, argv);
    }
    if (command == "first" && argc >= 6) {
        if (!Read(argv[2], &a)) return std::fprintf(stderr, "shotcheck: cannot read %s\n", argv[2]), 2;
        return FirstProgram(a, argc, argv);
    }
    std::fprintf(stderr,
                 "usage: shotcheck picture SHOT.ppm | shotcheck changed A.ppm B.ppm |\n"
                 "       shotcheck first SHOT.ppm LEFT TOP SCALE CHECK... |\n"
                 "       shotcheck showcase SHOT.ppm N [X Y] | shotcheck showcase-moved A.ppm B.ppm [X Y] |\n"
                 "       shotcheck showcase-pad SHOT.ppm [X Y]\n");
    return 2;
}
