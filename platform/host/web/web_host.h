// The browser host (emscripten): a canvas in the page.
//
//   - Pictures: 8-bit pixels through the palette into RGBA, put on a canvas the
//     size of the picture, scaled by CSS by the largest whole factor that fits
//     the page, without smoothing, centred on black. A palette change shows at
//     once. Windowed, the canvas shows the window's part of the primary surface.
//   - A flip, WaitVerticalBlank and the waits for input yield to the browser and
//     resume on its next animation frame (requestAnimationFrame) or timer: the
//     program's own loop runs unchanged, suspended and resumed by ASYNCIFY.
//   - Input: keys as virtual-key codes (the browser's key codes are those codes;
//     Alt combinations and F10 as system keys), buttons and moves over the
//     canvas in picture coordinates, right clicks without the page's menu.
//   - Game controllers from the browser's Gamepad API (web_pads.h).
//   - Sound: the mixer through Web Audio, from the page's first key or pointer
//     event on (platform/host/web/web_audio.h).
//   - Message boxes are shown in the page and wait for their OK button (or Enter).
//   - Capture: Print Screen and Shift+Print Screen as on the desktop; every
//     file the capture finishes (keys or calls) is offered as a download.
//   - Files: the page's files are fetched when first opened (lazy_files.js).
//   - The page's Module.onExit shows the end of the program (index.html).
#pragma once

#include <memory>

#include "platform/host/host.h"

namespace host {

std::unique_ptr<Host> CreateWebHost();

}  // namespace host
