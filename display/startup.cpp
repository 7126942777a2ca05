// Opening and closing the display, and the windowed picture position.
#include <cstring>

#include "app/window.h"
#include "display/screen.h"

// Works in a fixed order: check the arguments, record the geometry, make the DirectDraw object,
// then set the cooperative level and, in full screen, the mode. Next it makes the primary, then
// the back buffer or the clipper, the palette and the remaining surfaces, clears them all and
// places the window offset. Each failure returns 0 at once and leaves the objects already made in
// the globals for Destroy.
std::int32_t Screen::Create(HWND window, std::int32_t width_, std::int32_t height_, std::int32_t fullScreen_,
                            std::int32_t bitsPerPixel, std::int32_t surfaceCount_) {
    // A count the surface table cannot hold (or, windowed, one without id 1 for
    // Present) is refused before anything is made.
    if (surfaceCount_ < (fullScreen_ ? 0 : 2) || surfaceCount_ > kMaxSurfaces ||
        (fullScreen_ != 0 && fullScreen_ != 1)) {
        // With a count of zero, a later Destroy clears nothing; for example, a windowed call with
        // a count of 1 lands here.
        surfaceCount = 0;
        return 0;
    }
    surfaceCount = surfaceCount_;
    width = width_;
    height = height_;
    fullScreen = fullScreen_;
    // The clip rectangle starts as the whole display, for example 0, 0, 640, 480.
    clipTop = 0;
    clipLeft = 0;
    clipRight = width;
    clipBottom = height;

    if (DirectDrawCreate(nullptr, &ddraw, nullptr) != DD_OK) return 0;

    DWORD level;
    if (fullScreen == 1)
        level = (width == 320 && height == 240) ? (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX)
                                                : (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    else
        level = DDSCL_NORMAL;
    if (ddraw->SetCooperativeLevel(window, level) != DD_OK) return 0;

    // The mode change needs the exclusive level set just before it.
    if (fullScreen == 1 && ddraw->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bitsPerPixel)) != DD_OK) Quit();

    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = kSurfaceDescSize;
    if (fullScreen == 1) {
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = 1;
    } else {
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    }
    if (ddraw->CreateSurface(&desc, &surfaces[0], nullptr) != DD_OK) return 0;

    if (fullScreen == 1) {
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        if (surfaces[0]->GetAttachedSurface(&caps, &surfaces[1]) != DD_OK) return 0;
    } else {
        if (ddraw->CreateClipper(0, &clipper, nullptr) != DD_OK) return 0;
        if (clipper->SetHWnd(0, hwnd) != DD_OK) return 0;
        if (surfaces[0]->SetClipper(clipper) != DD_OK) return 0;
    }

    // The palette takes masterPalette's entries as they stand at this point.
    if (ddraw->CreatePalette(DDPCAPS_8BIT, masterPalette, &palette, nullptr) != DD_OK) return 0;
    surfaces[0]->SetPalette(palette);

    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = kSurfaceDescSize;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    // Full screen starts at id 2, since id 1 came from the flipping chain. Windowed starts at id
    // 1, the only one here made without system memory. For example, full screen with a count of 6
    // makes ids 2..5.
    for (int id = fullScreen + 1; id < surfaceCount; ++id) {
        if (id >= 2) desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        if (ddraw->CreateSurface(&desc, &surfaces[id], nullptr) != DD_OK) return 0;
    }

    for (int id = 0; id < surfaceCount; ++id) Clear(id);
    UpdateWindowOffset();
    return 1;
}

// Scans all 15 ids for release, not just the recorded count, and then nulls every global, so a
// repeated call releases nothing twice.
void Screen::Destroy() {
    const int count = surfaceCount < kMaxSurfaces ? surfaceCount : kMaxSurfaces;
    for (int id = 0; id < count; ++id)
        if (surfaces[id]) Clear(id);
    surfaceCount = 0;
    // In full screen id 1 belongs to the primary's flipping chain and goes with it.
    for (int id = fullScreen ? 2 : 1; id < kMaxSurfaces; ++id)
        if (surfaces[id]) surfaces[id]->Release();
    if (palette) palette->Release();
    if (surfaces[0]) surfaces[0]->Release();
    if (clipper) clipper->Release();
    if (ddraw) ddraw->Release();
    ddraw = nullptr;
    palette = nullptr;
    clipper = nullptr;
    for (auto& s : surfaces) s = nullptr;
    windowOffsetY = 0;
    windowOffsetX = 0;
}

void Screen::UpdateWindowOffset() {
    windowOffsetY = 0;
    windowOffsetX = 0;
    // For example, a window at (100, 50) with border 1, caption 18 and vertical border 1 gives an
    // offset of (103, 71).
    if (fullScreen != 0) return;
    RECT rect{0, 0, 0, 0};
    GetWindowRect(hwnd, &rect);
    const int border = GetSystemMetrics(SM_CXBORDER);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int borderY = GetSystemMetrics(SM_CYBORDER);
    windowOffsetX = rect.left + border + 2;
    windowOffsetY = rect.top + caption + borderY + 2;
}
