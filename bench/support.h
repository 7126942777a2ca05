// What the benchmarks share: heap-allocation counting, an open display on the
// null host, random pixels and SDL2 surfaces.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.h"

namespace bench {

// Calls of malloc, calloc and realloc (and so of operator new) so far, in
// this process, by anyone: the C++ library, SDL, FreeType, fontconfig.
std::int64_t Allocations();

// Opens a full-screen display of width x height with `count` surfaces on a
// fresh null host; closes it when it goes.
class Display {
public:
    Display(int width, int height, int count = 6);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// A grey ramp in both palette stores, sent to the display.
void GreyPalette();

enum class Pattern {
    Noise,           // random bytes 1..255
    HalfZeroRandom,  // random bytes, about half of them 0, at random
    ZeroRuns16,      // random bytes 1..255 and 0 in alternating runs of 16
};
std::vector<BYTE> Pixels(std::size_t count, Pattern pattern, unsigned seed = 1);
// Writes pixels into a surface of the open display, row by row.
void Paint(SurfaceId id, Pattern pattern, unsigned seed = 1);

// An 8-bit SDL surface with a random palette (SDL's own, shared by every
// surface made here) and pixels; or, with bits 32, an ARGB8888 surface.
SDL_Surface* SdlSurface(int width, int height, int bits, Pattern pattern = Pattern::Noise);

// A scratch directory for generated files (removed at exit).
std::string ScratchPath(const char* name);

}  // namespace bench
