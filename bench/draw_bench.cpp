// Drawing operations: font text, circles, bitmap files, pixel effects and
// palettes.
#include <benchmark/benchmark.h>

#include <string>

#include "draw/rotation.h"
#include "palette/palette.h"
#include "support.h"

namespace {

using bench::Pattern;

// "ＭＳ ゴシック"
constexpr char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// Ten characters each: "Hello, qz!" and "もけぴよの日本語表示".
constexpr char kLatin[] = "Hello, qz!";
constexpr char kJapanese[] = "\x82\xe0\x82\xaf\x82\xd2\x82\xe6\x82\xcc\x93\xfa\x96\x7b\x8c\xea\x95\x5c\x8e\xa6";

// 24-pixel text with a shadow, centred, in a font created and deleted by the
// call (face look-ups and glyphs stay cached in the font mapper).
void PutFontText(benchmark::State& state, const char* text) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    auto draw = [text] {
        screen.PutFontText(-1, 200, 320, 0, text, 24, 0, FW_NORMAL, 2, RGB(255, 255, 255), 0, kGothic, SHIFTJIS_CHARSET,
                           2, 0);
    };
    draw();  // the first call finds the face and renders the glyphs
    const std::int64_t before = bench::Allocations();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = double(bench::Allocations() - before) / double(state.iterations());
}
BENCHMARK_CAPTURE(PutFontText, Latin10, kLatin)->Name("Screen::PutFontText/Latin10")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PutFontText, Japanese10, kJapanese)
    ->Name("Screen::PutFontText/Japanese10")
    ->Unit(benchmark::kMicrosecond);

void DrawCircle(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    for (auto _ : state) {
        screen.DrawCircle(2, 320, 240, 50, 200);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawCircle)->Name("Screen::DrawCircle/r50")->Unit(benchmark::kMicrosecond);

// A 640 x 480 file of 8 or 24 bits per pixel, written by SDL, onto surface 2.
void LoadBitmapFile(benchmark::State& state) {
    const int bits = int(state.range(0));
    const std::string path = bench::ScratchPath(bits == 8 ? "picture8.bmp" : "picture24.bmp");
    SDL_Surface* picture = bench::SdlSurface(640, 480, 8);
    if (bits == 24) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_BGR24, 0);
        SDL_FreeSurface(picture);
        picture = rgb;
    }
    const bool saved = picture && SDL_SaveBMP(picture, path.c_str()) == 0;
    SDL_FreeSurface(picture);
    if (!saved) return state.SkipWithError("cannot write the file");
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    for (auto _ : state) {
        screen.LoadBitmapFile(path.c_str(), 640, 480, 0, 0, 0, 0, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LoadBitmapFile)
    ->Name("Screen::LoadBitmapFile/640x480")
    ->ArgName("bits")
    ->Arg(8)
    ->Arg(24)
    ->Unit(benchmark::kMicrosecond);

// Rotation: Screen::RotateCopy beside the formula evaluated pixel by pixel with
// the standard functions (rotation::reference::Rotate, built with the same
// flags and locking as the operation does), on square blocks without zero
// pixels. The angle advances 7 degrees a call, so 360 calls turn through every
// whole angle (every quadrant, the multiples of 90 among them). "warm": the
// same block rotated call after call, as a program does every frame; "cold":
// the table of distances and directions dropped before every call, as on the
// first call for a block. Pixels per second are reported as items.
enum class Rotation { kWarm, kCold, kPlain };

void PlainRotateCopy(std::int32_t dstX, std::int32_t dstY, std::int32_t side, std::int32_t angle, SurfaceId dst,
                     SurfaceId src) {
    screen.Lock(dst);
    screen.Lock(src);
    const rotation::Source block{lockedBits[src], lockedPitch[src], 0, 0, side, side};
    const rotation::Target target{lockedBits[dst], lockedPitch[dst], dstX, dstY, 639, 479};
    rotation::reference::Rotate(block, target, side, side, angle);
    screen.Unlock(dst);
    screen.Unlock(src);
}

void RotateCopy(benchmark::State& state, Rotation kind) {
    const int side = int(state.range(0));
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, Pattern::Noise);
    rotation::DropTable();
    if (kind == Rotation::kWarm) screen.RotateCopy(300, 200, 0, 0, side, side, 0, 3, 2);
    const std::int64_t before = bench::Allocations();
    const rotation::Counts counts = rotation::Counted();
    int angle = 0;
    for (auto _ : state) {
        if (kind == Rotation::kCold) {
            state.PauseTiming();
            rotation::DropTable();
            state.ResumeTiming();
        }
        if (kind == Rotation::kPlain)
            PlainRotateCopy(300, 200, side, angle, 3, 2);
        else
            screen.RotateCopy(300, 200, 0, 0, side, side, angle, 3, 2);
        angle = (angle + 7) % 360;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * side * side);
    if (kind == Rotation::kWarm) {
        state.counters["allocs"] = double(bench::Allocations() - before) / double(state.iterations());
        const rotation::Counts& now = rotation::Counted();
        const double all = double(now.fast + now.nearWhole + now.plain - counts.fast - counts.nearWhole - counts.plain);
        state.counters["formula_share"] = double(now.nearWhole + now.plain - counts.nearWhole - counts.plain) / all;
    }
}
BENCHMARK_CAPTURE(RotateCopy, warm, Rotation::kWarm)
    ->Name("Screen::RotateCopy/warm")
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RotateCopy, cold, Rotation::kCold)
    ->Name("Screen::RotateCopy/cold")
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RotateCopy, plain, Rotation::kPlain)
    ->Name("RotatePlain")
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

void DitherCopy(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, Pattern::HalfZeroRandom);
    int level = 0;
    for (auto _ : state) {
        screen.DitherCopy(0, 0, 0, 0, 640, 480, 3, 2, std::int8_t(level), 0x11);
        level = (level + 1) % 16;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DitherCopy)->Name("Screen::DitherCopy/640x480")->Unit(benchmark::kMicrosecond);

void WaveBlt(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, Pattern::Noise);
    screen.SetClipRect(0, 0, 640, 480);
    float phase = 0;
    for (auto _ : state) {
        screen.WaveBlt(0, 0, 0, 0, 640, 480, 3, 2, DDBLTFAST_WAIT, phase, 2.0f, 8.0f);
        phase += 5;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(WaveBlt)->Name("Screen::WaveBlt/640x480")->Unit(benchmark::kMicrosecond);

void MosaicCopy(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, Pattern::Noise);
    for (auto _ : state) {
        screen.MosaicCopy(0, 0, 0, 0, 640, 480, 3, 2, 8);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MosaicCopy)->Name("Screen::MosaicCopy/640x480/cell8")->Unit(benchmark::kMicrosecond);

// Without a display there is no palette to send to: the arithmetic alone.
void SetBrightness(benchmark::State& state) {
    bench::Display display(320, 240);
    screen.Destroy();
    bench::GreyPalette();
    int delta = -255;
    for (auto _ : state) {
        pal.SetBrightness(0, 255, delta);
        delta = delta == 255 ? -255 : delta + 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SetBrightness)->Name("Palette::SetBrightness/0..255")->Unit(benchmark::kMicrosecond);

// A 256-colour palette file, read, sent (the shown frame recoloured) and keyed.
void LoadPalette(benchmark::State& state) {
    const std::string path = bench::ScratchPath("palette.bmp");
    SDL_Surface* picture = bench::SdlSurface(16, 16, 8);
    const bool saved = picture && SDL_SaveBMP(picture, path.c_str()) == 0;
    SDL_FreeSurface(picture);
    if (!saved) return state.SkipWithError("cannot write the file");
    bench::Display display(320, 240);
    if (!display.ok()) return state.SkipWithError("no display");
    for (auto _ : state) {
        screen.LoadPalette(path.c_str());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LoadPalette)->Name("Screen::LoadPalette")->Unit(benchmark::kMicrosecond);

}  // namespace
