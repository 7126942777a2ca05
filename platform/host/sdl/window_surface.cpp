#include "platform/host/sdl/window_surface.h"

#include <algorithm>
#include <cstring>

#include "platform/host/convert.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace host {
namespace {

bool Usable(const SDL_Surface* s) {
    return s && s->pixels && s->w > 0 && s->h > 0 && s->format->BytesPerPixel == 4 &&
           (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

std::uint32_t* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
}

// A row into the window's memory. The X server reads it next, not this
// process: on x86-64 the stores bypass the cache (no read of the old
// contents first), elsewhere a plain copy.
void Store(std::uint32_t* to, const std::uint32_t* from, std::size_t bytes) {
#if defined(__x86_64__)
    std::size_t done = 0;
    if ((reinterpret_cast<std::uintptr_t>(to) & 15) == 0) {
        auto* d = reinterpret_cast<__m128i*>(to);
        const auto* f = reinterpret_cast<const __m128i*>(from);
        for (; done + 16 <= bytes; done += 16) _mm_stream_si128(d++, _mm_loadu_si128(f++));
    }
    std::memcpy(reinterpret_cast<std::uint8_t*>(to) + done, reinterpret_cast<const std::uint8_t*>(from) + done,
                bytes - done);
#else
    std::memcpy(to, from, bytes);
#endif
}

// Each of the w pixels k times; a constant k lets the compiler use wide stores.
template <int K>
void WidenBy(std::uint32_t* to, const std::uint32_t* from, int w) {
    for (int x = 0; x < w; ++x)
        for (int i = 0; i < K; ++i) to[x * K + i] = from[x];
}

void Widen(std::uint32_t* to, const std::uint32_t* from, int w, int k) {
    switch (k) {
        case 2: return WidenBy<2>(to, from, w);
        case 3: return WidenBy<3>(to, from, w);
        case 4: return WidenBy<4>(to, from, w);
        case 5: return WidenBy<5>(to, from, w);
        case 6: return WidenBy<6>(to, from, w);
        default:
            for (int x = 0; x < w; ++x, to += k) std::fill_n(to, k, from[x]);
    }
}

}  // namespace

bool WindowSurface::Open(SDL_Window* window) {
    Close();
    // The window system's own framebuffer, not one drawn through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!Usable(SDL_GetWindowSurface(window))) return false;
    window_ = window;
    return true;
}

void WindowSurface::Close() {
    window_ = nullptr;
    surface_ = nullptr;
    surfaceW_ = surfaceH_ = 0;
    whole_ = true;
    argb_.clear();
    frameW_ = frameH_ = 0;
    picture_ = {0, 0, 0, 0};
    scale_ = 0;
}

SDL_Surface* WindowSurface::Surface() {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!Usable(s)) return nullptr;
    if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_) {
        surface_ = s;
        surfaceW_ = s->w;
        surfaceH_ = s->h;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        whole_ = true;
    }
    return s;
}

SDL_Rect WindowSurface::Fit(int w, int h, int outW, int outH, int* scale) {
    const int s = std::min(outW / w, outH / h);
    *scale = s;
    if (s >= 1) return {(outW - w * s) / 2, (outH - h * s) / 2, w * s, h * s};
    const double f = std::min(double(outW) / w, double(outH) / h);
    const int pw = std::max(1, int(w * f)), ph = std::max(1, int(h * f));
    return {(outW - pw) / 2, (outH - ph) / 2, pw, ph};
}

// The converted frame into the picture's rectangle: each row widened once,
// then copied to the other rows of its scale.
void WindowSurface::Scale(SDL_Surface* s) {
    const int w = frameW_, h = frameH_, k = scale_;
    const std::size_t rowBytes = std::size_t(picture_.w) * 4;
    if (k < 1) {
        for (int y = 0; y < picture_.h; ++y) {
            const std::uint32_t* from = &argb_[std::size_t(std::int64_t(y) * h / picture_.h) * std::size_t(w)];
            std::uint32_t* to = Row(s, picture_.y + y) + picture_.x;
            for (int x = 0; x < picture_.w; ++x) to[x] = from[std::int64_t(x) * w / picture_.w];
        }
        return;
    }
    row_.resize(std::size_t(picture_.w));
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* from = &argb_[std::size_t(y) * std::size_t(w)];
        if (k > 1) {
            Widen(row_.data(), from, w, k);
            from = row_.data();
        }
        for (int r = 0; r < k; ++r) Store(Row(s, picture_.y + y * k + r) + picture_.x, from, rowBytes);
    }
#if defined(__x86_64__)
    _mm_sfence();  // the streamed stores are done before the X server is told
#endif
}

bool WindowSurface::Draw(const Frame& frame) {
    SDL_Surface* s = Surface();
    if (!s) return false;
    if (frame.width != frameW_ || frame.height != frameH_) {
        frameW_ = frame.width;
        frameH_ = frame.height;
        argb_.assign(std::size_t(frameW_) * std::size_t(frameH_), 0);
        whole_ = true;  // the picture's place changes: the border too
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    }
    ToArgb(argb_.data(), std::ptrdiff_t(frameW_) * 4, frame.pixels, frame.pitch, frameW_, frameH_, frame.palette);
    picture_ = Fit(frameW_, frameH_, s->w, s->h, &scale_);
    Scale(s);
    return true;
}

void WindowSurface::Send() {
    if (!window_ || !surface_) return;
    if (whole_ || picture_.w <= 0) {
        SDL_UpdateWindowSurface(window_);
        whole_ = false;
        return;
    }
    // Whole rows: an X server copies a band of its shared image's full width
    // with one memory copy, a narrower rectangle through a slower general blit.
    const SDL_Rect band = {0, picture_.y, surfaceW_, picture_.h};
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

void WindowSurface::Redraw() {
    SDL_Surface* s = Surface();
    if (!s) return;
    if (frameW_ > 0 && frameH_ > 0) {
        picture_ = Fit(frameW_, frameH_, s->w, s->h, &scale_);
        Scale(s);
    }
    whole_ = true;
    Send();
}

void WindowSurface::Clear() {
    SDL_Surface* s = Surface();
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    whole_ = true;
    Send();
}

void WindowSurface::OutputSize(int* width, int* height) const {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    *width = s ? s->w : 0;
    *height = s ? s->h : 0;
}

bool WindowSurface::ReadPixel(int x, int y, std::uint32_t* argb) {
    SDL_Surface* s = Surface();
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
    *argb = Row(s, y)[x] | 0xFF000000u;
    return true;
}

}  // namespace host
