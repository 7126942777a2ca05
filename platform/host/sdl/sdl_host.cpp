// The SDL2 host: the window, pictures, pacing, input and message boxes.
#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/capture.h"
#include "platform/host/convert.h"
#include "platform/host/sdl/sdl_audio.h"
#include "platform/host/sdl/window_surface.h"
#include "platform/input.h"
#include "platform/user.h"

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

// ---- time ---------------------------------------------------------------------
std::int64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(std::int64_t when) {
    timespec ts;
    ts.tv_sec = time_t(when / 1000000000);
    ts.tv_nsec = long(when % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

// ---- keys ---------------------------------------------------------------------
// The virtual-key code of a key; 0 for keys that have none. Letters and digits
// go by the key's character where the layout gives one, else by its place.
WPARAM VirtualKey(const SDL_Keysym& key, bool* extended) {
    *extended = false;
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return WPARAM('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return WPARAM('0' + (sym - SDLK_0));
    const SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return WPARAM('A' + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return WPARAM('1' + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + WPARAM(sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F1 + 12 + WPARAM(sc - SDL_SCANCODE_F13);
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
        const int digit = sc == SDL_SCANCODE_KP_0 ? 0 : 1 + (sc - SDL_SCANCODE_KP_1);
        if (numLock) return VK_NUMPAD0 + WPARAM(digit);
        static const WPARAM kMoves[10] = {VK_INSERT,           VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                          0x0C /* VK_CLEAR */, VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        return kMoves[digit];
    }
    auto ext = [extended](WPARAM vk) {
        *extended = true;
        return vk;
    };
    switch (sc) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_RETURN: return VK_RETURN;
        case SDL_SCANCODE_KP_ENTER: return ext(VK_RETURN);
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
        case SDL_SCANCODE_LCTRL: return VK_CONTROL;
        case SDL_SCANCODE_RCTRL: return ext(VK_CONTROL);
        case SDL_SCANCODE_LALT: return VK_MENU;
        case SDL_SCANCODE_RALT: return ext(VK_MENU);
        case SDL_SCANCODE_LGUI: return ext(0x5B);
        case SDL_SCANCODE_RGUI: return ext(0x5C);
        case SDL_SCANCODE_APPLICATION: return ext(0x5D);
        case SDL_SCANCODE_LEFT: return ext(VK_LEFT);
        case SDL_SCANCODE_UP: return ext(VK_UP);
        case SDL_SCANCODE_RIGHT: return ext(VK_RIGHT);
        case SDL_SCANCODE_DOWN: return ext(VK_DOWN);
        case SDL_SCANCODE_INSERT: return ext(VK_INSERT);
        case SDL_SCANCODE_DELETE: return ext(VK_DELETE);
        case SDL_SCANCODE_HOME: return ext(VK_HOME);
        case SDL_SCANCODE_END: return ext(VK_END);
        case SDL_SCANCODE_PAGEUP: return ext(VK_PRIOR);
        case SDL_SCANCODE_PAGEDOWN: return ext(VK_NEXT);
        case SDL_SCANCODE_PRINTSCREEN: return ext(0x2C);
        case SDL_SCANCODE_SCROLLLOCK: return 0x91;
        case SDL_SCANCODE_NUMLOCKCLEAR: return ext(0x90);
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
        case SDL_SCANCODE_KP_DIVIDE: return ext(VK_DIVIDE);
        case SDL_SCANCODE_SEMICOLON: return 0xBA;
        case SDL_SCANCODE_EQUALS: return 0xBB;
        case SDL_SCANCODE_COMMA: return 0xBC;
        case SDL_SCANCODE_MINUS: return 0xBD;
        case SDL_SCANCODE_PERIOD: return 0xBE;
        case SDL_SCANCODE_SLASH: return 0xBF;
        case SDL_SCANCODE_GRAVE: return 0xC0;
        case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
        case SDL_SCANCODE_BACKSLASH: return 0xDC;
        case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
        case SDL_SCANCODE_APOSTROPHE: return 0xDE;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
        case SDL_SCANCODE_INTERNATIONAL1: return 0xE2;  // ろ on a Japanese keyboard
        case SDL_SCANCODE_INTERNATIONAL3: return 0xDC;  // ￥
        default: return 0;
    }
}

WPARAM MouseKeys(Uint32 buttons, Uint16 mod) {
    WPARAM k = 0;
    if (buttons & SDL_BUTTON_LMASK) k |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) k |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) k |= MK_MBUTTON;
    if (mod & KMOD_SHIFT) k |= MK_SHIFT;
    if (mod & KMOD_CTRL) k |= MK_CONTROL;
    return k;
}

class SdlHost;
SdlHost* live = nullptr;  // the host whose SDL objects exist

class SdlHost final : public Host {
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

    void WaitVerticalBlank() override { SleepUntilNs(NextTick(NowNs())); }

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
                                   SDL_WINDOW_HIDDEN);
        if (!window_) {
            std::fprintf(stderr, "qz: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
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
            vsync_ = Vsync::Broken;
            SDL_StopTextInput();  // characters come from the keys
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
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) ? Vsync::Unknown
                                                                                                        : Vsync::Broken;
        SDL_StopTextInput();  // characters come from the keys
        Clear();
        return true;
    }

    void ShowWindow(bool visible) override {
        if (!window_) return;
        if (visible) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
        } else {
            SDL_HideWindow(window_);
        }
    }

    void CloseWindow() override {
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
    }

    // The window's rectangle in desktop pixels: its place there and its own
    // (unscaled) size, kept inside the desktop so that its part of the primary
    // surface is whole.
    RECT WindowRect() override {
        if (!window_) return {0, 0, 0, 0};
        int x = windowX_, y = windowY_;
        if (!fullScreen_) SDL_GetWindowPosition(window_, &x, &y);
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
    // Takes the events SDL has now; events that arrive while this runs wait for
    // the next call (SDL's poll stops at the point where it began).
    bool PollEvent(InputEvent* event) override {
        if (!Video()) return false;
        while (pendingCount_ == 0) {
            SDL_Event e;
            if (!SDL_PollEvent(&e)) return false;
            Translate(e);
        }
        *event = pending_[pendingHead_];
        pendingHead_ = (pendingHead_ + 1) % kPending;
        --pendingCount_;
        return true;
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

    Capture* Captured() override { return &capture_; }

    bool OpenAudio(AudioPull pull) override { return audio_.Open(pull); }

    // ---- for tests ----
    bool Probe(SdlProbe* probe, int x, int y, std::uint32_t* argb) {
        if (direct_.IsOpen()) {
            *probe = {picture_.x, picture_.y, picture_.w, picture_.h, 0, 0, pictureScale_, fullScreen_, true};
            direct_.OutputSize(&probe->outputWidth, &probe->outputHeight);
            return !argb || direct_.ReadPixel(x, y, argb);
        }
        if (!renderer_) return false;
        Draw();
        *probe = {
            picture_.x, picture_.y, picture_.w, picture_.h, 0, 0, pictureScale_, fullScreen_, vsync_ == Vsync::Broken};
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
        if (videoUp_) {
            SDL_ShowCursor(SDL_ENABLE);
            SDL_Quit();
        }
        videoUp_ = false;
    }

private:
    enum class Vsync { Unknown, Works, Broken };
    static constexpr int kPending = 16;

    bool Video() {
        if (videoUp_) return true;
        if (videoFailed_) return false;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || !*asked) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, RealDrivers(), SDL_HINT_DEFAULT);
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
        const int hz = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        periodNs_ = 1000000000 / hz;
        tickBase_ = NowNs();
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

    // The next tick of the refresh timer strictly after `now`.
    std::int64_t NextTick(std::int64_t now) const {
        return tickBase_ + ((now - tickBase_) / periodNs_ + 1) * periodNs_;
    }

    // A flip shows at the display's refresh. The renderer's vsync is trusted
    // once flips come about a refresh apart; where they come much faster it is
    // not syncing (a virtual X server), and the timer paces them instead.
    void PaceFlip() {
        if (vsync_ == Vsync::Broken) {
            std::int64_t tick = NextTick(NowNs());
            if (tick <= lastFlipTick_) tick = lastFlipTick_ + periodNs_;
            SleepUntilNs(tick);
            lastFlipTick_ = tick;
            if (direct_.IsOpen())
                direct_.Send();
            else
                SDL_RenderPresent(renderer_);
            return;
        }
        SDL_RenderPresent(renderer_);
        if (vsync_ == Vsync::Works) return;
        const std::int64_t now = NowNs();
        if (lastFlipNs_ && ++flipsTimed_ > 2) flipTimeNs_ += now - lastFlipNs_;  // the first few settle
        lastFlipNs_ = now;
        constexpr int kTimed = 12;
        if (flipsTimed_ == kTimed + 2) {
            if (flipTimeNs_ / kTimed < periodNs_ * 3 / 4) {
                vsync_ = Vsync::Broken;
                SDL_RenderSetVSync(renderer_, 0);
            } else {
                vsync_ = Vsync::Works;
            }
        }
    }

    void Queue(UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
        if (pendingCount_ == kPending) return;
        pending_[(pendingHead_ + pendingCount_) % kPending] = {message, wParam, lParam, sent};
        ++pendingCount_;
    }

    // A point of the window's output as a client-area position, from where
    // the picture lies now (so also before the first picture). Full screen the
    // client area is the display: the picture's pixel under the point, whatever
    // the scale; a point on the black margin counts as the nearest edge pixel,
    // since the pointer cannot leave the display. Windowed, the window is shown
    // whole and its client area starts inside its border.
    LPARAM ClientPoint(int x, int y) const {
        const int w = fullScreen_ ? modeWidth_ : width_, h = fullScreen_ ? modeHeight_ : height_;
        if ((!renderer_ && !direct_.IsOpen()) || w <= 0 || h <= 0) return MAKELPARAM(x, y);
        int scale;
        const SDL_Rect r = Placement(w, h, &scale);
        std::int64_t px = (std::int64_t(x) - r.x) * w / std::max(1, r.w);
        std::int64_t py = (std::int64_t(y) - r.y) * h / std::max(1, r.h);
        if (fullScreen_) {
            px = std::clamp<std::int64_t>(px, 0, w - 1);
            py = std::clamp<std::int64_t>(py, 0, h - 1);
        } else {
            px -= 1;  // the window's border
            py -= 1;
        }
        return MAKELPARAM(int(px), int(py));
    }

    void Translate(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Print Screen takes a picture, Shift+Print Screen starts or
                // stops a recording; the key still goes on to the program.
                if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN)
                    capture_.Key((e.key.keysym.mod & KMOD_SHIFT) != 0);
                bool extended;
                const WPARAM vk = VirtualKey(e.key.keysym, &extended);
                if (!vk) return;
                const bool up = e.type == SDL_KEYUP;
                const Uint16 mod = e.key.keysym.mod;
                const bool altHeld = (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0;  // Ctrl+Alt is AltGr
                const bool system = vk == VK_MENU || vk == VK_F10 || altHeld;
                LPARAM lParam = 1;
                if (extended) lParam |= KF_EXTENDED;
                if (altHeld || (vk == VK_MENU && !up)) lParam |= KF_ALTDOWN;
                if (up || e.key.repeat) lParam |= KF_REPEAT;
                if (up) lParam |= KF_UP;
                const UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
                Queue(message, vk, lParam, false);
                return;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                UINT message;
                switch (e.button.button) {
                    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
                    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
                    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
                    default: return;
                }
                Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
                const Uint32 mask = SDL_BUTTON(e.button.button);
                buttons = down ? (buttons | mask) : (buttons & ~mask);
                if (down) Queue(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, int(message)), true);
                pointer_ = ClientPoint(e.button.x, e.button.y);
                Queue(message, MouseKeys(buttons, Uint16(SDL_GetModState())), pointer_, false);
                return;
            }
            case SDL_MOUSEMOTION:
                Queue(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, int(WM_MOUSEMOVE)), true);
                pointer_ = ClientPoint(e.motion.x, e.motion.y);
                Queue(WM_MOUSEMOVE, MouseKeys(e.motion.state, Uint16(SDL_GetModState())), pointer_, false);
                return;
            case SDL_MOUSEWHEEL: {
                // A notch is WHEEL_DELTA, positive away from the user; the place
                // is the pointer's last, in screen coordinates.
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (notches == 0) return;
                const WPARAM keys = MouseKeys(SDL_GetMouseState(nullptr, nullptr), Uint16(SDL_GetModState()));
                int sx = GET_X_LPARAM(pointer_), sy = GET_Y_LPARAM(pointer_);
                if (!fullScreen_) {
                    const RECT r = WindowRect();
                    sx += r.left + 1;  // inside the window's border
                    sy += r.top + 1;
                }
                Queue(WM_MOUSEWHEEL, MAKEWPARAM(int(keys), notches * WHEEL_DELTA), MAKELPARAM(sx, sy), false);
                return;
            }
            case SDL_QUIT: Queue(WM_CLOSE, 0, 0, false); return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: Queue(WM_CLOSE, 0, 0, false); return;
                    case SDL_WINDOWEVENT_MOVED:
                        if (!fullScreen_) {
                            const RECT r = WindowRect();
                            Queue(WM_MOVE, 0, MAKELPARAM(r.left + 1, r.top + 1), true);
                        }
                        return;
                    case SDL_WINDOWEVENT_ENTER:
                        Queue(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, int(WM_MOUSEMOVE)), true);
                        return;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (direct_.IsOpen()) {
                            direct_.Redraw();
                            if (textureWidth_ > 0) FromDirect(textureWidth_, textureHeight_);
                        } else if (renderer_) {
                            Draw();
                            SDL_RenderPresent(renderer_);
                        }
                        return;
                    default: return;
                }
            default: return;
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
    int modeWidth_ = 0, modeHeight_ = 0;  // the display mode, full screen
    LPARAM pointer_ = 0;                  // the pointer's last client position

    Vsync vsync_ = Vsync::Unknown;
    std::int64_t periodNs_ = 16666667, tickBase_ = 0, lastFlipTick_ = 0;
    std::int64_t lastFlipNs_ = 0, flipTimeNs_ = 0;
    int flipsTimed_ = 0;

    InputEvent pending_[kPending];
    int pendingHead_ = 0, pendingCount_ = 0;

    Capture capture_{NowNs};
};

}  // namespace

std::unique_ptr<Host> CreateSdlHost() { return std::make_unique<SdlHost>(); }

bool ProbeSdl(SdlProbe* probe, int x, int y, std::uint32_t* argb) {
    auto* sdl = dynamic_cast<SdlHost*>(&Current());
    return sdl && probe && sdl->Probe(probe, x, y, argb);
}

}  // namespace host
