// The showcase's scenes. Each draws its still parts once onto the base surface
// and animates, frame by frame, onto the back buffer over a copy of the base.
#pragma once

#include "display/screen.h"
#include "examples/showcase/layout.h"

namespace showcase {

// Surfaces of the 640 x 480 display.
constexpr SurfaceId kBackBuffer = 1;
constexpr SurfaceId kTileSurface = 2;  // the tile sheet lies on its rows 464..479
constexpr SurfaceId kBase = 3;         // the current scene's still picture
constexpr SurfaceId kArt = 4;          // picture, emblem and ball (index 0 around them)
constexpr SurfaceId kScratch = 5;      // effects that build up over frames
constexpr int kSurfaceCount = 6;

// Where the art lies on surface kArt.
constexpr int kArtPictureX = 0, kArtPictureY = 0;  // picture.bmp, 320 x 240
constexpr int kArtEmblemX = 320, kArtEmblemY = 0;  // 128 x 128
constexpr int kArtBallX = 448, kArtBallY = 0, kArtBallSize = 64;

struct Scene {
    const char* caption;   // code page 932
    const char* note;      // the operations shown
    void (*build)();       // the still parts, onto kBase (the caption and bands are drawn already)
    void (*frame)(int t);  // frame t onto kBackBuffer, over a copy of kBase
    void (*leave)();       // undoes what the scene changed outside its surfaces; may be null
};

extern const Scene kScenes[];

// Assets, by full path (set before the first scene is built).
extern char palettePath[256], picturePath[256], tilesPath[256], blipPath[256], tunePath[256];
// Sets every asset's path to its file in `dir`.
void SetAssetDirectory(const char* dir);

// Draws the emblem and the ball onto kArt and loads the picture there.
void DrawArt();

// Scene `scene` (0..kSceneCount - 1) onto kBase: the caption band with its caption and note,
// the content background, the bottom band with the scene indicator and the
// keys, then the scene's still parts.
void BuildBase(int scene);
// Frame t of `scene` onto the back buffer (not yet shown): a copy of kBase
// and the scene's moving parts.
void DrawFrame(int scene, int t);

// A character the window was sent (WM_CHAR, a byte in the active code page):
// the input scene shows the last ones typed.
void Typed(BYTE character);
// MM_MCINOTIFY reached the window: the sound scene plays its tune again when
// it has played to the end (MCI_NOTIFY_SUCCESSFUL) and music is on.
void MusicNotified(WPARAM flags);

// ---- for the scene files ----
// Text in a font made for the call, onto surface id; x = -1 centres on the
// display's middle.
void Text(SurfaceId id, int x, int y, const char* text, int height, Rgb colour, const char* face = "DejaVu Sans",
          int weight = FW_NORMAL, int shadow = 0, int italic = 0, DWORD charSet = ANSI_CHARSET, int escapement = 0);
// A small light label on the base surface.
void Label(int x, int y, const char* text);
// A line of tile text onto the back buffer, keyed over what is there.
void Status(const char* format, int value);

// The sound scene (sound_scene.cpp).
void BuildSoundScene();
void SoundFrame(int t);
void LeaveSoundScene();

}  // namespace showcase
