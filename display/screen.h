// qz: the display object and its surface table.
//
// One global object, `screen`, owns the display: a DirectDraw object, a table of
// up to 15 surfaces named by small ids, a palette and (windowed) a clipper.
//
//   id 0   the primary surface (full screen: front of a flipping chain;
//          windowed: the desktop, with a clipper bound to the main window)
//   id 1   the back buffer (windowed: an off-screen surface copied into the
//          window by Present)
//   id 2+  work surfaces of display size in system memory
//
// Pixels: every surface holds one byte per pixel, a palette index. While surface
// `id` is locked, pixel (x, y) is lockedBits[id][y * lockedPitch[id] + x].
// Index 0 is the clear colour and, once a palette file is loaded, the
// transparent colour of colour-keyed copies (flags 0x11).
//
// Ids are not range-checked by the original design; here an id outside 0..14,
// or one whose surface does not exist, makes an operation do nothing.
//
// Rectangles are x, y, w, h and become RECT {x, y, x + w, y + h}: right and
// bottom exclusive. Copies take the destination position first, the source
// geometry next, then dstSurface, srcSurface and the BltFast flag word
// (0x10 plain, 0x11 colour-keyed).
#pragma once

#include <cstdint>

#include "platform/platform.h"

using SurfaceId = std::int32_t;
constexpr int kMaxSurfaces = 15;

class Screen {
public:
    Screen();  // static construction only; there is no destructor

    // ---- start-up and shutdown ----
    // Opens the display; 1 on success, 0 when a step failed (what was made is
    // kept for Destroy). A refused full-screen display mode ends the program.
    std::int32_t Create(HWND window, std::int32_t width, std::int32_t height, std::int32_t fullScreen,
                        std::int32_t bitsPerPixel, std::int32_t surfaceCount);
    void Destroy();             // clears and releases everything; safe in any state
    void UpdateWindowOffset();  // windowed: where the picture lies on the desktop
    void SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    // ---- surface access, copies, presentation ----
    // Lock records the pixel address and pitch in lockedBits[id] / lockedPitch[id];
    // a refused lock records null and 0. Unlock hands back the address the last
    // Lock of that id recorded in lockDesc[id] (not lockedBits, which a
    // full-screen Present exchanges for ids 0 and 1).
    void Lock(SurfaceId id);
    void Unlock(SurfaceId id);
    void Clear(SurfaceId id);  // whole surface to index 0
    // Unclipped 1:1 copy; a rectangle not wholly inside its surface draws nothing.
    void BltFast(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                 std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, DWORD flags);
    void Blt(std::int32_t dstX, std::int32_t dstY, RECT* srcRect, SurfaceId dstSurface, SurfaceId srcSurface,
             DWORD flags);
    // Text in the surface's default DC: default font, black on opaque white.
    void PutText(SurfaceId id, std::int32_t x, std::int32_t y, const char* text);
    void Present();  // full screen: flip (and exchange lockedBits[0]/[1]); windowed: copy id 1 into the window
    void RestoreLost();
    void WaitVerticalBlank();

    // ---- fills, outlines, clipped copies ----
    void Fill(SurfaceId id, DWORD colour);
    void FillRect(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, DWORD colour);
    void FillRectIndex(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, BYTE index);
    void ClearRect(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // One-pixel outline of the rectangle after clipping to the clip rectangle.
    void FrameRect(SurfaceId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, DWORD colour);
    // Clips a copy against the clip rectangle, writing through the references;
    // true when nothing is left to draw.
    bool ClipBlit(std::int32_t& dstX, std::int32_t& dstY, std::int32_t& srcX, std::int32_t& srcY, std::int32_t& w,
                  std::int32_t& h);
    void BltClipped(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                    std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, DWORD flags);

    // ---- GDI drawing ----
    // Text in a font created for the call; x or y = -1 centres on centreX / centreY.
    // Ends the program ("font") when the font cannot be created.
    void PutFontText(std::int32_t x, std::int32_t y, std::int32_t centreX, std::int32_t centreY, const char* text,
                     std::int32_t fontHeight, std::int32_t fontWidth, std::int32_t fontWeight, std::int32_t shadow,
                     COLORREF colour, std::int32_t italic, const char* faceName, std::int32_t charSet, SurfaceId id,
                     std::int32_t escapement);
    void DrawCircle(SurfaceId id, std::int32_t centreX, std::int32_t centreY, std::int32_t radius,
                    std::int32_t colourIndex);
    // Copies a block of a BMP file onto the surface; ends the program when the
    // file cannot be loaded.
    void LoadBitmapFile(const char* path, std::int32_t w, std::int32_t h, std::int32_t dstX, std::int32_t dstY,
                        std::int32_t srcX, std::int32_t srcY, SurfaceId id);
    BYTE ColorToIndex(COLORREF colour);  // the index GDI writes for colour (probe on surface 1)

    // ---- tile-font text (16 x 16 tiles on rows 464..479 of surface 2) ----
    void PutTileText(SurfaceId id, std::int32_t x, std::int32_t y, const char* text, std::int8_t flags);

    // ---- software pixel effects ----
    void RotateCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                    std::int32_t h, std::int32_t angle, SurfaceId dstSurface, SurfaceId srcSurface);
    void DitherCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                    std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, std::int8_t level, DWORD flags);
    void WaveBlt(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                 std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, DWORD flags, float phase, float frequency,
                 float amplitude);
    void MosaicCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t srcX, std::int32_t srcY, std::int32_t w,
                    std::int32_t h, SurfaceId dstSurface, SurfaceId srcSurface, std::int32_t cell);

    // ---- palette files ----
    // Reads the 256-entry colour table at byte 54 of a BMP file into both palette
    // stores, sends it and sets colour key 0 on the surfaces; ends the program
    // when the file cannot be opened.
    void LoadPalette(const char* path);

    // ---- members, in declaration order ----
    RECT bounds;
    DDBLTFX clearFx;
    DDBLTFX fillFx;
    DDSURFACEDESC lockDesc[kMaxSurfaces];
    std::int32_t surfaceCount;
    std::int32_t clipLeft, clipTop, clipRight, clipBottom;
    std::int32_t width, height;
    std::int32_t fullScreen;
    std::int32_t textWidth, textHeight;
};

// ---- display globals -------------------------------------------------------------
extern Screen screen;
extern IDirectDraw* ddraw;
extern IDirectDrawSurface* surfaces[kMaxSurfaces];
extern IDirectDrawPalette* palette;
extern IDirectDrawClipper* clipper;
extern HWND hwnd;
extern std::int32_t windowOffsetX, windowOffsetY;
extern BYTE* lockedBits[kMaxSurfaces];
extern std::int32_t lockedPitch[kMaxSurfaces];
extern PALETTEENTRY masterPalette[256];
extern PALETTEENTRY workPalette[256];

// The surface behind id, or null for an id outside the table or one with no
// surface.
inline IDirectDrawSurface* SurfaceAt(SurfaceId id) { return (id >= 0 && id < kMaxSurfaces) ? surfaces[id] : nullptr; }
