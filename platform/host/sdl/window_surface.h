// The picture drawn straight into the window's own framebuffer (SDL's window
// surface: on X11 an image in memory shared with the X server), scaled by the
// largest whole factor that fits and centred on black.
//
// The SDL host uses it wherever SDL's only renderer would be its software one
// (a virtual X server, a machine without a graphics driver). That renderer
// clears the whole window, scales the picture through a texture and sends the
// whole window to the X server every frame; here the 8-bit frame is converted
// and scaled in one pass into the window's memory, the black border is drawn
// only when the window's memory is new, and only the picture's rows are sent.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace host {

class WindowSurface {
public:
    // False when the window has no 32-bit RGB framebuffer (a renderer is then needed).
    bool Open(SDL_Window* window);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    // Converts `frame` and draws it into the window's memory; Send shows it.
    bool Draw(const Frame& frame);
    void Send();
    // Draws the last frame again (the window's memory may be new) and sends
    // the whole window.
    void Redraw();
    // All black, sent.
    void Clear();

    // The picture's place in the window, its whole scale (0: shrunk to fit) and
    // the window's size in pixels.
    const SDL_Rect& Picture() const { return picture_; }
    int Scale() const { return scale_; }
    void OutputSize(int* width, int* height) const;
    // Where a w x h picture goes in an output of outW x outH: scaled by the
    // largest whole factor that fits (*scale), or shrunk keeping its shape when
    // even 1 does not (*scale 0), and centred.
    static SDL_Rect Fit(int w, int h, int outW, int outH, int* scale);
    // The shown pixel at (x, y) as 0xFFRRGGBB.
    bool ReadPixel(int x, int y, std::uint32_t* argb);

private:
    SDL_Surface* Surface();  // the window's memory now; a new one is drawn whole
    void Scale(SDL_Surface* surface);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the one last drawn into
    int surfaceW_ = 0, surfaceH_ = 0;
    bool whole_ = true;                // the next Send sends the whole window
    std::vector<std::uint32_t> argb_;  // the last frame converted, frameW_ x frameH_
    std::vector<std::uint32_t> row_;   // one row widened
    int frameW_ = 0, frameH_ = 0;
    SDL_Rect picture_ = {0, 0, 0, 0};
    int scale_ = 0;
};

}  // namespace host
