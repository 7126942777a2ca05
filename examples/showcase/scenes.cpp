// The scenes of the showcase, one group of operations each; the sound scene
// lies in sound_scene.cpp.
#include "examples/showcase/scenes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "examples/showcase/layout.h"
#include "palette/palette.h"

namespace showcase {

// Filled by SetAssetDirectory, which must run before any builder or DrawArt reads them; each holds
// at most 255 characters plus the terminating zero.
char palettePath[256], picturePath[256], tilesPath[256], blipPath[256], tunePath[256];

// Each path is the directory, a slash and a fixed file name; snprintf cuts a path that would not
// fit at 255 characters, still ending it with a zero.
void SetAssetDirectory(const char* dir) {
    std::snprintf(palettePath, sizeof palettePath, "%s/palette.bmp", dir);
    std::snprintf(picturePath, sizeof picturePath, "%s/picture.bmp", dir);
    std::snprintf(tilesPath, sizeof tilesPath, "%s/tiles.bmp", dir);
    std::snprintf(blipPath, sizeof blipPath, "%s/blip.wav", dir);
    std::snprintf(tunePath, sizeof tunePath, "%s/tune.mid", dir);
}

namespace {

// Both flag values fit in a signed 8-bit value, so the std::int8_t casts passed to PutTileText and
// DitherCopy keep them unchanged.
constexpr DWORD kPlain = DDBLTFAST_WAIT;                          // 0x10
constexpr DWORD kKeyed = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;  // 0x11: index 0 left out

// Degrees to radians with the same factor that rotation.h uses, so Sin(90) comes very close to 1
// but is not exactly 1.
double Sin(double degrees) { return std::sin(degrees * 0.017453292); }
double Cos(double degrees) { return std::cos(degrees * 0.017453292); }

// Each component is cut to a byte, so values 0..255 pass unchanged.
COLORREF Colour(Rgb c) { return RGB(BYTE(c.r), BYTE(c.g), BYTE(c.b)); }

// A triangle wave: 0, 1, .., top, top - 1, .., 1, 0, 1, ..
int Triangle(int n, int top) {
    // n must not be negative and top must be positive, or the modulus 2 * top is zero. Example: n
    // = 30, top = 24 gives m = 30, which is above top, so the result is 48 - 30 = 18.
    const int m = n % (2 * top);
    return m <= top ? m : 2 * top - m;
}

// Six 60-degree sectors, each raising or lowering one component while the other two stay at 0 or
// 255. f runs from 0 to 250 inside a sector. Example: 90 degrees is sector 1 with f = 30 * 255 /
// 60 = 127, giving {128, 255, 0}.
Rgb Hue(int degrees) {
    degrees %= 360;
    const int f = (degrees % 60) * 255 / 60;
    switch (degrees / 60) {
        case 0: return {255, f, 0};
        case 1: return {255 - f, 255, 0};
        case 2: return {0, 255, f};
        case 3: return {0, 255 - f, 255};
        case 4: return {f, 0, 255};
        default: return {255, 0, 255 - f};
    }
}

// ---- 1. the palette ------------------------------------------------------------
// The 256 entries as swatches written straight into the locked surface; one
// row at a time brightened, and one entry cycling through the hues.
int litRow = -1;

// Each swatch is 15 x 15 at a 16-pixel step, leaving a 1-pixel gap of background. One byte per
// pixel, so pixel (x, y) lies at y * pitch + x. When the lock gives no address, the grid is
// skipped, but Unlock still runs and every label is drawn.
void BuildPaletteScene() {
    screen.Lock(kBase);
    BYTE* bits = lockedBits[kBase];
    const int pitch = lockedPitch[kBase];
    if (bits) {
        for (int i = 0; i < 256; ++i) {
            const int x0 = kGridX + kGridCell * (i % 16), y0 = kGridY + kGridCell * (i / 16);
            for (int y = 0; y < kGridCell - 1; ++y) std::memset(bits + (y0 + y) * pitch + x0, i, kGridCell - 1);
        }
    }
    screen.Unlock(kBase);
    char line[64];
    // Row numbers at every third row: 0, 48, 96, .., 240, each printed left of its row.
    for (int row = 0; row < 16; row += 3) {
        std::snprintf(line, sizeof line, "%3d", row * 16);
        Label(kGridX - 36, kGridY + row * kGridCell, line);
    }
    Label(24, 96, "palette.bmp:");
    Label(24, 116, "256 entries");
    Label(24, 136, "at byte 54");
    Label(470, 96, "SetBrightness");
    Label(470, 116, "on one row");
    Label(470, 156, "SetEntry(243)");
    Label(470, 176, "cycles its hue");
    const struct {
        const char* name;
        COLORREF colour;
    } probes[] = {{"RGB(255, 0, 0)", RGB(255, 0, 0)},
                  {"RGB(250, 130, 10)", RGB(250, 130, 10)},
                  {"RGB(128, 128, 128)", RGB(128, 128, 128)}};
    // Each probe goes on a line of its own under the grid: 10 pixels below it, 20 pixels apart.
    for (int i = 0; i < 3; ++i) {
        std::snprintf(line, sizeof line, "ColorToIndex(%s) = %d", probes[i].name,
                      screen.ColorToIndex(probes[i].colour));
        Label(kGridX, kGridY + 16 * kGridCell + 10 + 20 * i, line);
    }
}

void PaletteFrame(int t) {
    // The row moves on every 6 frames and comes back after 66. Example: t = 66 gives 3 + 11 % 11 =
    // row 3 again.
    const int row = 3 + (t / 6) % 11;  // rows 3..13: the bands' colours stay as they are
    screen.FrameRect(kBackBuffer, kGridX - 2, kGridY + row * kGridCell - 2, 16 * kGridCell + 3, kGridCell + 3, kGold);
    if (t == 0) return;  // frame 0 is drawn while the scene before is still on show
    // Only on a change of row: the old row goes back to brightness 0 before the new one rises to
    // 80, so at most one row is ever lit.
    if (row != litRow) {
        if (litRow >= 0) pal.SetBrightness(16 * litRow, 16 * litRow + 15, 0);
        pal.SetBrightness(16 * row, 16 * row + 15, 80);
        litRow = row;
    }
    // Four degrees a frame, so entry kPink goes once round the hues every 90 frames.
    const Rgb c = Hue(t * 4);
    pal.SetEntry(kPink, BYTE(c.r), BYTE(c.g), BYTE(c.b));
}

// Puts kPink back to its palette-file colour and resets the rest. litRow = -1 keeps the next visit
// from dimming a row that Reset has already restored.
void LeavePaletteScene() {
    pal.SetEntry(kPink, 255, 105, 180);
    pal.Reset();
    litRow = -1;
}

// ---- 2. fills, outlines, clipped copies -------------------------------------------
void BuildFillScene() {
    // The same scene uses both FillRect and FillRectIndex with a palette index, so the two can be
    // compared side by side.
    screen.FillRect(kBase, kRedX, kRedY, kSwatchW, kSwatchH, Cube(5, 0, 0));
    Label(kRedX, kRedY + kSwatchH + 4, "FillRect");
    screen.FillRectIndex(kBase, kGreenX, kGreenY, kSwatchW, kSwatchH, BYTE(Cube(0, 4, 0)));
    Label(kGreenX, kGreenY + kSwatchH + 4, "FillRectIndex");
    screen.FillRect(kBase, kHoleX, kHoleY, kSwatchW, kSwatchH, Cube(0, 2, 5));
    // The cleared hole lies wholly inside the blue swatch: 30 pixels in from the left, 16 down.
    screen.ClearRect(kBase, kHoleX + 30, kHoleY + 16, 60, 32);
    Label(kHoleX, kHoleY + kSwatchH + 4, "ClearRect");
    const int frameColours[] = {Cube(5, 5, 0), Cube(5, 2, 0), Cube(5, 0, 3), Cube(2, 2, 5), Cube(0, 5, 5)};
    // Frame k is inset 6 pixels on every side, so each frame is 12 smaller in both directions.
    // Example: k = 4 is 72 x 16 at offset (24, 24).
    for (int k = 0; k < 5; ++k)
        screen.FrameRect(kBase, kFramesX + 6 * k, kFramesY + 6 * k, kSwatchW - 12 * k, kSwatchH - 12 * k,
                         frameColours[k]);
    Label(kFramesX, kFramesY + kSwatchH + 4, "FrameRect");
    Label(24, 310, "A clip rectangle moves over");
    Label(24, 330, "the panel: BltClipped copies");
    Label(24, 350, "the picture and two balls,");
    Label(24, 370, "plain (0x10) and keyed (0x11);");
    Label(24, 390, "a large FrameRect is drawn");
    Label(24, 410, "along the clip border.");
    // The panel: a chequerboard, outlined.
    for (int y = 0; y < kClipPanelH; y += 40)
        for (int x = 0; x < kClipPanelW; x += 37)
            screen.FillRect(kBase, kClipPanelX + x, kClipPanelY + y, 37, 40,
                            ((x / 37 + y / 40) % 2) ? Grey(5) : Grey(8));
    // One pixel outside the panel on every side. The chequer cells of 37 x 40 divide the 296 x 320
    // panel into exactly 8 x 8, and cells alternate by the parity of column plus row.
    screen.FrameRect(kBase, kClipPanelX - 1, kClipPanelY - 1, kClipPanelW + 2, kClipPanelH + 2, Grey(12));
}

// The 150 x 110 clip window swings around the panel centre. Horizontally it moves 97 pixels either
// side of an offset of 73, so it reaches 24 pixels beyond each panel edge. Vertically the offset
// is 105 and the swing 129.
void FillFrame(int t) {
    const int w = 150, h = 110;
    const int x = kClipPanelX + (kClipPanelW - w) / 2 + int(((kClipPanelW - w) / 2 + 24) * Sin(t * 1.7));
    const int y = kClipPanelY + (kClipPanelH - h) / 2 + int(((kClipPanelH - h) / 2 + 24) * Cos(t * 2.3));
    screen.SetClipRect(x, y, x + w, y + h);
    // The picture sits 40 pixels down in the panel, cut to the panel's width; only the part inside
    // the clip window appears.
    screen.BltClipped(kClipPanelX, kClipPanelY + 40, kArtPictureX, kArtPictureY, kClipPanelW, 240, kBackBuffer, kArt,
                      kPlain);
    // One cycle covers the panel plus a ball's width, so a ball starts wholly left of the panel
    // and wraps when it reaches the far side. The plain ball moves 3 pixels a frame to the right;
    // the keyed one moves 2 pixels a frame to the left.
    const int travel = kClipPanelW + kArtBallSize;
    const int bx = kClipPanelX - kArtBallSize + (t * 3) % travel;
    screen.BltClipped(bx, kClipPanelY + 70, kArtBallX, kArtBallY, kArtBallSize, kArtBallSize, kBackBuffer, kArt,
                      kPlain);
    screen.BltClipped(kClipPanelX + kClipPanelW - (t * 2) % travel, kClipPanelY + 190, kArtBallX, kArtBallY,
                      kArtBallSize, kArtBallSize, kBackBuffer, kArt, kKeyed);
    screen.FrameRect(kBackBuffer, 0, 0, kWidth, kHeight, kGold);
    // Sets the clip back to the whole screen so that the window above does not limit later
    // drawing.
    screen.SetClipRect(0, 0, kWidth, kHeight);
}

// ---- 3. font text ---------------------------------------------------------------
// "ゴシック体の日本語", "明朝体で斜体", "回転する文字", and the face name "IPA明朝".
constexpr char kGothicText[] = "\x83\x53\x83\x56\x83\x62\x83\x4e\x91\xcc\x82\xcc\x93\xfa\x96\x7b\x8c\xea IPAGothic";
constexpr char kMinchoText[] = "\x96\xbe\x92\xa9\x91\xcc\x82\xc5\x8e\xce\x91\xcc IPA\x96\xbe\x92\xa9, italic";
constexpr char kSpinText[] = "\x89\xf1\x93\x5d\x82\xb7\x82\xe9\x95\xb6\x8e\x9a";
constexpr char kMinchoFace[] = "IPA\x96\xbe\x92\xa9";
constexpr int kSpinHeight = 30;
// Zero until BuildFontScene measures the line; FontFrame uses them to find the line's middle.
int spinW = 0, spinH = 0;  // the spinning line's extent, measured once

void BuildFontScene() {
    // With -1 for both x and y, the line is placed by the point after them: the screen's middle
    // column and the middle of the band.
    screen.PutFontText(-1, -1, kWidth / 2, (kLatinTop + kLatinBottom) / 2, "DejaVu Sans bold, centred, shadow 3", 30, 0,
                       FW_BOLD, 3, Colour(kLatinRgb), 0, "DejaVu Sans", ANSI_CHARSET, kBase, 0);
    Text(kBase, 40, kItalicTop, "DejaVu Serif italic, at x = 40", 28, kItalicRgb, "DejaVu Serif", FW_NORMAL, 0, 1);
    screen.PutFontText(-1, -1, kWidth / 2, (kGothicTop + kGothicBottom) / 2, kGothicText, 36, 0, FW_NORMAL, 2,
                       Colour(kGothicRgb), 0, "IPAGothic", SHIFTJIS_CHARSET, kBase, 0);
    screen.PutFontText(-1, -1, kWidth / 2, (kMinchoTop + kMinchoBottom) / 2, kMinchoText, 32, 0, FW_NORMAL, 2,
                       Colour(kMinchoRgb), 1, kMinchoFace, SHIFTJIS_CHARSET, kBase, 0);
    // Escapement is in tenths of a degree (GDI), so 900 is 90 degrees and 300 is 30.
    Text(kBase, 30, 424, "escapement 900", 20, CubeRgb(5, 3, 3), "DejaVu Sans", FW_BOLD, 0, 0, ANSI_CHARSET, 900);
    Text(kBase, 70, 420, "escapement 300", 20, CubeRgb(3, 5, 3), "DejaVu Sans", FW_BOLD, 0, 0, ANSI_CHARSET, 300);
    Label(280, 410, "escapement turning");
    // The spinning line's size, measured on the scratch surface.
    screen.PutFontText(0, 0, 0, 0, kSpinText, kSpinHeight, 0, FW_BOLD, 0, Colour(kSpinRgb), 0, "IPAGothic",
                       SHIFTJIS_CHARSET, kScratch, 0);
    spinW = screen.textWidth;
    spinH = screen.textHeight;
}

void FontFrame(int t) {
    // Turned about its middle: the text starts half its width back along the
    // baseline and half its height up across it.
    const int degrees = (t * 3) % 360;
    const double c = Cos(degrees), s = Sin(degrees);
    // The start lies half the width back along the turned baseline and half the height across it.
    // Example: at 0 degrees the start is (470 - w/2, 350 - h/2); at 90 degrees it is about (470 -
    // h/2, 350 + w/2).
    const int x = int(kSpinX - spinW / 2.0 * c - spinH / 2.0 * s);
    const int y = int(kSpinY + spinW / 2.0 * s - spinH / 2.0 * c);
    screen.PutFontText(x, y, 0, 0, kSpinText, kSpinHeight, 0, FW_BOLD, 2, Colour(kSpinRgb), 0, "IPAGothic",
                       SHIFTJIS_CHARSET, kBackBuffer, degrees * 10);
}

// ---- 4. circles -------------------------------------------------------------------
void BuildCircleScene() {
    // Drawn from the largest radius down (110, 92, .., 20) so that each smaller circle paints over
    // the middle of the one before, leaving alternating white and red rings.
    const int rings[] = {Cube(5, 5, 5), Cube(5, 0, 0), Cube(5, 5, 5), Cube(5, 0, 0), Cube(5, 5, 5), Cube(5, 0, 0)};
    for (int k = 0; k < 6; ++k) screen.DrawCircle(kBase, kTargetX, kTargetY, 110 - 18 * k, rings[k]);
    Label(kTargetX - 100, kTargetY + 130, "DrawCircle, radius 110 .. 20");
    for (int k = 0; k < 12; ++k)
        screen.DrawCircle(kBase, 290 + 28 * k, 400, 3 + k, Cube(k % 6, 5 - k % 6, (k / 2) % 6));
    Label(290, 418, "radius 3 .. 14, colours from the palette");
}

void CircleFrame(int t) {
    for (int k = 0; k < 8; ++k) {
        // Eight circles 45 degrees apart on a 110-pixel orbit, turning 2 degrees a frame. y is
        // subtracted, so a growing angle turns them anticlockwise on screen. Each radius is 16
        // plus or minus up to 8.
        const double a = t * 2 + k * 45;
        const int r = 16 + int(8 * Sin(t * 5 + k * 40));
        screen.DrawCircle(kBackBuffer, kOrbitX + int(110 * Cos(a)), kOrbitY - int(110 * Sin(a)), r,
                          Cube((k + t / 20) % 6, 5 - k % 6, 3 + k % 3));
    }
    // The gold centre circle swells and shrinks between radius 30 and 54.
    screen.DrawCircle(kBackBuffer, kOrbitX, kOrbitY, 30 + Triangle(t, 24), kGold);
}

// ---- 5. a bitmap file ----------------------------------------------------------------
void BuildBitmapScene() {
    screen.LoadBitmapFile(picturePath, kPictureW, kPictureH, kPictureX, kPictureY, 0, 0, kBase);
    Label(kPictureX, kPictureY + kPictureH + 4, "LoadBitmapFile: picture.bmp, whole");
    // Blocks of the same file: the sun and the house.
    screen.LoadBitmapFile(picturePath, 100, 100, 372, 96, 194, 8, kBase);
    screen.LoadBitmapFile(picturePath, 100, 100, 496, 96, 166, 136, kBase);
    Label(372, 200, "blocks from (194, 8)");
    Label(372, 218, "and (166, 136)");
    screen.FrameRect(kBase, kPanX - 1, kPanY - 1, kPanW + 2, kPanH + 2, Grey(12));
    Label(kPanX, kPanY + kPanH + 4, "Blt, a moving source RECT");
}

void BitmapFrame(int t) {
    // sx runs over 0..120 and sy over 0..90, so the 200 x 150 source rectangle stays inside (0,
    // 0)..(320, 240).
    const int sx = 60 + int(60 * Sin(t * 1.5)), sy = 45 + int(45 * Cos(t * 2.1));
    RECT source{sx, sy, sx + kPanW, sy + kPanH};
    screen.Blt(kPanX, kPanY, &source, kBackBuffer, kArt, kPlain);
}

// ---- 6. tile font ------------------------------------------------------------------
constexpr char kScroll[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. 0123456789. ";
constexpr char kBounce[] = "TILE FONT";

void BuildTileScene() {
    // The sheet is 37 tiles of 16 pixels (592 wide), read from rows 464..479 of the tile surface.
    screen.BltFast(kSheetX, kSheetY, 0, 464, 592, 16, kBase, kTileSurface, kPlain);
    Label(kSheetX, kSheetY + 20, "the sheet: rows 464..479 of surface 2, 37 tiles");
    screen.FillRect(kBase, 0, kTileLineY - 6, kWidth, 28, Cube(1, 2, 3));
    screen.PutTileText(kBase, -1, kTileLineY, "CENTRED. 0x10 COPIES WHOLE CELLS", std::int8_t(kPlain));
    // Stripes 2 pixels tall every 4, alternating in colour by y / 4, so the keyed line shows them
    // through the tiles' index-0 pixels.
    for (int y = kKeyedLineY - 6; y < kKeyedLineY + 22; y += 4)
        screen.FillRect(kBase, 0, y, kWidth, 2, (y / 4) % 2 ? Cube(2, 0, 3) : Cube(0, 2, 3));
    screen.PutTileText(kBase, -1, kKeyedLineY, "0x11 LEAVES INDEX 0 OUT", std::int8_t(kKeyed));
    // Lower-case letters share the capitals' tiles; '.' is tile 36, and the blank draws nothing.
    screen.PutTileText(kBase, -1, kKeyedLineY + 40, "lower case abc.xyz 3.14", std::int8_t(kKeyed));
    Label(24, kScrollY - 24, "scrolling: cells not wholly on the surface are left out");
}

void TileFrame(int t) {
    // Pixel length of the text without its terminating zero. x falls from kWidth to 1 - length, so
    // the text enters at the right and leaves wholly past the left edge before it wraps.
    const int length = int(sizeof kScroll - 1) * 16;
    screen.PutTileText(kBackBuffer, kWidth - (t * 3) % (kWidth + length), kScrollY, kScroll, std::int8_t(kKeyed));
    char one[2] = {0, 0};
    const int n = int(sizeof kBounce - 1);
    // One PutTileText per letter, so each letter can have its own height on a sine wave, 30
    // degrees apart. n letters of 16 pixels are centred: for n = 9 the first starts at 320 - 72 =
    // 248.
    for (int i = 0; i < n; ++i) {
        one[0] = kBounce[i];
        const int y = kBounceY + int(14 * Sin(t * 6 + i * 30));
        screen.PutTileText(kBackBuffer, kWidth / 2 - 8 * n + 16 * i, y, one, std::int8_t(kKeyed));
    }
}

// ---- 7. rotation -------------------------------------------------------------------
void BuildRotationScene() {
    Label(48, 330, "the emblem, 128 x 128");
    Label(380, 400, "a block of the picture");
}

void RotationFrame(int t) {
    // The emblem turns 3 degrees a frame and a 200 x 150 block of the picture turns 2 degrees a
    // frame the other way; both are drawn onto the back buffer each frame.
    screen.RotateCopy(80, 150, kArtEmblemX, kArtEmblemY, kEmblemSize, kEmblemSize, t * 3, kBackBuffer, kArt);
    screen.RotateCopy(380, 180, 60, 45, 200, 150, -t * 2, kBackBuffer, kArt);
    Status("ANGLE %d", (t * 3) % 360);
}

// ---- 8. dither ----------------------------------------------------------------------
// The picture comes in over 16 stages, one level each, then the background
// goes back in the same way; the 4 x 4 cell on the right shows the order.
constexpr int kOrderX = 520, kOrderY = 150, kOrderCell = 24;
// Each level 0..15 appears once, so one cell position in every 4 x 4 block belongs to each stage.
constexpr int kOrder[4][4] = {{0, 8, 2, 11}, {12, 4, 15, 7}, {3, 10, 1, 9}, {14, 6, 13, 5}};

void BuildDitherScene() {
    // The scratch area starts as a copy of the background, so the first stages show the picture
    // coming in over it.
    screen.BltFast(kEffectX, kEffectY, kEffectX, kEffectY, 320, 240, kScratch, kBase, kPlain);
    char n[4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            screen.FrameRect(kBase, kOrderX + x * kOrderCell, kOrderY + y * kOrderCell, kOrderCell + 1, kOrderCell + 1,
                             Grey(10));
            std::snprintf(n, sizeof n, "%d", kOrder[y][x]);
            screen.PutFontText(-1, -1, kOrderX + x * kOrderCell + kOrderCell / 2 + 1,
                               kOrderY + y * kOrderCell + kOrderCell / 2 + 1, n, 14, 0, FW_NORMAL, 0,
                               Colour(CubeRgb(4, 4, 4)), 0, "DejaVu Sans", ANSI_CHARSET, kBase, 0);
        }
    Label(kOrderX - 8, kOrderY + 4 * kOrderCell + 8, "level order");
    Label(kOrderX - 8, kOrderY + 4 * kOrderCell + 26, "in each 4 x 4");
}

void DitherFrame(int t) {
    // One stage every 4 frames; the 32 stages repeat every 128 frames. Example: t = 70 gives step
    // 17, level 1, the background's second stage.
    const int step = (t / 4) % 32;  // 0..15 the picture in, 16..31 the background back
    const int level = step % 16;
    if (step < 16)
        screen.DitherCopy(kEffectX, kEffectY, kArtPictureX, kArtPictureY, 320, 240, kScratch, kArt, std::int8_t(level),
                          kPlain);
    else
        screen.DitherCopy(kEffectX, kEffectY, kEffectX, kEffectY, 320, 240, kScratch, kBase, std::int8_t(level),
                          kPlain);
    // The scratch surface keeps every stage drawn so far, and its area is copied to the back
    // buffer each frame. The cell of the current level is outlined in gold.
    screen.BltFast(kEffectX, kEffectY, kEffectX, kEffectY, 320, 240, kBackBuffer, kScratch, kPlain);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (kOrder[y][x] == level)
                screen.FrameRect(kBackBuffer, kOrderX + x * kOrderCell, kOrderY + y * kOrderCell, kOrderCell + 1,
                                 kOrderCell + 1, kGold);
    Status("LEVEL %d", level);
}

// ---- 9. wave -------------------------------------------------------------------------
// Rows that the wave spreads apart leave gaps, which show the picture as it
// lies beneath: it is copied there unchanged first.
void BuildWaveScene() {
    // The outline lies 1 pixel outside the 320 x 240 effect area.
    screen.FrameRect(kBase, kEffectX - 1, kEffectY - 1, 322, 242, Grey(12));
    screen.BltFast(kEffectX, kEffectY, kArtPictureX, kArtPictureY, 320, 240, kBase, kArt, kPlain);
    Label(kEffectX, kEffectY + 250, "rows move along a sine wave,");
    Label(kEffectX, kEffectY + 270, "clipped to the outlined rectangle");
}

void WaveFrame(int t) {
    screen.SetClipRect(kEffectX, kEffectY, kEffectX + 320, kEffectY + 240);
    // Phase advances 8 degrees a frame at frequency 5. Amplitude is 4 + Triangle(t, 48) / 4, which
    // runs from 4 to 16 and back.
    screen.WaveBlt(kEffectX, kEffectY, kArtPictureX, kArtPictureY, 320, 240, kBackBuffer, kArt, kPlain, float(t * 8),
                   5.0f, 4.0f + float(Triangle(t, 48)) / 4.0f);
    screen.SetClipRect(0, 0, kWidth, kHeight);
    Status("PHASE %d", (t * 8) % 360);
}

// ---- 10. mosaic ----------------------------------------------------------------------
void BuildMosaicScene() { Label(kEffectX, kEffectY + 250, "every cell takes its top-left pixel"); }

void MosaicFrame(int t) {
    // Cell size grows from 1 to 16, one step every 5 frames, then starts again.
    const int cell = 1 + (t / 5) % 16;
    screen.MosaicCopy(kEffectX, kEffectY, kArtPictureX, kArtPictureY, 320, 240, kBackBuffer, kArt, cell);
    Status("CELL %d", cell);
}

// ---- 11. input: game controllers ---------------------------------------------------
// The four XInput slots, each a panel: the pad's name, both sticks as a dot in
// a square, the triggers as bars, a box per button (lit while held) and the
// cross; below, what the joystick calls read of identifiers 0..3.
constexpr const char* kPadButtonNames[] = {"A", "B", "X", "Y", "LB", "RB", "Bk", "St", "LS", "RS"};
// Same order as kPadButtonNames: entry i of each names the same button.
constexpr WORD kPadButtonBits[] = {XINPUT_GAMEPAD_A,
                                   XINPUT_GAMEPAD_B,
                                   XINPUT_GAMEPAD_X,
                                   XINPUT_GAMEPAD_Y,
                                   XINPUT_GAMEPAD_LEFT_SHOULDER,
                                   XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                   XINPUT_GAMEPAD_BACK,
                                   XINPUT_GAMEPAD_START,
                                   XINPUT_GAMEPAD_LEFT_THUMB,
                                   XINPUT_GAMEPAD_RIGHT_THUMB};

// The last characters typed, as sent (code page bytes), for the input scene.
char typed[48] = "";

// Panels 146 wide at a 154 step, 8 pixels apart; the four end at x = 624.
void BuildInputScene() {
    char line[32];
    for (int slot = 0; slot < kPadSlots; ++slot) {
        const int x = kPadX + slot * kPadStep;
        screen.FillRect(kBase, x, kPadY, kPadW, kPadH, kBandIndex);
        std::snprintf(line, sizeof line, "XInput slot %d", slot);
        Label(x + 6, kPadY + 4, line);
        for (int stick = 0; stick < 2; ++stick)
            screen.FrameRect(kBase, x + kStickX + stick * kStickStep, kPadY + kStickY, kStickBox, kStickBox,
                             kUnlitIndex);
        for (int i = 0; i < 10; ++i) {
            const int bx = x + kButtonX + (i % 5) * kButtonStep, by = kPadY + kButtonY + (i / 5) * kButtonStep;
            screen.FrameRect(kBase, bx, by, kButtonBox, kButtonBox, kUnlitIndex);
        }
        for (int i = 0; i < 2; ++i)  // the triggers
            screen.FrameRect(kBase, x + kTriggerX + i * 10 - 1, kPadY + kStickY - 1, 8, kTriggerH + 2, kUnlitIndex);
    }
    Label(kPadX, kJoyY - 22, "joyGetPosEx(id, JOY_RETURNALL): X Y Z R U, buttons, point of view");
}

void InputFrame(int t) {
    char line[96];
    for (int slot = 0; slot < kPadSlots; ++slot) {
        const int x = kPadX + slot * kPadStep, y = kPadY;
        XINPUT_STATE state;
        // A slot whose call does not return ERROR_SUCCESS is shown as empty; the rest of its panel
        // stays as the base drew it.
        if (XInputGetState(DWORD(slot), &state) != ERROR_SUCCESS) {
            Text(kBackBuffer, x + 6, y + 24, "empty", 14, CubeRgb(3, 3, 3));
            continue;
        }
        const XINPUT_GAMEPAD& g = state.Gamepad;
        std::snprintf(line, sizeof line, "packet %u", unsigned(state.dwPacketNumber));
        Text(kBackBuffer, x + 6, y + 24, line, 14, CubeRgb(5, 5, 3));
        const SHORT sticks[2][2] = {{g.sThumbLX, g.sThumbLY}, {g.sThumbRX, g.sThumbRY}};
        for (int stick = 0; stick < 2; ++stick) {
            const int bx = x + kStickX + stick * kStickStep, by = y + kStickY;
            // A stick value from -32768..32767 is shifted to 0..65535 and scaled to 0..41, so the
            // 4-pixel dot stays inside the 48-pixel box. Y is taken from 32767 because the pad
            // counts up as positive and the screen counts down.
            const int dx = (sticks[stick][0] + 32768) * (kStickBox - 6) / 65536;
            const int dy = (32767 - sticks[stick][1]) * (kStickBox - 6) / 65536;  // up is up
            screen.FillRectIndex(kBackBuffer, bx + 1 + dx, by + 1 + dy, 4, 4, BYTE(kGold));
        }
        const BYTE triggers[2] = {g.bLeftTrigger, g.bRightTrigger};
        for (int i = 0; i < 2; ++i) {
            // 0..255 becomes a bar 0..48 tall, growing upward from the bottom of its frame.
            const int h = triggers[i] * kTriggerH / 255;
            screen.FillRect(kBackBuffer, x + kTriggerX + i * 10, y + kStickY + kTriggerH - h, 6, h, Cube(5, 2, 0));
        }
        for (int i = 0; i < 10; ++i) {
            const int bx = x + kButtonX + (i % 5) * kButtonStep, by = y + kButtonY + (i / 5) * kButtonStep;
            if (g.wButtons & kPadButtonBits[i])
                screen.FillRect(kBackBuffer, bx + 1, by + 1, kButtonBox - 2, kButtonBox - 2, Cube(0, 5, 1));
            Text(kBackBuffer, bx + 3, by + 3, kPadButtonNames[i], 11, CubeRgb(5, 5, 5));
        }
        // The cross: a dot towards each direction held.
        const int cx = x + kCrossX, cy = y + kCrossY;
        screen.FrameRect(kBackBuffer, cx - 12, cy - 12, 24, 24, kUnlitIndex);
        // Opposite directions held together cancel, leaving the dot in the middle.
        const int ox =
            ((g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) ? 8 : 0) - ((g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) ? 8 : 0);
        const int oy =
            ((g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) ? 8 : 0) - ((g.wButtons & XINPUT_GAMEPAD_DPAD_UP) ? 8 : 0);
        screen.FillRectIndex(kBackBuffer, cx - 2 + ox, cy - 2 + oy, 4, 4, BYTE(kGold));
    }
    for (UINT id = 0; id < UINT(kPadSlots); ++id) {
        JOYINFOEX info{};
        info.dwSize = sizeof info;
        info.dwFlags = JOY_RETURNALL;
        JOYCAPSA caps{};
        // If either call fails, the line shows only the identifier and a dash.
        if (joyGetPosEx(id, &info) != JOYERR_NOERROR || joyGetDevCapsA(id, &caps, sizeof caps) != JOYERR_NOERROR) {
            std::snprintf(line, sizeof line, "%u  -", unsigned(id));
        } else {
            // The name is padded or cut to 20 characters. The point of view is in hundredths of a
            // degree, so /100 gives whole degrees. The buttons are shown as three hex digits.
            std::snprintf(line, sizeof line, "%u  %-20.20s %5u %5u %5u %5u %5u  %03X  %s", unsigned(id), caps.szPname,
                          unsigned(info.dwXpos), unsigned(info.dwYpos), unsigned(info.dwZpos), unsigned(info.dwRpos),
                          unsigned(info.dwUpos), unsigned(info.dwButtons),
                          info.dwPOV == JOY_POVCENTERED ? "centred" : std::to_string(info.dwPOV / 100).c_str());
        }
        Text(kBackBuffer, kPadX, kJoyY + int(id) * 18, line, 14, CubeRgb(4, 5, 5), "DejaVu Sans Mono");
    }
    // The calls are made every frame: a marker sweeps along under the lines at each poll.
    screen.FillRectIndex(kBackBuffer, kPadX + (t * 4) % (kWidth - 2 * kPadX - 24), kJoyY + 76, 24, 6, BYTE(kGold));
    // What the keyboard layout and input method made of the keys (WM_CHAR).
    std::snprintf(line, sizeof line, "WM_CHAR: %s", typed);
    Text(kBackBuffer, kPadX, kJoyY + 88, line, 14, CubeRgb(4, 5, 5), "IPAGothic", FW_NORMAL, 0, 0, DEFAULT_CHARSET);
    Status("POLL %d", t);
}

}  // namespace

// Converts the colour and hands every other setting to PutFontText as given.
void Text(SurfaceId id, int x, int y, const char* text, int height, Rgb colour, const char* face, int weight,
          int shadow, int italic, DWORD charSet, int escapement) {
    screen.PutFontText(x, y, kWidth / 2, 0, text, height, 0, weight, shadow, Colour(colour), italic, face, charSet, id,
                       escapement);
}

// Labels go on the base surface, so they are drawn once when the scene is built, not every frame.
void Label(int x, int y, const char* text) { Text(kBase, x, y, text, 15, CubeRgb(4, 4, 4)); }

// The tile font has no minus sign: any byte without a tile, '-' included, leaves its cell blank.
// The line holds at most 31 characters.
void Status(const char* format, int value) {
    char line[32];
    std::snprintf(line, sizeof line, format, value);
    screen.PutTileText(kBackBuffer, 24, kContentBottom - 24, line, std::int8_t(kKeyed));
}

// Bytes 0x80 and up are kept, so code-page characters come through as they were sent.
void Typed(BYTE character) {
    if (character < 0x20 || character == 0x7F) return;  // control characters
    std::size_t n = std::strlen(typed);
    // Holds up to 47 characters: at n = 47 the line empties and the new character starts it again.
    if (n + 1 >= sizeof typed) n = 0, typed[0] = 0;  // full: a new line
    typed[n] = char(character);
    typed[n + 1] = 0;
}

// Draws the parts common to every scene onto the base surface, then the scene's own content. The
// 12 indicator boxes end at x = 248, just left of the help line at 252.
void BuildBase(int scene) {
    const Scene& s = kScenes[scene];
    screen.Fill(kBase, kBackgroundIndex);
    screen.FillRect(kBase, 0, 0, kWidth, kCaptionBandH, kBandIndex);
    screen.FillRect(kBase, 0, kBottomBandY, kWidth, kHeight - kBottomBandY, kBandIndex);
    screen.PutFontText(-1, -1, kWidth / 2, kCaptionBandH / 2, s.caption, 26, 0, FW_BOLD, 2, Colour(kCaptionRgb), 0,
                       "DejaVu Sans", ANSI_CHARSET, kBase, 0);
    screen.PutFontText(-1, kNoteY, kWidth / 2, 0, s.note, 17, 0, FW_NORMAL, 1, RGB(204, 255, 255), 0, "DejaVu Sans",
                       ANSI_CHARSET, kBase, 0);
    for (int k = 0; k < kSceneCount; ++k) {
        const int x = kIndicatorX + k * kIndicatorStep;
        if (k == scene)
            screen.FillRectIndex(kBase, x, kIndicatorY, kIndicatorBox, kIndicatorBox, BYTE(kGold));
        else
            screen.FrameRect(kBase, x, kIndicatorY, kIndicatorBox, kIndicatorBox, kUnlitIndex);
    }
    // Plain text in the surface's own DC: the default font, black on white.
    screen.PutText(kBase, kHelpX, kHelpY, "Left/Right: scenes  1..0: jump  Esc: end");
    // Last, so the scene's content lies over the background.
    s.build();
}

// Copying the whole base first wipes the previous frame's moving parts. BuildBase must already
// have run for the same scene.
void DrawFrame(int scene, int t) {
    screen.BltFast(0, 0, 0, 0, kWidth, kHeight, kBackBuffer, kBase, kPlain);
    kScenes[scene].frame(t);
}

void DrawArt() {
    // Everything the effect scenes copy from: the picture, the emblem and the ball, each at its
    // own place on the art surface.
    screen.LoadBitmapFile(picturePath, 320, 240, kArtPictureX, kArtPictureY, 0, 0, kArt);
    // The emblem: rings and two letters on index 0, which the rotation leaves out.
    const int cx = kArtEmblemX + kEmblemSize / 2, cy = kArtEmblemY + kEmblemSize / 2;
    screen.ClearRect(kArt, kArtEmblemX, kArtEmblemY, kEmblemSize, kEmblemSize);
    // Filled circles: the blue one over the gold leaves a gold ring 8 pixels wide.
    screen.DrawCircle(kArt, cx, cy, 60, kGold);
    screen.DrawCircle(kArt, cx, cy, 52, Cube(1, 1, 4));
    screen.FillRect(kArt, cx - 58, cy - 3, 116, 6, kGold);
    screen.PutFontText(-1, -1, cx, cy, "qz", 64, 0, FW_BOLD, 3, RGB(255, 255, 255), 0, "DejaVu Sans", ANSI_CHARSET,
                       kArt, 0);
    // The ball, with a highlight.
    const int bx = kArtBallX + kArtBallSize / 2, by = kArtBallY + kArtBallSize / 2;
    // Cleared first, so the corners around the ball stay index 0 and keyed copies leave them out.
    screen.ClearRect(kArt, kArtBallX, kArtBallY, kArtBallSize, kArtBallSize);
    screen.DrawCircle(kArt, bx, by, 30, Cube(5, 1, 0));
    screen.DrawCircle(kArt, bx - 9, by - 9, 9, Cube(5, 4, 3));
}

// The position in this table is the scene number used by BuildBase, DrawFrame and the indicator.
// Only the palette and sound scenes have a leave function; the rest hold nullptr there.
const Scene kScenes[kSceneCount] = {
    {"1  Palette file", "LoadPalette   Lock / lockedBits   SetBrightness   SetEntry   ColorToIndex", BuildPaletteScene,
     PaletteFrame, LeavePaletteScene},
    {"2  Fills, outlines, clipped copies",
     "Fill   FillRect   FillRectIndex   ClearRect   FrameRect   SetClipRect   BltClipped", BuildFillScene, FillFrame,
     nullptr},
    {"3  Font text", "PutFontText: faces, shadow, centring, bold, italic, escapement", BuildFontScene, FontFrame,
     nullptr},
    {"4  Filled circles", "DrawCircle(id, x, y, radius, colourIndex)", BuildCircleScene, CircleFrame, nullptr},
    {"5  Bitmap file", "LoadBitmapFile(path, w, h, dstX, dstY, srcX, srcY, id)   Blt", BuildBitmapScene, BitmapFrame,
     nullptr},
    {"6  Tile font", "PutTileText(id, x, y, text, flags): 16 x 16 tiles, one BltFast each", BuildTileScene, TileFrame,
     nullptr},
    {"7  Rotation", "RotateCopy(..., angle, dstSurface, srcSurface)", BuildRotationScene, RotationFrame, nullptr},
    {"8  Dither", "DitherCopy(..., level 0..15, flags)", BuildDitherScene, DitherFrame, nullptr},
    {"9  Wave", "WaveBlt(..., phase, frequency, amplitude)", BuildWaveScene, WaveFrame, nullptr},
    {"10  Mosaic", "MosaicCopy(..., cell)", BuildMosaicScene, MosaicFrame, nullptr},
    {"11  Input: game controllers", "XInputGetState   joyGetPosEx   joyGetDevCapsA", BuildInputScene, InputFrame,
     nullptr},
    {"12  Sound", "DirectSound buffers   PlaySoundA   mciSendStringA   midiOutShortMsg", BuildSoundScene, SoundFrame,
     LeaveSoundScene},
};

}  // namespace showcase
