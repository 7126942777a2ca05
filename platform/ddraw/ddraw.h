// DirectDraw, as the framework uses it, held entirely in memory.
//
// Every surface is 8 bits per pixel with its own memory and a pitch equal to its
// width (a 320-wide surface has pitch 320). The effects the framework relies on
// are exact:
//   - a colour fill sets every pixel of its rectangle to the low 8 bits of
//     dwFillColor;
//   - BltFast copies 1:1 and refuses a source or destination rectangle that is
//     empty, inverted or not wholly inside its surface (DDERR_INVALIDRECT,
//     nothing drawn); with DDBLTFAST_SRCCOLORKEY source pixels equal to the
//     source surface's colour key are left out;
//   - Flip exchanges the memory of the front and back buffer;
//   - Lock hands out the pixel address and pitch.
// The primary surface is what the host shows: after a flip, after a blit, fill,
// unlock or DC release on the primary, and after a change of the palette
// attached to it.
#pragma once

#include <vector>

#include "platform/types.h"

// ---- result codes -------------------------------------------------------------
constexpr HRESULT DD_OK = 0;
constexpr HRESULT MakeDdResult(int code) { return HRESULT(0x88760000u | unsigned(code)); }
constexpr HRESULT DDERR_GENERIC = HRESULT(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = HRESULT(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DDERR_UNSUPPORTED = HRESULT(0x80004001u);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdResult(130);
constexpr HRESULT DDERR_INVALIDRECT = MakeDdResult(150);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdResult(215);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdResult(225);
constexpr HRESULT DDERR_NOFLIPHW = MakeDdResult(230);
constexpr HRESULT DDERR_NOSTRETCHHW = MakeDdResult(310);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDdResult(450);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDdResult(540);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDdResult(581);
constexpr HRESULT DDERR_NOTLOCKED = MakeDdResult(584);
constexpr HRESULT DDERR_NOTFOUND = MakeDdResult(255);

// ---- flag words ---------------------------------------------------------------
// SetCooperativeLevel
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDSCL_ALLOWMODEX = 0x40;
// DDSURFACEDESC.dwFlags
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
// DDSCAPS.dwCaps
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
// Lock, Blt, BltFast, Flip, WaitForVerticalBlank
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x2;
constexpr DWORD DDBLTFAST_WAIT = 0x10;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
// Palettes and colour keys
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr DWORD DDCKEY_SRCBLT = 0x8;

// ---- structures -------------------------------------------------------------
// The framework sets dwSize to 108 (DDSURFACEDESC) and 100 (DDBLTFX); the
// stand-in refuses other values with DDERR_INVALIDPARAMS.
constexpr DWORD kSurfaceDescSize = 108;
constexpr DWORD kBltFxSize = 100;

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};

// ---- objects ------------------------------------------------------------------
class IDirectDraw;
class IDirectDrawSurface;
class IDirectDrawPalette;
class IDirectDrawClipper;
using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;
using LPDDSURFACEDESC = DDSURFACEDESC*;

// Reference counting shared by the four kinds of object: every object starts
// with one reference; Release frees it when the count reaches zero.
class DdObject {
public:
    ULONG AddRef();
    ULONG Release();
    DdObject(const DdObject&) = delete;
    DdObject& operator=(const DdObject&) = delete;

protected:
    DdObject();
    virtual ~DdObject();
    virtual void Destroy() { delete this; }

private:
    ULONG refs_ = 1;
};

class IDirectDrawPalette : public DdObject {
public:
    HRESULT SetEntries(DWORD flags, DWORD first, DWORD count, const PALETTEENTRY* entries);
    HRESULT GetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) const;

    // stand-in internals
    const PALETTEENTRY* Entries() const { return entries_; }
    IDirectDrawSurface* shownOn = nullptr;  // the primary this palette is attached to

private:
    friend class IDirectDraw;
    IDirectDrawPalette() = default;
    PALETTEENTRY entries_[256] = {};
};

class IDirectDrawClipper : public DdObject {
public:
    HRESULT SetHWnd(DWORD flags, HWND window);

    HWND window() const { return window_; }

private:
    friend class IDirectDraw;
    IDirectDrawClipper() = default;
    HWND window_ = nullptr;
};

class IDirectDrawSurface : public DdObject {
public:
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out);
    HRESULT SetClipper(IDirectDrawClipper* clipper);
    HRESULT SetPalette(IDirectDrawPalette* palette);
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event);
    HRESULT Unlock(LPVOID surfaceBits);
    HRESULT Blt(RECT* dstRect, IDirectDrawSurface* src, RECT* srcRect, DWORD flags, DDBLTFX* fx);
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, RECT* srcRect, DWORD trans);
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags);
    HRESULT GetDC(HDC* dc);
    HRESULT ReleaseDC(HDC dc);
    HRESULT IsLost();
    HRESULT Restore();

    // ---- stand-in internals (not part of the platform's interface) ----
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    BYTE* bits() { return pixels_.data() + guard_; }
    const BYTE* bits() const { return pixels_.data() + guard_; }
    // The pixels lie between two guard bands of known bytes (two rows each): a
    // write that runs off either end of the surface changes them. Tests check.
    bool GuardsIntact() const;
    DWORD caps() const { return caps_; }
    bool hasColorKey() const { return hasKey_; }
    BYTE colorKey() const { return key_; }
    bool isPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    IDirectDrawPalette* palette() const { return palette_; }
    IDirectDrawClipper* clipper() const { return clipper_; }
    IDirectDraw* owner() const { return owner_; }
    // Marks the surface lost (tests): every access then fails with DDERR_SURFACELOST
    // until Restore.
    void MarkLost() { lost_ = true; }
    // Shows this primary surface through the host (no effect on other surfaces).
    void ShowIfPrimary(bool flip);
    // The window manager's repaint of part of the desktop (platform/ddraw/desktop.h):
    // fills rect of a windowed primary with the palette entry nearest colour.
    void EraseScreen(const RECT& rect, COLORREF colour);
    // The window manager's move of a window (platform/ddraw/desktop.h): the pixels of
    // `from` copied to `to`, a rectangle of the same size, on a windowed primary.
    void MoveScreen(const RECT& from, const RECT& to);

protected:
    void Destroy() override;

private:
    friend class IDirectDraw;
    IDirectDrawSurface(IDirectDraw* owner, int width, int height, DWORD caps);
    ~IDirectDrawSurface() override;
    bool InsideSurface(const RECT& r) const;
    RECT ClipperRect() const;

    IDirectDraw* owner_;
    int width_, height_, pitch_;
    DWORD caps_;
    size_t guard_;              // bytes of each guard band
    std::vector<BYTE> pixels_;  // guard, height x pitch pixels, guard
    bool hasKey_ = false;
    BYTE key_ = 0;
    bool lost_ = false;
    int lockCount_ = 0;
    int dcCount_ = 0;
    IDirectDrawSurface* backBuffer_ = nullptr;  // flipping chain (primary only)
    IDirectDrawSurface* chainOwner_ = nullptr;  // set on a back buffer
    IDirectDrawPalette* palette_ = nullptr;
    IDirectDrawClipper* clipper_ = nullptr;
};

class IDirectDraw : public DdObject {
public:
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel);
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer);
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer);
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer);
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event);

    // ---- stand-in internals ----
    bool fullScreen() const { return exclusive_; }
    int modeWidth() const { return modeWidth_; }
    int modeHeight() const { return modeHeight_; }
    IDirectDrawSurface* primary() const { return primary_; }

private:
    friend class IDirectDrawSurface;
    friend HRESULT DirectDrawCreate(void* guid, IDirectDraw** out, void* outer);
    IDirectDraw() = default;
    ~IDirectDraw() override;
    DWORD level_ = 0;
    bool exclusive_ = false;
    int modeWidth_ = 0, modeHeight_ = 0;
    IDirectDrawSurface* primary_ = nullptr;      // not a reference
    std::vector<IDirectDrawSurface*> surfaces_;  // every surface made, not references
};

HRESULT DirectDrawCreate(void* guid, IDirectDraw** out, void* outer);

namespace dd {
// For the stand-in's window manager: true while a DirectDraw object holds an
// exclusive full-screen display mode (the window's client area is then the
// whole display).
bool HasDisplayMode();
// The primary surface that is the desktop of windowed use, or null.
IDirectDrawSurface* ScreenSurface();
}  // namespace dd
