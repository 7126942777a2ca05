// The SDL2 host: the window, pictures, pacing, input and message boxes.
#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/capture/capture.h"
#include "platform/host/convert.h"
#include "platform/host/sdl/pacing.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/host/sdl/sdl_events.h"
#include "platform/host/sdl/sdl_pads.h"
#include "platform/host/sdl/sdl_title.h"
#include "platform/host/sdl/window_surface.h"
#include "platform/user/events.h"
#include "platform/user/user.h"

namespace {

// When the X server goes away, Xlib calls its I/O error handler and then exits;
// the exit handlers would then talk to the dead connection and never return.
// Ending at once (status 1, as every end of the program) avoids that.
int DisplayGone(void*) {
    static const char kMessage[] = "qz: the display went away\n";
    ssize_t written = write(2, kMessage, sizeof kMessage - 1);
    (void)written;
    _exit(1);
}

void EndWhenTheDisplayGoes() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // libX11 is already loaded by SDL; only look it up.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(DisplayGone);
    dlclose(x11);
}

// The real displays worth trying, from what the environment names. A real
// display or none: without one SDL would quietly fall back to its off-screen
// driver and the program would run unseen. Wayland is tried only when named,
// since its library complains on standard error when it finds no session.
// SDL_VIDEODRIVER (dummy, to run headless) still picks any driver.
// The window system's library converts window titles by the C library's
// character locale: a title reaches the window manager right in both of its
// properties only under a UTF-8 one. Where the user's locale is not UTF-8 (the
// C locale of a bare session), the characters alone become UTF-8; numbers,
// messages and collation keep the user's.
void UseUtf8Locale() {
    const char* ctype = std::setlocale(LC_CTYPE, "");
    if (ctype && (std::strstr(ctype, "UTF-8") || std::strstr(ctype, "utf8"))) return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
}

const char* RealDrivers() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX11 = x11 && *x11, hasWayland = wayland && *wayland;
    if (hasX11 && hasWayland) return "x11,wayland,kmsdrm";
    if (hasX11) return "x11,kmsdrm";
    if (hasWayland) return "wayland,kmsdrm";
    return "kmsdrm";
}

}  // namespace

namespace host {
namespace {

class SdlHost;
SdlHost* live = nullptr;  // the host whose SDL objects exist

class SdlHost final : public Host, SdlWindowEvents {
public:
    SdlHost() { live = this; }
    ~SdlHost() override {
        Shutdown();
        if (live == this) live = nullptr;
    }
    const char* Name() const override { return "sdl"; }

    // ---- display ----
    bool HasDisplay() override { return Video(); }

    void DesktopSize(int* width, int* height) override {
        SDL_DisplayMode mode;
        if (Video() && SDL_GetDesktopDisplayMode(Display(), &mode) == 0) {
            *width = mode.w;
            *height = mode.h;
        } else {
            *width = 1024;
            *height = 768;
        }
    }

    bool SetDisplayMode(int width, int height, int) override {
        if (width <= 0 || height <= 0 || !EnsureWindow()) return false;
        fullScreen_ = true;
        modeWidth_ = width;
        modeHeight_ = height;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(Display(), &bounds) != 0) bounds = {0, 0, 1024, 768};
        // The window covers the display before it asks for full screen, so that
        // it does so also where nobody honours the request.
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_RaiseWindow(window_);
        Clear();
        return true;
    }

    void RestoreDisplayMode() override {
        if (!fullScreen_) return;
        fullScreen_ = false;
        if (!window_) return;
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, std::max(1, width_ * scale_), std::max(1, height_ * scale_));
        SDL_SetWindowPosition(window_, windowX_, windowY_);
        Clear();
    }

    void ShowFrame(const Frame& frame, bool flip) override {
        if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || !frame.palette) return;
        if (direct_.IsOpen()) {
            if (!direct_.Draw(frame)) return;
            FromDirect(frame.width, frame.height);
            if (flip)
                PaceFlip();
            else
                direct_.Send();
            capture_.Shown(frame);
            return;
        }
        if (!renderer_) return;
        if (!EnsureTexture(frame.width, frame.height)) return;
        void* texels;
        int texPitch;
        if (SDL_LockTexture(texture_, nullptr, &texels, &texPitch) != 0) return;
        ToArgb(static_cast<std::uint32_t*>(texels), texPitch, frame.pixels, frame.pitch, frame.width, frame.height,
               frame.palette);
        SDL_UnlockTexture(texture_);
        Draw();
        if (flip)
            PaceFlip();
        else
            SDL_RenderPresent(renderer_);
        capture_.Shown(frame);
    }

    void WaitVerticalBlank() override { pacer_.WaitTick(); }

    // ---- window ----
    bool OpenWindow(const char* titleUtf8, int x, int y, int width, int height) override {
        if (!Video()) return false;
        CloseWindow();
        int dw, dh;
        DesktopSize(&dw, &dh);
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        // A comfortable whole scale: the window within three quarters of the desktop.
        scale_ = std::max(1, std::min(dw * 3 / 4 / width_, dh * 3 / 4 / height_));
        windowX_ = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)) : x;
        windowY_ = y == CW_USEDEFAULT ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)) : y;
        window_ = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", windowX_, windowY_, width_ * scale_, height_ * scale_,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            std::fprintf(stderr, "qz: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        SetPortableTitle(window_, titleUtf8);
        // The user may resize or maximize it: the picture is then shown at the
        // largest whole scale that fits, centred on black; never below 1:1.
        SDL_SetWindowMinimumSize(window_, width_, height_);
        filling_ = false;
        SDL_GetWindowPosition(window_, &windowX_, &windowY_);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ && SoftwareGl()) {
            // OpenGL drawn by the processor (a virtual X server, a machine without
            // a graphics driver) costs far more than SDL's own software renderer
            // on the window system's shared-memory framebuffer.
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (renderer_ && SoftwareRenderer()) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        // Without a renderer that a graphics processor draws, the picture goes
        // straight into the window's memory (window_surface.h).
        if (!renderer_ && direct_.Open(window_)) {
            pacer_.UseTimer();
            StartText();
            Clear();
            return true;
        }
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::fprintf(stderr, "qz: cannot draw in the window: %s\n", SDL_GetError());
            CloseWindow();
            return false;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC))
            pacer_.TryVsync();
        else
            pacer_.UseTimer();
        StartText();
        Clear();
        return true;
    }

    void ShowWindow(bool visible) override {
        if (!window_) return;
        if (visible) {
            SDL_ShowWindow(window_);
            SetPortableTitle(window_, SDL_GetWindowTitle(window_));
            SDL_RaiseWindow(window_);
        } else {
            SDL_HideWindow(window_);
        }
    }

    void CloseWindow() override {
        if (window_) events::SetHostGivesText(false);
        direct_.Close();
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        textureWidth_ = textureHeight_ = 0;
        picture_ = {0, 0, 0, 0};
        fullScreen_ = false;
        filling_ = false;
    }

    // The window's rectangle in desktop pixels: its place there and its own
    // (unscaled) size, kept inside the desktop so that its part of the primary
    // surface is whole.
    RECT WindowRect() override {
        if (!window_) return {0, 0, 0, 0};
        int x = windowX_, y = windowY_;
        if (!fullScreen_ && !filling_) SDL_GetWindowPosition(window_, &x, &y);
        int dw, dh;
        DesktopSize(&dw, &dh);
        x = std::max(0, std::min(x, dw - width_));
        y = std::max(0, std::min(y, dh - height_));
        return {x, y, x + width_, y + height_};
    }

    void SetCursorVisible(bool visible) override {
        if (Video()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    // ---- input ----
    // Hands over the events SDL has now.
    void Pump() override {
        if (!Video()) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) TranslateEvent(e, *this);
    }

    bool WaitEvent(int timeoutMs) override {
        if (!Video()) return false;
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        return true;
    }

    // ---- message box ----
    void MessageBox(const char* textUtf8, const char* captionUtf8) override {
        const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
        const bool headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
        if (headless || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8, textUtf8, window_) != 0) {
            std::fprintf(stderr, "%s: %s\n", captionUtf8, textUtf8);
            std::fflush(stderr);
        }
    }

    Capture* GetCapture() override { return &capture_; }

    bool OpenAudio(AudioPull pull) override { return audio_.Open(pull); }

    // ---- controllers (sdl_pads.h) ----
    void PollControllers() override { pads_.Poll(); }
    void Rumble(int id, WORD low, WORD high) override { pads_.Rumble(id, low, high); }

    // ---- for tests ----
    bool Probe(SdlProbe* probe, int x, int y, std::uint32_t* argb) {
        if (direct_.IsOpen()) {
            *probe = {picture_.x, picture_.y, picture_.w, picture_.h, 0, 0, pictureScale_, fullScreen_, true};
            direct_.OutputSize(&probe->outputWidth, &probe->outputHeight);
            return !argb || direct_.ReadPixel(x, y, argb);
        }
        if (!renderer_) return false;
        Draw();
        *probe = {picture_.x, picture_.y,    picture_.w,  picture_.h,         0,
                  0,          pictureScale_, fullScreen_, pacer_.TimerPaced()};
        SDL_GetRendererOutputSize(renderer_, &probe->outputWidth, &probe->outputHeight);
        if (argb) {
            SDL_Rect r{x, y, 1, 1};
            if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, argb, 4) != 0) return false;
        }
        return true;
    }

    // Releases every SDL object and SDL itself; safe to call again.
    void Shutdown() {
        audio_.Close();
        CloseWindow();
        pads_.Stop();
        if (videoUp_) {
            SDL_ShowCursor(SDL_ENABLE);
            SDL_Quit();
        }
        videoUp_ = false;
    }

private:
    bool Video() {
        if (videoUp_) return true;
        if (videoFailed_) return false;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || !*asked) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, RealDrivers(), SDL_HINT_DEFAULT);
        UseUtf8Locale();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            if (asked && *asked)
                std::fprintf(stderr, "qz: no video with SDL_VIDEODRIVER=%s: %s\n", asked, SDL_GetError());
            else
                std::fprintf(stderr,
                             "qz: no display: set DISPLAY (or WAYLAND_DISPLAY) to your desktop's, "
                             "or SDL_VIDEODRIVER=dummy to run without a window\n");
            videoFailed_ = true;
            return false;
        }
        videoUp_ = true;
        EndWhenTheDisplayGoes();
        static bool registered = false;
        if (!registered) {
            // exit() from anywhere gives the desktop back.
            std::atexit([] {
                if (live) live->Shutdown();
            });
            registered = true;
        }
        SDL_DisplayMode mode;
        pacer_.Start(SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 60);
        return true;
    }

    int Display() const {
        const int d = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        return d < 0 ? 0 : d;
    }

    // True when the renderer just made is SDL's own software renderer.
    bool SoftwareRenderer() {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }

    // The picture's place as the window surface drew it.
    void FromDirect(int frameWidth, int frameHeight) {
        picture_ = direct_.Picture();
        pictureScale_ = direct_.Scale();
        textureWidth_ = frameWidth;
        textureHeight_ = frameHeight;
    }

    // True when the renderer just made draws with OpenGL done in software.
    bool SoftwareGl() {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
            return false;
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
        if (!name) return false;
        const char* text = reinterpret_cast<const char*>(name);
        return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") || std::strstr(text, "Software") ||
               std::strstr(text, "swrast");
    }

    // Typed text comes from SDL's text input: the user's keyboard layout and
    // input method.
    void StartText() {
        SDL_StartTextInput();
        events::SetHostGivesText(true);
    }

    bool EnsureWindow() { return window_ || OpenWindow("", CW_USEDEFAULT, CW_USEDEFAULT, 640, 480); }

    bool EnsureTexture(int width, int height) {
        if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        textureWidth_ = texture_ ? width : 0;
        textureHeight_ = texture_ ? height : 0;
        return texture_ != nullptr;
    }

    // Black, with the picture (if any) scaled and centred on it.
    void Draw() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (!texture_) return;
        picture_ = Placement(textureWidth_, textureHeight_, &pictureScale_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &picture_);
    }

    // Where a w x h picture lies in the output: scaled by the largest whole
    // factor that fits (*scale), centred.
    SDL_Rect Placement(int w, int h, int* scale) const {
        int ow = 0, oh = 0;
        if (direct_.IsOpen())
            direct_.OutputSize(&ow, &oh);
        else
            SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        return WindowSurface::Fit(w, h, ow, oh, scale);
    }

    void Clear() {
        if (direct_.IsOpen()) return direct_.Clear();
        if (!renderer_) return;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }

    // A flip shows at the display's refresh (pacing.h).
    void PaceFlip() {
        pacer_.BeforeFlip();
        if (direct_.IsOpen()) {
            direct_.Send();
            return;
        }
        SDL_RenderPresent(renderer_);
        if (!pacer_.TimerPaced() && pacer_.AfterVsyncFlip()) SDL_RenderSetVSync(renderer_, 0);
    }

    // ---- what the event translation asks (sdl_events.h) ----
    // Full screen the client area is the display: the picture's pixel under
    // the point, whatever the scale; a point on the black margin counts as the
    // nearest edge pixel, since the pointer cannot leave the display. Windowed,
    // the window is shown whole: the window's pixel, placed where it is.
    POINT ScreenPoint(int x, int y) override {
        const int w = fullScreen_ ? modeWidth_ : width_, h = fullScreen_ ? modeHeight_ : height_;
        if ((!renderer_ && !direct_.IsOpen()) || w <= 0 || h <= 0) return {x, y};
        int scale;
        const SDL_Rect r = Placement(w, h, &scale);
        std::int64_t px = (std::int64_t(x) - r.x) * w / std::max(1, r.w);
        std::int64_t py = (std::int64_t(y) - r.y) * h / std::max(1, r.h);
        if (fullScreen_) {
            px = std::clamp<std::int64_t>(px, 0, w - 1);
            py = std::clamp<std::int64_t>(py, 0, h - 1);
        } else {
            const RECT place = WindowRect();
            px += place.left;
            py += place.top;
        }
        return {LONG(px), LONG(py)};
    }
    // The window, not the program, fills the screen (Alt+Enter): the program
    // still sees its window where it was.
    bool FullScreen() const override { return fullScreen_ || filling_; }
    void ToggleFill() override {
        if (!window_ || fullScreen_) return;  // a full-screen program is unchanged
        if (!filling_) SDL_GetWindowPosition(window_, &windowX_, &windowY_);
        filling_ = !filling_;
        SDL_SetWindowFullscreen(window_, filling_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!filling_) SDL_SetWindowPosition(window_, windowX_, windowY_);
        Redraw();
    }
    void CaptureKey(bool shift) override { capture_.Key(shift); }
    void Redraw() override {
        if (direct_.IsOpen()) {
            direct_.Redraw();
            if (textureWidth_ > 0) FromDirect(textureWidth_, textureHeight_);
        } else if (renderer_) {
            Draw();
            SDL_RenderPresent(renderer_);
        }
    }

    bool videoUp_ = false, videoFailed_ = false;
    SdlAudio audio_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    WindowSurface direct_;  // used instead of a software renderer
    int textureWidth_ = 0, textureHeight_ = 0;
    SDL_Rect picture_ = {0, 0, 0, 0};
    int pictureScale_ = 0;
    int width_ = 0, height_ = 0;  // the window's own size
    int windowX_ = 0, windowY_ = 0;
    int scale_ = 1;
    bool fullScreen_ = false;
    bool filling_ = false;                // a windowed program's window made to fill the screen (Alt+Enter)
    int modeWidth_ = 0, modeHeight_ = 0;  // the display mode, full screen

    FramePacer pacer_;
    SdlPads pads_;

    Capture capture_{NowNs};
};

}  // namespace

std::unique_ptr<Host> CreateSdlHost() { return std::make_unique<SdlHost>(); }
std::unique_ptr<Host> CreatePlatformHost() { return CreateSdlHost(); }

bool ProbeSdl(SdlProbe* probe, int x, int y, std::uint32_t* argb) {
    auto* sdl = dynamic_cast<SdlHost*>(&Current());
    return sdl && probe && sdl->Probe(probe, x, y, argb);
}

}  // namespace host
