// The references: what the machine can do with the same bytes (memset,
// memcpy), SDL2 doing the same jobs, and a plain palette-lookup loop.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/host/convert.h"
#include "support.h"

namespace {

using bench::Pattern;

// Called through volatile pointers, so the compiler cannot see what they do.
void* (*volatile memsetCall)(void*, int, std::size_t) = std::memset;
void* (*volatile memcpyCall)(void*, const void*, std::size_t) = std::memcpy;

void Memset(benchmark::State& state) {
    std::vector<BYTE> buffer(std::size_t(state.range(0)));
    for (auto _ : state) {
        memsetCall(buffer.data(), 0x5A, buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(Memset)->Arg(640 * 480)->Arg(100 * 100)->Unit(benchmark::kMicrosecond);

// The C library's memset once per row, over the same bytes as a 100 x 100
// rectangle at (10, 10) of a 640-pixel-wide surface.
void MemsetRows(benchmark::State& state) {
    std::vector<BYTE> surface(640 * 480);
    for (auto _ : state) {
        for (int y = 10; y < 110; ++y) memsetCall(&surface[std::size_t(y) * 640 + 10], 0x5A, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemsetRows)->Name("MemsetRows/100x100")->Unit(benchmark::kMicrosecond);

void Memcpy(benchmark::State& state) {
    const std::vector<BYTE> src = bench::Pixels(std::size_t(state.range(0)), Pattern::Noise);
    std::vector<BYTE> dst(src.size());
    for (auto _ : state) {
        memcpyCall(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(Memcpy)->Arg(320 * 240)->Arg(640 * 480)->Arg(220 * 190)->Unit(benchmark::kMicrosecond);

// The demo's noise copy by itself: 120 runs of 320 bytes from a random place of
// a 1,000,000-byte buffer onto every other row of a 320 x 240 block.
void NoiseCopy(benchmark::State& state) {
    const std::vector<BYTE> noise = bench::Pixels(1000000, Pattern::Noise);
    std::vector<BYTE> dst(320 * 240);
    std::size_t start = 0;
    for (auto _ : state) {
        start = (start * 214013 + 2531011) % 60001;
        for (int run = 0; run < 120; ++run)
            memcpyCall(&dst[std::size_t(run) * 640], &noise[start + std::size_t(run) * 320], 320);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(NoiseCopy)->Unit(benchmark::kMicrosecond);

// ---- SDL2 --------------------------------------------------------------------------
void SdlFillRect(benchmark::State& state) {
    SDL_Surface* s = bench::SdlSurface(640, 480, 8);
    SDL_Rect r{10, 10, int(state.range(0)), int(state.range(1))};
    const bool whole = state.range(0) == 640;
    for (auto _ : state) {
        SDL_FillRect(s, whole ? nullptr : &r, 0x5A);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(s);
}
BENCHMARK(SdlFillRect)->Args({640, 480})->Args({100, 100})->Unit(benchmark::kMicrosecond);

// 8 -> 8 blits of whole surfaces of one palette: plain, and with colour key 0
// over random zeros (1) or runs of 16 zeros (2).
void SdlBlit8(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1)), kind = int(state.range(2));
    SDL_Surface* src = bench::SdlSurface(w, h, 8,
                                         kind == 2   ? Pattern::ZeroRuns16
                                         : kind == 1 ? Pattern::HalfZeroRandom
                                                     : Pattern::Noise);
    SDL_Surface* dst = bench::SdlSurface(w, h, 8);
    if (kind) SDL_SetColorKey(src, SDL_TRUE, 0);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(SdlBlit8)
    ->ArgNames({"w", "h", "key"})
    ->Args({320, 240, 0})
    ->Args({640, 480, 0})
    ->Args({320, 240, 1})
    ->Args({640, 480, 1})
    ->Args({320, 240, 2})
    ->Args({640, 480, 2})
    ->Unit(benchmark::kMicrosecond);

// INDEX8 -> ARGB8888, as a window shows an 8-bit picture.
void SdlToArgb(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    SDL_Surface* src = bench::SdlSurface(w, h, 8);
    SDL_Surface* dst = bench::SdlSurface(w, h, 32);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(SdlToArgb)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);

// ---- the hosts' conversion ---------------------------------------------------------
PALETTEENTRY* RandomPalette() {
    static PALETTEENTRY palette[256];
    const std::vector<BYTE> bytes = bench::Pixels(sizeof palette, Pattern::Noise, 9);
    std::memcpy(palette, bytes.data(), sizeof palette);
    return palette;
}

// The plain per-pixel loop, and each converter this processor runs.
void Convert(benchmark::State& state, int which) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<BYTE> src = bench::Pixels(std::size_t(w) * h, Pattern::Noise);
    std::vector<std::uint32_t> dst(src.size());
    const PALETTEENTRY* palette = RandomPalette();
    auto convert = +[](std::uint32_t* d, std::ptrdiff_t dp, const BYTE* s, std::ptrdiff_t sp, int w, int h,
                       const PALETTEENTRY* p, BYTE* keep) { host::ToArgbReference(d, dp, s, sp, w, h, p, keep); };
    if (which >= 0) {
        int n = 0;
        while (host::AvailableConverters()[n].name) ++n;
        if (which >= n) return state.SkipWithError("not on this processor");
        convert = host::AvailableConverters()[which].toArgb;
        state.SetLabel(host::AvailableConverters()[which].name);
    }
    for (auto _ : state) {
        convert(dst.data(), std::ptrdiff_t(w) * 4, src.data(), w, w, h, palette, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * w * h);
}
BENCHMARK_CAPTURE(Convert, PlainLoop, -1)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, Best, 0)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, Second, 1)->Args({320, 240})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, Third, 2)->Args({320, 240})->Unit(benchmark::kMicrosecond);

}  // namespace
