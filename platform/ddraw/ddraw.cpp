// DirectDraw held in memory: objects, surfaces, blits, flips, palettes.
#include "platform/ddraw/ddraw.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/pixels.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/surface.h"
#include "platform/host/host.h"
#include "platform/seams.h"

namespace {

// Counts DdObjects built and not yet destroyed; seam::LiveDdObjects reads it.
int liveObjects = 0;
// The primary surface that is the screen (the last one made, while it lives).
IDirectDrawSurface* screenSurface = nullptr;

// What the guard bands around every surface's pixels hold.
constexpr BYTE kGuardByte = 0xA5;

// Largest surface side and area the stand-in will allocate.
constexpr int kMaxSide = 16384;
// 64 << 20 = 67,108,864 pixels, one byte each. A 16384 x 8192 request (134,217,728) is refused
// with DDERR_OUTOFMEMORY though each side is allowed.
constexpr std::int64_t kMaxArea = std::int64_t(64) << 20;

// True for zero or negative width or height, so a reversed rectangle counts as empty.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// "{l,t,r,b}" or "null", for the call log.
struct RectText {
    char text[64];
    // Left empty when the call log is off, so the formatting is paid for only while logging.
    explicit RectText(const RECT* r) {
        text[0] = 0;
        if (!seam::Logging()) return;  // formatted only for the call log
        if (r)
            std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", r->left, r->top, r->right, r->bottom);
        else
            std::snprintf(text, sizeof text, "null");
    }
};

// Lets the seams make the named call fail with an HRESULT they choose. Placed after each call's
// own argument checks and writes to out-parameters, so those still happen.
#define REFUSE_IF(name, object)                                              \
    do {                                                                     \
        HRESULT refusedWith_;                                                \
        if (seam::Refused(name, object, &refusedWith_)) return refusedWith_; \
    } while (0)

// True when the blocks' spans of memory meet (both on one surface).
bool Overlap(const BYTE* dst, int dstPitch, const BYTE* src, int srcPitch, int h) {
    // Each span is taken as h whole rows from its start. Blocks side by side in the same rows
    // therefore count as meeting and take the row-by-row path, which still copies them correctly.
    return dst < src + std::ptrdiff_t(h) * srcPitch && src < dst + std::ptrdiff_t(h) * dstPitch;
}

// Copies a w x h block; safe when both blocks lie on one surface and overlap.
void CopyBlock(BYTE* dst, int dstPitch, const BYTE* src, int srcPitch, int w, int h) {
    if (!Overlap(dst, dstPitch, src, srcPitch, h)) return pixels::Best().copy(dst, dstPitch, src, srcPitch, w, h);
    // When the destination lies later in memory, rows go bottom-up, so no source row is
    // overwritten before it is read. memmove within a row covers a sideways move.
    if (dst > src) {
        for (int y = h - 1; y >= 0; --y)
            std::memmove(dst + std::ptrdiff_t(y) * dstPitch, src + std::ptrdiff_t(y) * srcPitch, size_t(w));
    } else {
        for (int y = 0; y < h; ++y)
            std::memmove(dst + std::ptrdiff_t(y) * dstPitch, src + std::ptrdiff_t(y) * srcPitch, size_t(w));
    }
}

// A copy that leaves out source pixels equal to `key`. Overlapping blocks on one
// surface go row by row through a row buffer on the stack (no surface is wider
// than kMaxSide), in the order that reads every row before it is written.
void CopyBlockKeyed(BYTE* dst, int dstPitch, const BYTE* src, int srcPitch, int w, int h, BYTE key) {
    if (!Overlap(dst, dstPitch, src, srcPitch, h))
        return pixels::Best().copyKeyed(dst, dstPitch, src, srcPitch, w, h, key);
    // 16384 bytes on the stack. Copying each source row here first lets a sideways overlap read
    // the row's old pixels.
    BYTE row[kMaxSide];
    const int width = std::min(w, kMaxSide);
    for (int yy = 0; yy < h; ++yy) {
        // Bottom-up when the destination lies later in memory, top-down otherwise, as in
        // CopyBlock.
        const int y = dst > src ? h - 1 - yy : yy;
        std::memcpy(row, src + std::ptrdiff_t(y) * srcPitch, size_t(width));
        pixels::Best().copyKeyed(dst + std::ptrdiff_t(y) * dstPitch, 0, row, 0, width, 1, key);
    }
}

}  // namespace

namespace seam {
int LiveDdObjects() { return liveObjects; }
}  // namespace seam

// ---- DdObject -------------------------------------------------------------------
DdObject::DdObject() { ++liveObjects; }
DdObject::~DdObject() { --liveObjects; }
ULONG DdObject::AddRef() { return ++refs_; }
// Every call is logged. A count already at 0 returns 0 and destroys nothing again. The last
// release calls Destroy, which for a back buffer keeps the object.
ULONG DdObject::Release() {
    seam::Record("Release", this);
    if (refs_ == 0) return 0;
    if (--refs_ == 0) {
        Destroy();
        return 0;
    }
    return refs_;
}

// ---- DirectDrawCreate and IDirectDraw -----------------------------------------------
namespace {
// The object whose SetDisplayMode last succeeded; its destructor clears it, and HasDisplayMode
// reads it.
const IDirectDraw* modeOwner = nullptr;  // the object whose display mode is set
}  // namespace

bool dd::HasDisplayMode() { return modeOwner != nullptr; }
IDirectDrawSurface* dd::ScreenSurface() { return screenSurface; }

// `out` is nulled before any later failure, so the caller sees null on every error after the first
// check. With no display the answer is DDERR_GENERIC, whatever the other arguments.
HRESULT DirectDrawCreate(void* guid, IDirectDraw** out, void* outer) {
    seam::Record("DirectDrawCreate", nullptr, "%p, %p", guid, outer);
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    REFUSE_IF("DirectDrawCreate", nullptr);
    if (!host::Current().HasDisplay()) return DDERR_GENERIC;  // no display driver at all
    if (outer) return DDERR_INVALIDPARAMS;
    *out = new IDirectDraw();
    return DD_OK;
}

// Restores the host's mode only if this object set one while exclusive. Surfaces that outlive it
// get a null owner: ShowIfPrimary then shows nothing, and their destructors skip the owner's list.
IDirectDraw::~IDirectDraw() {
    if (exclusive_ && modeWidth_) host::Current().RestoreDisplayMode();
    if (modeOwner == this) modeOwner = nullptr;
    for (IDirectDrawSurface* s : surfaces_) s->owner_ = nullptr;
}

// FULLSCREEN and EXCLUSIVE must come together or not at all: FULLSCREEN alone gives
// DDERR_INVALIDPARAMS. Without them NORMAL is required. The window is not used.
HRESULT IDirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
    seam::Record("IDirectDraw::SetCooperativeLevel", this, "0x%x", flags);
    REFUSE_IF("IDirectDraw::SetCooperativeLevel", this);
    const bool full = (flags & DDSCL_FULLSCREEN) != 0;
    const bool excl = (flags & DDSCL_EXCLUSIVE) != 0;
    if (full != excl) return DDERR_INVALIDPARAMS;  // the two go together
    if (!full && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    (void)window;
    level_ = flags;
    exclusive_ = full;
    return DD_OK;
}

// Needs the exclusive level first. Only 8 bits per pixel and sides from 1 to kMaxSide are taken.
// If the host refuses, the stored mode and modeOwner stay as they were.
HRESULT IDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    seam::Record("IDirectDraw::SetDisplayMode", this, "%u, %u, %u", width, height, bitsPerPixel);
    REFUSE_IF("IDirectDraw::SetDisplayMode", this);
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    if (bitsPerPixel != 8 || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return DDERR_INVALIDMODE;
    if (!host::Current().SetDisplayMode(int(width), int(height), int(bitsPerPixel))) return DDERR_INVALIDMODE;
    modeWidth_ = int(width);
    modeHeight_ = int(height);
    modeOwner = this;
    return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) {
    // Checked before logging, because the log line reads `desc`.
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    seam::Record("IDirectDraw::CreateSurface", this, "flags=0x%x, caps=0x%x, %u x %u, back=%u", desc->dwFlags,
                 desc->ddsCaps.dwCaps, desc->dwWidth, desc->dwHeight, desc->dwBackBufferCount);
    *out = nullptr;
    REFUSE_IF("IDirectDraw::CreateSurface", this);
    if (desc->dwSize != kSurfaceDescSize || outer || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;

    // The primary is the mode's size when exclusive with a mode set, else the desktop's size. Only
    // one primary per object.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (primary_) return DDERR_INVALIDPARAMS;  // one primary per object
        int w, h;
        if (exclusive_ && modeWidth_) {
            w = modeWidth_;
            h = modeHeight_;
        } else {
            host::Current().DesktopSize(&w, &h);
        }
        const bool flipping = (caps & DDSCAPS_FLIP) != 0;
        if (flipping) {
            if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
            // A flipping primary needs exclusive use, DDSD_BACKBUFFERCOUNT with a count of exactly
            // 1, and DDSCAPS_COMPLEX.
            if (!(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount != 1 || !(caps & DDSCAPS_COMPLEX))
                return DDERR_INVALIDPARAMS;  // one back buffer, as the framework asks
        }
        auto* primary = new IDirectDrawSurface(this, w, h, caps | (flipping ? DDSCAPS_FRONTBUFFER : 0));
        if (flipping) {
            auto* back = new IDirectDrawSurface(this, w, h, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
            // chainOwner_ ties the back buffer to its primary. Releasing it never deletes it; the
            // primary's destructor does.
            back->chainOwner_ = primary;
            primary->backBuffer_ = back;
        }
        primary_ = primary;
        // The screen is the newest primary; an older primary is no longer the one the host gets
        // through ScreenSurface.
        screenSurface = primary;
        *out = primary;
        return DD_OK;
    }

    // Off-screen surfaces need both sizes, each from 1 to kMaxSide, and an area within kMaxArea.
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > kMaxSide || desc->dwHeight > kMaxSide)
        return DDERR_INVALIDPARAMS;
    if (std::int64_t(desc->dwWidth) * desc->dwHeight > kMaxArea) return DDERR_OUTOFMEMORY;
    *out = new IDirectDrawSurface(this, int(desc->dwWidth), int(desc->dwHeight), caps);
    return DD_OK;
}

HRESULT IDirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer) {
    seam::Record("IDirectDraw::CreateClipper", this, "%u", flags);
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    REFUSE_IF("IDirectDraw::CreateClipper", this);
    if (outer) return DDERR_INVALIDPARAMS;
    *out = new IDirectDrawClipper();
    return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer) {
    seam::Record("IDirectDraw::CreatePalette", this, "0x%x", flags);
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    REFUSE_IF("IDirectDraw::CreatePalette", this);
    // The whole entries_ array is copied from `entries`, whatever other flags are given beside
    // DDPCAPS_8BIT.
    if (outer || !entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
    auto* p = new IDirectDrawPalette();
    std::memcpy(p->entries_, entries, sizeof p->entries_);
    *out = p;
    return DD_OK;
}

HRESULT IDirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE event) {
    seam::Record("IDirectDraw::WaitForVerticalBlank", this, "0x%x", flags);
    REFUSE_IF("IDirectDraw::WaitForVerticalBlank", this);
    (void)event;
    // The event is ignored; the host's vertical blank wait does the work.
    host::Current().WaitVerticalBlank();
    return DD_OK;
}

// ---- IDirectDrawPalette ----------------------------------------------------------
HRESULT IDirectDrawPalette::SetEntries(DWORD flags, DWORD first, DWORD count, const PALETTEENTRY* entries) {
    seam::Record("IDirectDrawPalette::SetEntries", this, "%u, %u, %u", flags, first, count);
    REFUSE_IF("IDirectDrawPalette::SetEntries", this);
    // Written as `count > 256 - first` so the sum cannot wrap: first 250 with count 6 is accepted,
    // count 7 refused.
    if (!entries || first > 256 || count > 256 - first) return DDERR_INVALIDPARAMS;
    std::memcpy(entries_ + first, entries, count * sizeof(PALETTEENTRY));
    // A palette shown on a primary is shown again at once, so a fade step reaches the display on
    // each call.
    if (shownOn) shownOn->ShowIfPrimary(false);
    return DD_OK;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD first, DWORD count, PALETTEENTRY* entries) const {
    // The same bounds as SetEntries; flags are ignored.
    if (!entries || first > 256 || count > 256 - first) return DDERR_INVALIDPARAMS;
    std::memcpy(entries, entries_ + first, count * sizeof(PALETTEENTRY));
    return DD_OK;
}

// ---- IDirectDrawClipper ------------------------------------------------------------
HRESULT IDirectDrawClipper::SetHWnd(DWORD flags, HWND window) {
    seam::Record("IDirectDrawClipper::SetHWnd", this, "%u, %p", flags, static_cast<void*>(window));
    REFUSE_IF("IDirectDrawClipper::SetHWnd", this);
    // Only the window is kept; ClipperRect reads it and the flags go unused.
    window_ = window;
    return DD_OK;
}

// ---- IDirectDrawSurface -------------------------------------------------------------
IDirectDrawSurface::IDirectDrawSurface(IDirectDraw* owner, int width, int height, DWORD caps)
    : owner_(owner),
      width_(width),
      height_(height),
      pitch_(width),
      caps_(caps),
      guard_(std::max<size_t>(64, 2 * size_t(width))),
      pixels_(size_t(width) * size_t(height) + 2 * guard_, 0) {
    // Guards of max(64, 2 x width) bytes lie before and after the pixels and hold kGuardByte. At
    // 640 x 480 that gives 1280 bytes each side around 307,200 zeroed pixels.
    std::memset(pixels_.data(), kGuardByte, guard_);
    std::memset(pixels_.data() + pixels_.size() - guard_, kGuardByte, guard_);
    // Registered so the owner's destructor can clear owner_ and the owner can track its primary.
    owner_->surfaces_.push_back(this);
}

// A write past either end of the pixels changes a guard byte and makes this false.
bool IDirectDrawSurface::GuardsIntact() const {
    const BYTE* front = pixels_.data();
    const BYTE* back = pixels_.data() + pixels_.size() - guard_;
    for (size_t i = 0; i < guard_; ++i)
        if (front[i] != kGuardByte || back[i] != kGuardByte) return false;
    return true;
}

IDirectDrawSurface::~IDirectDrawSurface() {
    if (backBuffer_) {
        backBuffer_->chainOwner_ = nullptr;
        delete backBuffer_;  // the chain goes with its primary
    }
    // shownOn is cleared so a later SetEntries on the palette cannot reach this deleted surface.
    // The release matches the AddRef taken in SetPalette.
    if (palette_) {
        if (palette_->shownOn == this) palette_->shownOn = nullptr;
        palette_->Release();
    }
    if (clipper_) clipper_->Release();
    // Clears the global screen and the owner's primary, so neither points at this surface
    // afterwards.
    if (screenSurface == this) screenSurface = nullptr;
    if (owner_) {
        if (owner_->primary_ == this) owner_->primary_ = nullptr;
        auto& list = owner_->surfaces_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void IDirectDrawSurface::Destroy() {
    // The back buffer is deleted only by its primary's destructor.
    if (chainOwner_) return;  // a back buffer lives as long as its flipping chain
    delete this;
}

// The part of the surface that an attached clipper lets drawing reach: the
// window's rectangle on the desktop when it clips to a window in windowed use,
// else the whole surface.
RECT IDirectDrawSurface::ClipperRect() const {
    // The window's rectangle counts only with a clipper that has a window and no exclusive owner.
    // A window at {100,50,740,530} on a 1024 x 768 surface gives that rectangle.
    RECT clip{0, 0, width_, height_};
    if (clipper_ && clipper_->window() && !(owner_ && owner_->exclusive_)) {
        const RECT w = host::Current().WindowRect();
        clip.left = std::max(clip.left, w.left);
        clip.top = std::max(clip.top, w.top);
        clip.right = std::min(clip.right, w.right);
        clip.bottom = std::min(clip.bottom, w.bottom);
    }
    return clip;
}

void IDirectDrawSurface::EraseScreen(const RECT& rect, COLORREF colour) {
    // Only the desktop of windowed use; an exclusive display shows no windows.
    if (!isPrimary() || lost_ || lockCount_ > 0 || (owner_ && owner_->exclusive_)) return;
    const RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, width_),
                 std::min<LONG>(rect.bottom, height_)};
    if (Empty(r)) return;
    const BYTE index = palette_ ? gdi::NearestIndex(palette_->Entries(), colour) : 0;
    pixels::Best().fill(bits() + std::ptrdiff_t(r.top) * pitch_ + r.left, pitch_, r.right - r.left, r.bottom - r.top,
                        index);
    ShowIfPrimary(false);
}

void IDirectDrawSurface::MoveScreen(const RECT& from, const RECT& to) {
    if (!isPrimary() || lost_ || lockCount_ > 0 || (owner_ && owner_->exclusive_)) return;
    // The part of `from` whose pixels and whose place in `to` both lie on the screen.
    const LONG dx = to.left - from.left, dy = to.top - from.top;
    // Trimmed so that both the source and its place after the move lie on the screen. Moving
    // {0,0,100,100} to x = -10 gives dx = -10, and columns 10..100 go to 0..90.
    const RECT s{std::max<LONG>({from.left, 0, -dx}), std::max<LONG>({from.top, 0, -dy}),
                 std::min<LONG>({from.right, width_, width_ - dx}),
                 std::min<LONG>({from.bottom, height_, height_ - dy})};
    if (Empty(s) || (dx == 0 && dy == 0)) return;
    CopyBlock(bits() + std::ptrdiff_t(s.top + dy) * pitch_ + (s.left + dx), pitch_,
              bits() + std::ptrdiff_t(s.top) * pitch_ + s.left, pitch_, s.right - s.left, s.bottom - s.top);
    ShowIfPrimary(false);
}

// A rectangle must be non-empty and wholly on the surface; callers answer DDERR_INVALIDRECT
// otherwise.
bool IDirectDrawSurface::InsideSurface(const RECT& r) const {
    return !Empty(r) && r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_;
}

void IDirectDrawSurface::ShowIfPrimary(bool flip) {
    if (!isPrimary() || !owner_) return;
    // With no palette the picture is shown with all 256 entries black.
    static const PALETTEENTRY kBlack[256] = {};
    host::Frame frame{bits(), pitch_, width_, height_, palette_ ? palette_->Entries() : kBlack};
    if (!owner_->exclusive_) {
        // Windowed: the desktop-sized primary is shown where the window lies.
        frame = host::WindowPart(frame, host::Current().WindowRect());
        // Nothing is shown while no part of the window lies on the desktop.
        if (frame.width <= 0 || frame.height <= 0) return;
    }
    host::Current().ShowFrame(frame, flip);
}

HRESULT IDirectDrawSurface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) {
    seam::Record("IDirectDrawSurface::GetAttachedSurface", this, "0x%x", caps ? caps->dwCaps : 0);
    if (!caps || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    REFUSE_IF("IDirectDrawSurface::GetAttachedSurface", this);
    // Only a request for the back buffer is answered. The AddRef gives the caller its own
    // reference to release.
    if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !backBuffer_) return DDERR_NOTFOUND;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetClipper(IDirectDrawClipper* clipper) {
    seam::Record("IDirectDrawSurface::SetClipper", this, "%p", static_cast<void*>(clipper));
    REFUSE_IF("IDirectDrawSurface::SetClipper", this);
    // AddRef comes before Release so setting the clipper already held cannot drop its count to
    // zero in between.
    if (clipper) clipper->AddRef();
    if (clipper_) clipper_->Release();
    clipper_ = clipper;
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* palette) {
    seam::Record("IDirectDrawSurface::SetPalette", this, "%p", static_cast<void*>(palette));
    REFUSE_IF("IDirectDrawSurface::SetPalette", this);
    // AddRef before Release, as in SetClipper, for the same reason.
    if (palette) palette->AddRef();
    if (palette_) {
        if (palette_->shownOn == this) palette_->shownOn = nullptr;
        palette_->Release();
    }
    palette_ = palette;
    // Only a primary is recorded as where the palette is shown, so only its SetEntries re-shows
    // the screen.
    if (palette_ && isPrimary()) palette_->shownOn = this;
    ShowIfPrimary(false);
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
    seam::Record("IDirectDrawSurface::SetColorKey", this, "0x%x, %u..%u", flags, key ? key->dwColorSpaceLowValue : 0,
                 key ? key->dwColorSpaceHighValue : 0);
    REFUSE_IF("IDirectDrawSurface::SetColorKey", this);
    // Only source keys for blits are taken. Only the low value is kept, as one index, and a null
    // key removes the key.
    if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
    if (!key) {
        hasKey_ = false;
        return DD_OK;
    }
    hasKey_ = true;
    key_ = BYTE(key->dwColorSpaceLowValue);
    return DD_OK;
}

HRESULT IDirectDrawSurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE) {
    seam::Record("IDirectDrawSurface::Lock", this, "%s, 0x%x", RectText(rect).text, flags);
    // The size is checked before the lost state, so a bad descriptor is reported first.
    if (!desc || desc->dwSize != kSurfaceDescSize) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    REFUSE_IF("IDirectDrawSurface::Lock", this);
    RECT whole{0, 0, width_, height_};
    const RECT r = rect ? *rect : whole;
    if (!InsideSurface(r)) return DDERR_INVALIDRECT;
    desc->dwFlags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_CAPS;
    desc->dwWidth = DWORD(width_);
    desc->dwHeight = DWORD(height_);
    desc->lPitch = pitch_;
    // Points at the rectangle's top-left, with the whole surface's pitch as the step between rows.
    desc->lpSurface = bits() + std::ptrdiff_t(r.top) * pitch_ + r.left;
    desc->ddsCaps.dwCaps = caps_;
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc->ddpfPixelFormat.dwRGBBitCount = 8;
    // Locks nest. EraseScreen and MoveScreen skip while any lock is held, and nothing is shown
    // until Unlock.
    ++lockCount_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(LPVOID surfaceBits) {
    seam::Record("IDirectDrawSurface::Unlock", this, "%p", surfaceBits);
    REFUSE_IF("IDirectDrawSurface::Unlock", this);
    // The pointer passed in is not used; each Unlock lowers the count by one and shows the
    // primary.
    if (lockCount_ == 0) return DDERR_NOTLOCKED;
    --lockCount_;
    ShowIfPrimary(false);
    return DD_OK;
}

HRESULT IDirectDrawSurface::Blt(RECT* dstRect, IDirectDrawSurface* src, RECT* srcRect, DWORD flags, DDBLTFX* fx) {
    seam::Record("IDirectDrawSurface::Blt", this, "%s, %p, %s, 0x%x, fill=%u", RectText(dstRect).text,
                 static_cast<void*>(src), RectText(srcRect).text, flags,
                 (fx && (flags & DDBLT_COLORFILL)) ? fx->dwFillColor : 0u);
    if (lost_) return DDERR_SURFACELOST;
    REFUSE_IF("IDirectDrawSurface::Blt", this);
    const RECT whole{0, 0, width_, height_};

    if (flags & DDBLT_COLORFILL) {
        // The fill colour's low byte is used as the palette index.
        if (!fx || fx->dwSize != kBltFxSize) return DDERR_INVALIDPARAMS;
        RECT r = dstRect ? *dstRect : whole;
        // With a clipper an empty request is still refused, but a rectangle reaching outside is
        // trimmed to the clip rather than refused.
        if (clipper_) {
            // A clipper keeps the fill inside its window's part of the surface.
            if (Empty(r)) return DDERR_INVALIDRECT;
            const RECT clip = ClipperRect();
            r = {std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                 std::min(r.bottom, clip.bottom)};
            if (Empty(r)) return DD_OK;  // wholly clipped away
        } else if (!InsideSurface(r)) {
            return DDERR_INVALIDRECT;
        }
        pixels::Best().fill(bits() + std::ptrdiff_t(r.top) * pitch_ + r.left, pitch_, r.right - r.left,
                            r.bottom - r.top, BYTE(fx->dwFillColor));
        ShowIfPrimary(false);
        return DD_OK;
    }

    if (!src) return DDERR_INVALIDPARAMS;
    if (src->lost_) return DDERR_SURFACELOST;
    RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    RECT d = dstRect ? *dstRect : whole;
    // The source rectangle must lie wholly on the source before any clipping; only the destination
    // is trimmed.
    if (!src->InsideSurface(s) || Empty(d)) return DDERR_INVALIDRECT;
    // No stretching: sizes must match exactly.
    if (d.right - d.left != s.right - s.left || d.bottom - d.top != s.bottom - s.top) return DDERR_NOSTRETCHHW;
    if (clipper_) {
        // A clipper keeps the copy inside its window's part of the surface.
        const RECT clip = ClipperRect();
        // Source and destination are trimmed by the same amounts so pixels stay aligned. With a
        // clip left of 100 and d.left = 80, both lose 20 columns on the left.
        const LONG dl = std::max<LONG>(0, clip.left - d.left), dt = std::max<LONG>(0, clip.top - d.top);
        const LONG dr = std::max<LONG>(0, d.right - clip.right), db = std::max<LONG>(0, d.bottom - clip.bottom);
        d = {d.left + dl, d.top + dt, d.right - dr, d.bottom - db};
        s = {s.left + dl, s.top + dt, s.right - dr, s.bottom - db};
        if (Empty(d)) return DD_OK;  // wholly clipped away
    } else if (!InsideSurface(d)) {
        return DDERR_INVALIDRECT;
    }
    const int w = d.right - d.left, h = d.bottom - d.top;
    BYTE* dp = bits() + std::ptrdiff_t(d.top) * pitch_ + d.left;
    const BYTE* sp = src->bits() + std::ptrdiff_t(s.top) * src->pitch_ + s.left;
    // The key applies only when the flag asks for it and the source has one.
    if ((flags & DDBLT_KEYSRC) && src->hasKey_)
        CopyBlockKeyed(dp, pitch_, sp, src->pitch_, w, h, src->key_);
    else
        CopyBlock(dp, pitch_, sp, src->pitch_, w, h);
    ShowIfPrimary(false);
    return DD_OK;
}

HRESULT IDirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, RECT* srcRect, DWORD trans) {
    seam::Record("IDirectDrawSurface::BltFast", this, "%u, %u, %p, %s, 0x%x", x, y, static_cast<void*>(src),
                 RectText(srcRect).text, trans);
    if (lost_) return DDERR_SURFACELOST;
    if (!src) return DDERR_INVALIDPARAMS;
    if (src->lost_) return DDERR_SURFACELOST;
    REFUSE_IF("IDirectDrawSurface::BltFast", this);
    const RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    if (!src->InsideSurface(s)) return DDERR_INVALIDRECT;
    const int w = s.right - s.left, h = s.bottom - s.top;
    // Positions arrive unsigned: a negative coordinate is far outside.
    if (std::uint64_t(x) + std::uint64_t(w) > std::uint64_t(width_) ||
        std::uint64_t(y) + std::uint64_t(h) > std::uint64_t(height_))
        return DDERR_INVALIDRECT;
    BYTE* dp = bits() + std::ptrdiff_t(y) * pitch_ + x;
    const BYTE* sp = src->bits() + std::ptrdiff_t(s.top) * src->pitch_ + s.left;
    if ((trans & DDBLTFAST_SRCCOLORKEY) && src->hasKey_)
        CopyBlockKeyed(dp, pitch_, sp, src->pitch_, w, h, src->key_);
    else
        CopyBlock(dp, pitch_, sp, src->pitch_, w, h);
    ShowIfPrimary(false);
    return DD_OK;
}

HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface* target, DWORD flags) {
    seam::Record("IDirectDrawSurface::Flip", this, "%p, 0x%x", static_cast<void*>(target), flags);
    if (lost_) return DDERR_SURFACELOST;
    REFUSE_IF("IDirectDrawSurface::Flip", this);
    if (!backBuffer_) return DDERR_NOFLIPHW;
    // Only null or the surface's own back buffer is accepted as the target.
    if (target && target != backBuffer_) return DDERR_INVALIDPARAMS;
    // Swapping the vectors moves the drawn picture to the front with no copy. Both surfaces were
    // made with one size, so their guard sizes match.
    pixels_.swap(backBuffer_->pixels_);
    ShowIfPrimary(true);
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetDC(HDC* dc) {
    seam::Record("IDirectDrawSurface::GetDC", this);
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (lost_) return DDERR_SURFACELOST;
    REFUSE_IF("IDirectDrawSurface::GetDC", this);
    // The DC takes its colours from the owner's primary palette, not from this surface's palette,
    // and gets null when there is none.
    const IDirectDrawSurface* primary = owner_ ? owner_->primary_ : nullptr;
    const PALETTEENTRY* pal = primary && primary->palette_ ? primary->palette_->Entries() : nullptr;
    *dc = gdi::CreateSurfaceDC(bits(), pitch_, width_, height_, pal);
    if (!*dc) return DDERR_CANTCREATEDC;
    ++dcCount_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::ReleaseDC(HDC dc) {
    seam::Record("IDirectDrawSurface::ReleaseDC", this);
    // Each ReleaseDC must match a GetDC that succeeded; showing afterwards puts the GDI drawing on
    // screen.
    if (!dc || dcCount_ == 0) return DDERR_INVALIDPARAMS;
    gdi::DeleteSurfaceDC(dc);
    --dcCount_;
    ShowIfPrimary(false);
    return DD_OK;
}

HRESULT IDirectDrawSurface::IsLost() {
    seam::Record("IDirectDrawSurface::IsLost", this);
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT IDirectDrawSurface::Restore() {
    seam::Record("IDirectDrawSurface::Restore", this);
    REFUSE_IF("IDirectDrawSurface::Restore", this);
    // The pixels are not cleared; only the lost state is reset.
    lost_ = false;  // the memory is kept; its content counts as undefined
    return DD_OK;
}
