// The showcase's screen layout and colours: where every scene puts what. The
// end-to-end check reads its screenshots by these same numbers.
#pragma once

namespace showcase {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSceneCount = 12;

// ---- the palette (assets/palette.bmp) ----
// 0..9 black (0 is the colour key), 10..25 greys 15..240, 26..241 a 6x6x6
// colour cube with levels 0, 51, .., 255, 242..245 accents, 246..255 white.
constexpr int Grey(int k) { return 10 + k; }                                 // k 0..15: 15 * (k + 1)
constexpr int Cube(int r, int g, int b) { return 26 + 36 * r + 6 * g + b; }  // levels 0..5
constexpr int kOrange = 242, kPink = 243, kSky = 244, kGold = 245;

struct Rgb {
    int r, g, b;
};
constexpr Rgb CubeRgb(int r, int g, int b) { return {51 * r, 51 * g, 51 * b}; }
constexpr Rgb kGoldRgb{255, 215, 0};

// ---- every scene ----
// A caption band on top, the content between, and a band at the bottom with
// the scene indicator (one box per scene, the current one filled) and the keys.
constexpr int kCaptionBandH = 40;
constexpr int kNoteY = 48;  // the line naming the operations shown
constexpr int kContentTop = 72, kContentBottom = 436;
constexpr int kBottomBandY = 444;
constexpr int kIndicatorX = 12, kIndicatorY = 454, kIndicatorBox = 16, kIndicatorStep = 20;
constexpr int kHelpX = 252, kHelpY = 452;

constexpr int kBandIndex = Cube(0, 0, 2);        // both bands
constexpr int kBackgroundIndex = Cube(0, 1, 2);  // the content area
constexpr int kUnlitIndex = Grey(9);             // outlines of the other scenes' boxes
constexpr Rgb kBandRgb = CubeRgb(0, 0, 2);
constexpr Rgb kBackgroundRgb = CubeRgb(0, 1, 2);
constexpr Rgb kCaptionRgb{255, 255, 255};

// ---- scene 1: the palette ----
constexpr int kGridX = 192, kGridY = 84, kGridCell = 16;  // 16 x 16 swatches of 16 x 16 pixels

// ---- scene 2: fills, outlines, clipped copies ----
constexpr int kRedX = 24, kRedY = 96, kSwatchW = 120, kSwatchH = 64;
constexpr int kGreenX = 160, kGreenY = 96;
constexpr int kHoleX = 24, kHoleY = 200;  // a blue fill with a cleared hole in it
constexpr int kFramesX = 160, kFramesY = 200;
constexpr int kClipPanelX = 320, kClipPanelY = 96, kClipPanelW = 296, kClipPanelH = 320;
constexpr Rgb kRedRgb = CubeRgb(5, 0, 0), kGreenRgb = CubeRgb(0, 4, 0), kBlueRgb = CubeRgb(0, 2, 5);

// ---- scene 3: font text ----
// Bands (top, bottom) holding one line each, and their colours.
constexpr int kLatinTop = 84, kLatinBottom = 124;
constexpr int kItalicTop = 128, kItalicBottom = 164;
constexpr int kGothicTop = 170, kGothicBottom = 214;
constexpr int kMinchoTop = 220, kMinchoBottom = 260;
constexpr int kSpinX = 470, kSpinY = 350;  // the spinning line turns about this point
constexpr Rgb kLatinRgb = CubeRgb(5, 4, 0), kItalicRgb = CubeRgb(3, 5, 5), kGothicRgb{255, 255, 255},
              kMinchoRgb{255, 105, 180}, kSpinRgb = CubeRgb(5, 5, 1);

// ---- scene 4: circles ----
constexpr int kTargetX = 130, kTargetY = 250;  // concentric rings, centre in kTargetCentreRgb
constexpr Rgb kTargetCentreRgb = CubeRgb(5, 0, 0);
constexpr int kOrbitX = 450, kOrbitY = 250;

// ---- scene 5: a bitmap file ----
constexpr int kPictureX = 24, kPictureY = 96, kPictureW = 320, kPictureH = 240;
constexpr int kPanX = 396, kPanY = 236, kPanW = 200, kPanH = 150;  // Blt of a moving source rectangle

// ---- scene 6: tile font ----
constexpr int kSheetX = 24, kSheetY = 88;  // the whole sheet, 592 x 16
constexpr int kTileLineY = 140, kKeyedLineY = 196, kScrollY = 300, kBounceY = 370;
constexpr Rgb kTileTopRgb = CubeRgb(5, 5, 1), kTileBottomRgb = CubeRgb(5, 3, 0);

// ---- scenes 7..10: effects, all on the picture or the emblem ----
constexpr int kEffectX = 160, kEffectY = 120;  // a 320 x 240 block
constexpr int kEmblemSize = 128;

// ---- scene 11: game controllers ----
// Four panels, one per XInput slot, and the joystick calls' lines below them.
constexpr int kPadSlots = 4;
constexpr int kPadX = 16, kPadY = 84, kPadW = 146, kPadH = 200, kPadStep = 154;
constexpr int kStickX = 8, kStickY = 48, kStickBox = 48, kStickStep = 56;  // inside a panel
constexpr int kTriggerX = 116, kTriggerH = 48;
constexpr int kButtonX = 8, kButtonY = 108, kButtonBox = 24, kButtonStep = 27;
constexpr int kCrossX = 73, kCrossY = 180;
constexpr int kJoyY = 314;

// ---- scene 12: sound ----
// Three effects, a row each with a lamp and a play cursor for each of their
// buffers; the PlaySoundA line; the looping drone's waveform with its play
// cursor, its settings and its pan; the music's line and its progress.
constexpr int kSoundPanelX = 24, kSoundPanelW = 592;
constexpr int kEffectRowY = 102, kEffectRowStep = 26;
constexpr int kLampX = 300, kLampStep = 78, kLampW = 70, kLampH = 18;
constexpr int kBlipY = 184;
constexpr int kDroneY = 212, kDroneH = 72;  // the waveform
constexpr int kDroneTextY = 290, kPanBarY = 312, kPanBarH = 6;
constexpr int kMusicY = 330, kMusicBarY = 392, kMusicBarH = 8;
constexpr Rgb kCursorRgb = kGoldRgb;

}  // namespace showcase
