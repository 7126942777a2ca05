#include "platform/host/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/host/convert.h"
#include "platform/host/web/web_audio.h"
#include "platform/host/web/web_keys.h"
#include "platform/host/web/web_pads.h"
#include "platform/kernel/timer.h"
#include "platform/user/events.h"
#include "platform/user/user.h"

// JavaScript, not C++: kept out of the formatter.
// clang-format off
// ---- the page's side ----
// Puts RGBA pixels on the canvas (resized when the picture's size changes) and
// scales it by CSS by the largest whole factor that fits the page.
EM_JS(void, qz_web_present, (const std::uint8_t* rgba, int w, int h), {
    const canvas = Module.canvas || document.getElementById('canvas');
    if (canvas.width != w || canvas.height != h) {
        canvas.width = w;
        canvas.height = h;
        Module.qzContext = null;
    }
    if (!Module.qzContext) Module.qzContext = canvas.getContext('2d', {alpha: false});
    if (!Module.qzImage || Module.qzImage.width != w || Module.qzImage.height != h)
        Module.qzImage = Module.qzContext.createImageData(w, h);
    Module.qzImage.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
    Module.qzContext.putImageData(Module.qzImage, 0, 0);
    if (Module.qzFirstPicture === undefined) Module.qzFirstPicture = performance.now();  // since navigation
    // For tests: with Module.qzShown an array, the CRC-32 of each picture's
    // red, green and blue bytes, in order.
    if (Module.qzShown) {
        if (!Module.qzCrcTable) {
            Module.qzCrcTable = new Int32Array(256);
            for (let n = 0; n < 256; n++) {
                let c = n;
                for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
                Module.qzCrcTable[n] = c;
            }
        }
        const t = Module.qzCrcTable, d = Module.qzImage.data;
        let crc = -1;
        for (let i = 0; i < d.length; i++) if ((i & 3) != 3) crc = t[(crc ^ d[i]) & 255] ^ (crc >>> 8);
        Module.qzShown.push((crc ^ -1) >>> 0);
    }
    Module.qzFit();
});

// Resumes on the browser's next animation frame. Module.qzFrames counts the
// flips and Module.qzWorkMs adds up the time the program ran between them (the
// page's figures: frames per second and the time of one frame's work).
EM_ASYNC_JS(void, qz_web_next_frame, (), {
    const now = performance.now();
    if (Module.qzResumed !== undefined) Module.qzWorkMs = (Module.qzWorkMs || 0) + (now - Module.qzResumed);
    Module.qzFrames = (Module.qzFrames || 0) + 1;
    await new Promise(resolve => requestAnimationFrame(() => resolve()));
    Module.qzResumed = performance.now();
});

// Resumes after ms milliseconds, or at once when input arrives.
EM_ASYNC_JS(void, qz_web_wait_input, (int ms), {
    await new Promise(resolve => {
        const timer = setTimeout(() => { Module.qzWake = null; resolve(); }, ms);
        Module.qzWake = () => { clearTimeout(timer); Module.qzWake = null; resolve(); };
    });
});

EM_JS(void, qz_web_wake, (), {
    if (Module.qzWake) setTimeout(Module.qzWake, 0);
});

// A message box in the page; resumes when it is closed.
EM_ASYNC_JS(void, qz_web_message_box, (const char* text, const char* caption), {
    const t = UTF8ToString(text), c = UTF8ToString(caption);
    await new Promise(resolve => {
        const box = document.createElement('div');
        box.className = 'qz-message-box';
        box.setAttribute('role', 'alertdialog');
        const title = document.createElement('div');
        title.className = 'qz-caption';
        title.textContent = c;
        const body = document.createElement('div');
        body.className = 'qz-text';
        body.textContent = t;
        const ok = document.createElement('button');
        ok.textContent = 'OK';
        box.append(title, body, ok);
        document.body.appendChild(box);
        const close = () => { document.removeEventListener('keydown', onKey, true); box.remove(); resolve(); };
        const onKey = (e) => { if (e.key == 'Enter' || e.key == 'Escape') { e.preventDefault(); e.stopPropagation(); close(); } };
        ok.onclick = close;
        document.addEventListener('keydown', onKey, true);
        ok.focus();
    });
});

// Offers a file the program wrote (a picture, a recording) as a download.
EM_JS(void, qz_web_download, (const char* path), {
    const name = UTF8ToString(path);
    const blob = new Blob([FS.readFile(name)], {type: name.endsWith('.png') ? 'image/png' : 'image/gif'});
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name.split('/').pop();
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
});

EM_JS(void, qz_web_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(int, qz_web_page_width, (), { return window.innerWidth; });
EM_JS(int, qz_web_page_height, (), { return window.innerHeight; });
EM_JS(void, qz_web_cursor, (int visible), {
    const canvas = Module.canvas || document.getElementById('canvas');
    canvas.style.cursor = visible ? 'default' : 'none';
});
// No menu on a right click over the canvas; the canvas scaled by CSS by the
// largest whole factor that fits the page, at each picture and whenever the
// page is resized.
EM_JS(void, qz_web_no_menu, (), {
    const canvas = Module.canvas || document.getElementById('canvas');
    canvas.addEventListener('contextmenu', e => e.preventDefault());
    Module.qzFit = () => {
        const w = canvas.width, h = canvas.height;
        if (!w || !h) return;
        const scale = Math.max(1, Math.floor(Math.min(window.innerWidth / w, window.innerHeight / h)));
        const cssW = (w * scale) + 'px', cssH = (h * scale) + 'px';
        if (canvas.style.width != cssW) canvas.style.width = cssW;
        if (canvas.style.height != cssH) canvas.style.height = cssH;
    };
    window.addEventListener('resize', Module.qzFit);
});

// clang-format on

namespace host {
namespace {

constexpr char kCanvas[] = "#canvas";

class WebHost final : public Host {
public:
    WebHost() {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnKey);
        emscripten_set_mousedown_callback(kCanvas, this, true, OnMouse);
        emscripten_set_mouseup_callback(kCanvas, this, true, OnMouse);
        emscripten_set_mousemove_callback(kCanvas, this, true, OnMouse);
        emscripten_set_wheel_callback(kCanvas, this, true, OnWheel);
        qz_web_no_menu();
        events::SetHostGivesText(true);
        capture_.OnWritten([](const std::string& path) { qz_web_download(path.c_str()); });
    }

    const char* Name() const override { return "web"; }

    void DesktopSize(int* width, int* height) override {
        *width = modeWidth_ ? modeWidth_ : std::max(1, qz_web_page_width());
        *height = modeHeight_ ? modeHeight_ : std::max(1, qz_web_page_height());
    }
    // There is no display mode to switch: the page shows the picture at the
    // mode's size, scaled to fit.
    bool SetDisplayMode(int width, int height, int bitsPerPixel) override {
        if (width <= 0 || height <= 0 || bitsPerPixel != 8) return false;
        modeWidth_ = width;
        modeHeight_ = height;
        return true;
    }
    void RestoreDisplayMode() override { modeWidth_ = modeHeight_ = 0; }

    // Windowed, the frame is already the window's part of the desktop
    // (WindowPart): it is shown whole, as full screen.
    void ShowFrame(const Frame& frame, bool flip) override {
        capture_.Shown(frame);
        const int w = frame.width, h = frame.height;
        if (w > 0 && h > 0) {
            // RGBA bytes are an ARGB word with red and blue exchanged.
            PALETTEENTRY swapped[256];
            for (int i = 0; i < 256; ++i)
                swapped[i] = {frame.palette[i].peBlue, frame.palette[i].peGreen, frame.palette[i].peRed, 0};
            rgba_.resize(size_t(w) * size_t(h));
            ToArgb(rgba_.data(), std::ptrdiff_t(w) * 4, frame.pixels, frame.pitch, w, h, swapped);
            qz_web_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), w, h);
        }
        if (flip) qz_web_next_frame();
    }
    void WaitVerticalBlank() override { qz_web_next_frame(); }

    bool OpenWindow(const char* titleUtf8, int x, int y, int width, int height) override {
        qz_web_title(titleUtf8);
        windowX_ = x == CW_USEDEFAULT ? 0 : x;
        windowY_ = y == CW_USEDEFAULT ? 0 : y;
        width_ = width;
        height_ = height;
        windowOpen_ = true;
        return true;
    }
    void ShowWindow(bool) override {}
    void CloseWindow() override { windowOpen_ = false; }
    RECT WindowRect() override { return {windowX_, windowY_, windowX_ + width_, windowY_ + height_}; }
    void SetCursorVisible(bool visible) override { qz_web_cursor(visible ? 1 : 0); }

    // Input arrives in the browser's callbacks, straight into the input path.
    void Pump() override {}
    bool WaitEvent(int timeoutMs) override {
        if (!events::Pending()) qz_web_wait_input(std::max(0, timeoutMs));
        return true;
    }

    // A rest hands the page back to the browser and resumes after.
    void Rest(DWORD ms) override { emscripten_sleep(ms == INFINITE ? 0x7FFFFFFF : ms); }

    void MessageBox(const char* textUtf8, const char* captionUtf8) override {
        qz_web_message_box(textUtf8, captionUtf8);
    }

    // The browser's gamepads (web_pads.h).
    void PollControllers() override { pads_.Poll(); }
    void Rumble(int id, WORD low, WORD high) override { pads_.Rumble(id, low, high); }

    Capture* GetCapture() override { return &capture_; }

    bool OpenAudio(AudioPull pull) override { return OpenWebAudio(pull); }

private:
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        // Print Screen takes a picture, Shift+Print Screen starts or stops a
        // recording, as on the desktop; files are offered as downloads. Some
        // systems give the page only the key's release.
        if (std::strcmp(e->code, "PrintScreen") == 0) {
            auto* host = static_cast<WebHost*>(self);
            if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) host->capture_.Key(e->shiftKey);
            if (type == EMSCRIPTEN_EVENT_KEYUP && !host->printDown_) host->capture_.Key(e->shiftKey);
            host->printDown_ = type == EMSCRIPTEN_EVENT_KEYDOWN;
        }
        WPARAM vk;
        bool extended;
        if (!WebVirtualKey(e->keyCode, e->code, &vk, &extended)) return false;
        const bool altHeld = e->altKey && !e->ctrlKey;  // Ctrl+Alt is AltGr
        events::Key(vk, type != EMSCRIPTEN_EVENT_KEYUP, e->repeat, extended, altHeld);
        // The character the page's keyboard layout gives (a name such as
        // "Enter" is no character): typed text.
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && IsOneCharacter(e->key)) events::Text(e->key, altHeld);
        qz_web_wake();
        return true;  // the page does nothing of its own with the program's keys
    }

    static bool IsOneCharacter(const char* key) {
        const auto* k = reinterpret_cast<const unsigned char*>(key);
        if (!k[0]) return false;
        const int length = k[0] < 0x80 ? 1 : k[0] >= 0xF0 ? 4 : k[0] >= 0xE0 ? 3 : 2;
        for (int i = 1; i < length; ++i)
            if (!k[i]) return false;
        return k[length] == 0;
    }

    // The canvas pixel under the pointer: full screen the picture's pixel;
    // windowed the window's pixel, placed where the window is.
    POINT ScreenPoint(const EmscriptenMouseEvent* e) const {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        POINT p{LONG(e->targetX), LONG(e->targetY)};
        if (cssW > 0 && cssH > 0 && w > 0 && h > 0) {
            p.x = std::clamp(int(double(e->targetX) * w / cssW), 0, w - 1);
            p.y = std::clamp(int(double(e->targetY) * h / cssH), 0, h - 1);
        }
        if (!modeWidth_ && windowOpen_) {
            p.x += windowX_;
            p.y += windowY_;
        }
        return p;
    }

    static WPARAM MouseKeys(unsigned short buttons, const EmscriptenMouseEvent* e) {
        return events::MouseKeys(buttons, e->shiftKey, e->ctrlKey);
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* host = static_cast<WebHost*>(self);
        const POINT place = host->ScreenPoint(e);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            events::Move(place, MouseKeys(e->buttons, e));
        } else {
            events::Button button;
            switch (e->button) {
                case 0: button = events::Button::Left; break;
                case 2: button = events::Button::Right; break;
                case 1: button = events::Button::Middle; break;
                default: return false;
            }
            events::Press(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, place, MouseKeys(e->buttons, e));
        }
        qz_web_wake();
        return true;
    }

    static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
        const int notches = e->deltaY < 0 ? 1 : e->deltaY > 0 ? -1 : 0;  // away from the user is positive
        events::Wheel(notches, MouseKeys(e->mouse.buttons, &e->mouse));
        qz_web_wake();
        return true;
    }

    WebPads pads_;
    static std::int64_t NowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    Capture capture_{NowNs};
    bool printDown_ = false;
    std::vector<std::uint32_t> rgba_;
    int modeWidth_ = 0, modeHeight_ = 0;
    int windowX_ = 0, windowY_ = 0, width_ = 0, height_ = 0;
    bool windowOpen_ = false;
};

}  // namespace

std::unique_ptr<Host> CreateWebHost() { return std::make_unique<WebHost>(); }
std::unique_ptr<Host> CreatePlatformHost() { return CreateWebHost(); }

}  // namespace host
