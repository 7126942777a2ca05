// Capture: the cost of one recorded frame of the demo (the picture kept, its
// GIF image compared and encoded) and the size of ten seconds of the demo.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/waits.h"
#include "examples/noise_demo/noise_demo.h"
#include "palette/palette.h"
#include "platform/capture/capture.h"
#include "platform/host/null/null_host.h"
#include "platform/seams.h"
#include "support.h"

namespace {

constexpr int kFrames = 60;

// One second of the demo's frames as the display shows them (320 x 240, grey
// ramp), made by the demo itself on the null host.
struct DemoFrames {
    std::vector<std::vector<BYTE>> pixels;
    PALETTEENTRY palette[256];
};

const DemoFrames& Frames() {
    static const DemoFrames* frames = [] {
        auto* made = new DemoFrames;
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
        for (int i = 0; i < kFrames; ++i) {
            NoiseFrame(noiseBuffer);
            made->pixels.push_back(host::Null()->lastPixels);
        }
        std::memcpy(made->palette, host::Null()->lastPalette, sizeof made->palette);
        screen.Destroy();
        seam::Reset();
        return made;
    }();
    return *frames;
}

// A clock at 60 frames a second: each reading one frame later.
std::function<std::int64_t()> FrameClock() {
    return [n = std::int64_t(0)]() mutable { return n++ * 1000000000 / 60; };
}

host::Frame At(const DemoFrames& frames, std::int64_t i) {
    return {frames.pixels[size_t(i % kFrames)].data(), 320, 320, 240, frames.palette};
}

// A shown frame while nothing records: the copy every host keeps.
void Kept(benchmark::State& state) {
    const DemoFrames& frames = Frames();
    host::Capture capture(FrameClock());
    std::int64_t i = 0;
    for (auto _ : state) capture.Shown(At(frames, i++));
}
BENCHMARK(Kept)->Name("Capture/Kept/320/240")->Unit(benchmark::kMicrosecond);

// A shown frame while recording: kept, compared, written as a GIF image.
void Recorded(benchmark::State& state) {
    const DemoFrames& frames = Frames();
    host::Capture capture(FrameClock());
    const std::string path = bench::ScratchPath("recorded.gif");
    if (!capture.StartRecording(path.c_str())) return state.SkipWithError("cannot record");
    std::int64_t i = 0;
    for (auto _ : state) capture.Shown(At(frames, i++));
    capture.StopRecording();
}
BENCHMARK(Recorded)->Name("Capture/Recorded/320/240")->Unit(benchmark::kMicrosecond);

// Ten seconds of the demo (600 frames) recorded: the file's size.
void TenSeconds(benchmark::State& state) {
    const DemoFrames& frames = Frames();
    const std::string path = bench::ScratchPath("ten-seconds.gif");
    double bytes = 0;
    for (auto _ : state) {
        host::Capture capture(FrameClock());
        if (!capture.StartRecording(path.c_str())) return state.SkipWithError("cannot record");
        for (int i = 0; i < 600; ++i) capture.Shown(At(frames, i));
        capture.StopRecording();
        struct stat info;
        bytes = stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0;
    }
    state.counters["file_bytes"] = bytes;
}
BENCHMARK(TenSeconds)->Name("Capture/DemoTenSeconds")->Unit(benchmark::kMillisecond)->Iterations(1);

// A picture of the demo as a PNG.
void Picture(benchmark::State& state) {
    const DemoFrames& frames = Frames();
    const std::string path = bench::ScratchPath("picture.png");
    double bytes = 0;
    for (auto _ : state) {
        host::WritePng(path.c_str(), At(frames, 0));
        struct stat info;
        bytes = stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0;
    }
    state.counters["file_bytes"] = bytes;
}
BENCHMARK(Picture)->Name("Capture/Picture/320/240")->Unit(benchmark::kMicrosecond);

}  // namespace
