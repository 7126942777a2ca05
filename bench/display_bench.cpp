// The display's own operations on the null host: fills, copies, presentation,
// plain text and the demo's whole frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/waits.h"
#include "app/window.h"
#include "examples/noise_demo/noise_demo.h"
#include "palette/palette.h"
#include "platform/host/null/null_host.h"
#include "platform/seams.h"
#include "support.h"

namespace {

using bench::Pattern;

void Fill(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    DWORD colour = 0;
    for (auto _ : state) {
        screen.Fill(2, ++colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Fill)->Name("Screen::Fill/640/480")->Unit(benchmark::kMicrosecond);

void FillRect(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    const int w = int(state.range(0)), h = int(state.range(1)), x = w == 640 ? 0 : 10;
    DWORD colour = 0;
    for (auto _ : state) {
        screen.FillRect(2, x, x, w, h, ++colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FillRect)->Name("Screen::FillRect")->Args({640, 480})->Args({100, 100})->Unit(benchmark::kMicrosecond);

void FrameRect(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state) {
        screen.FrameRect(2, 10, 10, w, h, 7);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameRect)->Name("Screen::FrameRect")->Args({100, 100})->Args({620, 460})->Unit(benchmark::kMicrosecond);

// Whole work surface 2 onto work surface 3; key 1: random zeros, 2: runs of 16.
void BltFast(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1)), key = int(state.range(2));
    bench::Display display(w, h);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, key == 2 ? Pattern::ZeroRuns16 : key == 1 ? Pattern::HalfZeroRandom : Pattern::Noise);
    DDCOLORKEY zero{0, 0};
    surfaces[2]->SetColorKey(DDCKEY_SRCBLT, &zero);
    const DWORD flags = key ? DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT : DDBLTFAST_WAIT;
    for (auto _ : state) {
        screen.BltFast(0, 0, 0, 0, w, h, 3, 2, flags);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * w * h);
}
BENCHMARK(BltFast)
    ->Name("Screen::BltFast")
    ->ArgNames({"w", "h", "key"})
    ->Args({320, 240, 0})
    ->Args({640, 480, 0})
    ->Args({320, 240, 1})
    ->Args({640, 480, 1})
    ->Args({320, 240, 2})
    ->Args({640, 480, 2})
    ->Unit(benchmark::kMicrosecond);

// A 320 x 240 block hanging over the top-left corner: 220 x 190 of it is drawn.
void BltClipped(benchmark::State& state) {
    bench::Display display(640, 480);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, Pattern::Noise);
    screen.SetClipRect(0, 0, 640, 480);
    for (auto _ : state) {
        screen.BltClipped(-100, -50, 0, 0, 320, 240, 3, 2, DDBLTFAST_WAIT);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BltClipped)->Name("Screen::BltClipped/220x190")->Unit(benchmark::kMicrosecond);

// A flip, and the host's copy of the shown frame with its 8 -> 32-bit
// conversion (the null host converts as the SDL host does, into a kept buffer).
void Present(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    bench::Display display(w, h);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(1, Pattern::Noise);
    bench::Paint(0, Pattern::Noise, 2);
    for (auto _ : state) {
        screen.Present();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Present)->Name("Screen::Present")->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);

void PutText(benchmark::State& state) {
    bench::Display display(320, 240);
    if (!display.ok()) return state.SkipWithError("no display");
    bench::Paint(2, Pattern::Noise);
    screen.PutText(2, 0, 0, "FPS 60");  // the first call finds the face and renders the glyphs
    const std::int64_t before = bench::Allocations();
    for (auto _ : state) {
        screen.PutText(2, 0, 0, "FPS 60");
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = double(bench::Allocations() - before) / double(state.iterations());
}
BENCHMARK(PutText)->Name("Screen::PutText/FPS_60")->Unit(benchmark::kMicrosecond);

// The demo's whole frame on the null host: noise onto surface 2, the FPS line,
// the copy to the back buffer, the flip (with the host's conversion) and the
// frame's message pump. Heap allocations per frame are counted after warm-up.
void DemoFrame(benchmark::State& state) {
    seam::Reset();
    host::Use(std::make_unique<host::NullHost>());
    screen.Destroy();
    ResetNoiseDemo();
    waitStart = 0;
    HINSTANCE previous = nullptr;
    int show = 1;
    StartUp(&previous, &show);
    static BYTE noiseBuffer[kNoiseBytes];
    FillNoise(noiseBuffer);
    BuildGreyRamp();
    pal.Reset();
    for (int i = 0; i < 100; ++i) NoiseFrame(noiseBuffer);
    const std::int64_t before = bench::Allocations();
    for (auto _ : state) NoiseFrame(noiseBuffer);
    state.counters["allocs"] = double(bench::Allocations() - before) / double(state.iterations());
    state.counters["allocs_total"] = double(bench::Allocations() - before);
    screen.Destroy();
    seam::Reset();
}
BENCHMARK(DemoFrame)->Name("DemoFrame/null_host")->Unit(benchmark::kMicrosecond);

}  // namespace
