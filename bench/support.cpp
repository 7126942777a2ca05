/*
 * Gives the benchmarks shared fixtures. It swaps the process's malloc, calloc and realloc for
 * counting wrappers around the C library's allocator. It opens the global screen on a null host
 * and makes seeded pixel data, which Paint writes into display surfaces and SdlSurface writes into
 * SDL surfaces. Both writers use Pixels, so one pattern and seed give the same bytes either way.
 * ScratchPath hands out paths under one temporary directory made on first use.
 */
#include "support.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "app/window.h"
#include "palette/palette.h"
#include "platform/host/null/null_host.h"
#include "platform/seams.h"

// ---- counting heap allocations -----------------------------------------------------
// The process's malloc family is this one: every allocation, from C++ or C code,
// is counted and handed to the C library's allocator.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {
// Constant-initialised, so it already reads zero for allocations made while other files are
// statically initialised. Relaxed order is enough because the value is only a tally and orders no
// other memory.
std::atomic<std::int64_t> allocationCalls{0};
}

extern "C" void* malloc(std::size_t size) noexcept {
    allocationCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    allocationCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
// Every realloc call counts once, whether it grows, shrinks or frees the block; free is never
// counted.
extern "C" void* realloc(void* p, std::size_t size) noexcept {
    allocationCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" void free(void* p) noexcept { __libc_free(p); }

namespace bench {

std::int64_t Allocations() { return allocationCalls.load(std::memory_order_relaxed); }

// Drops any earlier display state with Destroy, then opens a full-screen 8-bit display with no
// window; ok_ is true only when Create returned 1.
Display::Display(int width, int height, int count) {
    seam::Reset();
    host::Use(std::make_unique<host::NullHost>());
    screen.Destroy();
    hwnd = nullptr;
    ok_ = screen.Create(nullptr, width, height, 1, 8, count) == 1;
    GreyPalette();
}

Display::~Display() { screen.Destroy(); }

void GreyPalette() {
    // Entry i is (i, i, i), so index 0 is black and index 255 is white.
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), PC_RESERVED};
    pal.Reset();
}

std::vector<BYTE> Pixels(std::size_t count, Pattern pattern, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> nonZero(1, 255), coin(0, 1);
    std::vector<BYTE> p(count);
    // Each pixel draws its non-zero value first, and only HalfZeroRandom also draws a coin. So
    // Noise and ZeroRuns16 with one seed share the same non-zero bytes. ZeroRuns16 zeroes i in
    // 16..31, 48..63 and so on.
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = BYTE(nonZero(rng));
        if (pattern == Pattern::HalfZeroRandom && coin(rng)) p[i] = 0;
        if (pattern == Pattern::ZeroRuns16 && (i / 16) % 2 == 1) p[i] = 0;
    }
    return p;
}

void Paint(SurfaceId id, Pattern pattern, unsigned seed) {
    IDirectDrawSurface* s = SurfaceAt(id);
    if (!s) return;
    const std::vector<BYTE> p = Pixels(std::size_t(s->width()) * s->height(), pattern, seed);
    // Copied row by row because a surface row's pitch can exceed its width.
    for (int y = 0; y < s->height(); ++y)
        std::copy_n(&p[std::size_t(y) * s->width()], s->width(), s->bits() + std::ptrdiff_t(y) * s->pitch());
}

SDL_Surface* SdlSurface(int width, int height, int bits, Pattern pattern) {
    // Made once, on the first call, from seed 3.
    static SDL_Palette* shared = [] {
        SDL_Palette* p = SDL_AllocPalette(256);
        std::mt19937 rng(3);
        SDL_Color colours[256];
        for (auto& c : colours) c = {Uint8(rng()), Uint8(rng()), Uint8(rng()), 255};
        SDL_SetPaletteColors(p, colours, 0, 256);
        return p;
    }();
    if (bits == 32) return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(s, shared);
    const std::vector<BYTE> p = Pixels(std::size_t(width) * height, pattern);
    for (int y = 0; y < height; ++y)
        std::copy_n(&p[std::size_t(y) * width], width, static_cast<BYTE*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
    return s;
}

std::string ScratchPath(const char* name) {
    static const std::string* dir = [] {
        // mkdtemp replaces the X characters to make a fresh directory; if it fails, paths fall
        // under /tmp and nothing is removed at exit.
        char pattern[] = "/tmp/qz-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        auto* path = new std::string(made ? made : "/tmp");  // kept to the end: removed at exit
        if (made) std::atexit([] { std::filesystem::remove_all(*dir); });
        return path;
    }();
    return *dir + "/" + name;
}

}  // namespace bench
