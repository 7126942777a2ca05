// qz_bench: every benchmark, then the ratios of this run. Each ratio divides
// an operation's time (the median over repetitions, when repeated) by the time
// of its reference measured in the same run: the machine's limit for the same
// bytes (memset, memcpy), SDL2 doing the same job, or the sum of a frame's
// unavoidable parts. Absolute limits are in microseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/ddraw/pixels.h"
#include "platform/host/convert.h"

namespace {

// One run's result as the table needs it: processor time per iteration in nanoseconds, and each
// user counter's value by key (the counters' flags are not kept).
struct Measured {
    double ns = 0;
    std::map<std::string, double> counters;
};

// Prints the usual console report and also keeps each run's result under its full run name, such
// as "Memset/307200" or "SdlBlit8/w:320/h:240/key:1". The ratio table is built from these once
// every benchmark has finished.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Runs with an error are dropped, and of the aggregates only the median is kept. A plain run
    // overwrites the stored result of its name, so without repetitions the single run counts. With
    // repetitions, the median replaces the last repetition, and the mark left in medians_ stops
    // any plain run reported after it from taking its place.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // Mean, standard deviation and the other aggregates are ignored.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (!median && medians_.count(name)) continue;
            // GetAdjustedCPUTime is per iteration in the run's time unit, and dividing by that
            // unit's multiplier gives seconds. For example, 12.5 in microseconds becomes 12.5 /
            // 1e6 * 1e9 = 12,500 ns.
            Measured m;
            // Processor time: on a shared machine the wall clock also counts time
            // spent waiting for a processor.
            m.ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            for (const auto& [key, counter] : run.counters) m.counters[key] = counter.value;
            results_[name] = m;
            if (median) medians_[name] = true;
        }
    }
    // Read this only after RunSpecifiedBenchmarks has returned; it stays empty until the first run
    // is reported.
    const std::map<std::string, Measured>& results() const { return results_; }

private:
    std::map<std::string, Measured> results_;
    std::map<std::string, bool> medians_;
};

// One table line. With references, the ratio is the operation's time over the sum of theirs. For
// the demo frame row, that is DemoFrame/null_host divided by NoiseCopy + Memcpy/76800 +
// Convert/Best/320/240, met when at most 1.5.
struct Row {
    const char* what;
    const char* operation;
    std::vector<const char*> references;  // their times are summed; none: `limit` is in microseconds
    double limit;                         // 0: shown, no target
};

// Built once, on first call. Operation and reference names must match the reporter's run names
// exactly, argument names and Name() overrides included. A row whose names match no run is left
// out of the table without a warning, and one run may serve several rows.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"Screen::Fill 640x480 / memset 307200 B", "Screen::Fill/640/480", {"Memset/307200"}, 1.15},
        {"Screen::FillRect 640x480 / memset 307200 B", "Screen::FillRect/640/480", {"Memset/307200"}, 1.15},
        {"Screen::FillRect 100x100 / memset 10000 B", "Screen::FillRect/100/100", {"Memset/10000"}, 1.15},
        {"Screen::FillRect 100x100 / memset per row, same bytes",
         "Screen::FillRect/100/100",
         {"MemsetRows/100x100"},
         0},
        {"SDL_FillRect 640x480 / memset 307200 B", "SdlFillRect/640/480", {"Memset/307200"}, 0},
        {"SDL_FillRect 100x100 / memset 10000 B", "SdlFillRect/100/100", {"Memset/10000"}, 0},
        {"Screen::FrameRect 100x100 / memset 10000 B", "Screen::FrameRect/100/100", {"Memset/10000"}, 0},
        {"BltFast 320x240 / memcpy 76800 B", "Screen::BltFast/w:320/h:240/key:0", {"Memcpy/76800"}, 1.2},
        {"BltFast 640x480 / memcpy 307200 B", "Screen::BltFast/w:640/h:480/key:0", {"Memcpy/307200"}, 1.2},
        {"SDL 8->8 blit 320x240 / memcpy", "SdlBlit8/w:320/h:240/key:0", {"Memcpy/76800"}, 0},
        {"BltFast keyed, random 50% zeros, 320x240 / memcpy", "Screen::BltFast/w:320/h:240/key:1", {"Memcpy/76800"}, 4},
        {"BltFast keyed, random 50% zeros, 640x480 / memcpy",
         "Screen::BltFast/w:640/h:480/key:1",
         {"Memcpy/307200"},
         4},
        {"BltFast keyed, zeros in runs of 16, 320x240 / memcpy",
         "Screen::BltFast/w:320/h:240/key:2",
         {"Memcpy/76800"},
         2},
        {"BltFast keyed, zeros in runs of 16, 640x480 / memcpy",
         "Screen::BltFast/w:640/h:480/key:2",
         {"Memcpy/307200"},
         2},
        {"SDL keyed blit, random zeros, 320x240 / memcpy", "SdlBlit8/w:320/h:240/key:1", {"Memcpy/76800"}, 0},
        {"SDL keyed blit, runs of 16, 320x240 / memcpy", "SdlBlit8/w:320/h:240/key:2", {"Memcpy/76800"}, 0},
        {"BltClipped 220x190 drawn / memcpy 41800 B", "Screen::BltClipped/220x190", {"Memcpy/41800"}, 0},
        {"8->32 conversion 320x240 / SDL INDEX8->ARGB8888", "Convert/Best/320/240", {"SdlToArgb/320/240"}, 0.5},
        {"8->32 conversion 640x480 / SDL INDEX8->ARGB8888", "Convert/Best/640/480", {"SdlToArgb/640/480"}, 0.5},
        {"plain lookup loop 320x240 / SDL INDEX8->ARGB8888", "Convert/PlainLoop/320/240", {"SdlToArgb/320/240"}, 0},
        {"Present 320x240 (flip + copy + conversion) / SDL conversion",
         "Screen::Present/320/240",
         {"SdlToArgb/320/240"},
         0},
        {"Present 640x480 (flip + copy + conversion) / SDL conversion",
         "Screen::Present/640/480",
         {"SdlToArgb/640/480"},
         0},
        {"demo frame / (noise copy + 320x240 copy + conversion)",
         "DemoFrame/null_host",
         {"NoiseCopy", "Memcpy/76800", "Convert/Best/320/240"},
         1.5},
        {"RotateCopy 64x64, repeated calls / plain formula", "Screen::RotateCopy/warm/64", {"RotatePlain/64"}, 0.25},
        {"RotateCopy 128x128, repeated calls / plain formula",
         "Screen::RotateCopy/warm/128",
         {"RotatePlain/128"},
         0.25},
        {"RotateCopy 256x256, repeated calls / plain formula",
         "Screen::RotateCopy/warm/256",
         {"RotatePlain/256"},
         0.25},
        {"RotateCopy 64x64, first call / plain formula", "Screen::RotateCopy/cold/64", {"RotatePlain/64"}, 0},
        {"RotateCopy 128x128, first call / plain formula", "Screen::RotateCopy/cold/128", {"RotatePlain/128"}, 0},
        {"RotateCopy 256x256, first call / plain formula", "Screen::RotateCopy/cold/256", {"RotatePlain/256"}, 0},
        {"PutText \"FPS 60\" (us)", "Screen::PutText/FPS_60", {}, 20},
        {"PutFontText 10 Latin characters (us)", "Screen::PutFontText/Latin10", {}, 60},
        {"PutFontText 10 Japanese characters (us)", "Screen::PutFontText/Japanese10", {}, 60},
        {"Palette::SetBrightness 0..255, no send (us)", "Palette::SetBrightness/0..255", {}, 1},
        {"LoadBitmapFile 640x480 24-bit random colours (us)", "LoadBitmapFile/rgb24_random", {}, 10000},
        {"LoadBitmapFile 640x480 24-bit random / plain search",
         "LoadBitmapFile/rgb24_random",
         {"PlainSearch/rgb24_random"},
         0.25},
        {"LoadBitmapFile 640x480 24-bit random, palette changed before each (us)",
         "LoadBitmapFile/rgb24_random_new_palette",
         {},
         0},
        {"LoadBitmapFile 640x480 24-bit gradient (us)", "LoadBitmapFile/rgb24_gradient", {}, 5000},
        {"LoadBitmapFile 640x480 24-bit gradient / plain search",
         "LoadBitmapFile/rgb24_gradient",
         {"PlainSearch/rgb24_gradient"},
         0},
        {"LoadBitmapFile 640x480 8-bit (us)", "LoadBitmapFile/pal8", {}, 2000},
        {"LoadBitmapFile 24-bit random / SDL_LoadBMP + ConvertSurface INDEX8",
         "LoadBitmapFile/rgb24_random",
         {"SdlLoadBMP+ConvertINDEX8/rgb24_random"},
         0},
        {"LoadBitmapFile 24-bit gradient / SDL_LoadBMP + ConvertSurface INDEX8",
         "LoadBitmapFile/rgb24_gradient",
         {"SdlLoadBMP+ConvertINDEX8/rgb24_gradient"},
         0},
        {"LoadBitmapFile 8-bit / SDL_LoadBMP + ConvertSurface INDEX8",
         "LoadBitmapFile/pal8",
         {"SdlLoadBMP+ConvertINDEX8/pal8"},
         0},
        {"mixing 32 resampled voices, 512 frames / plain float loop",
         "Sound::Mix32/512",
         {"Sound::FloatMix32/512"},
         1.5},
        // A block of 512 frames lasts 10,667 us: 0.5 % of a core is 53 us, 3 % is 320 us.
        {"mixing 32 resampled voices, 512 frames (us)", "Sound::Mix32/512", {}, 53.3},
        {"mixer with nothing playing, 512 frames (us)", "Sound::Idle/512", {}, 53.3},
        {"busy General MIDI song (30 notes), 512 frames (us)", "Sound::MidiBusy/5", {}, 320},
        {"busy General MIDI song (60 notes), 512 frames (us)", "Sound::MidiBusy/10", {}, 320},
        {"capture: shown 320x240 frame kept, not recording (us)", "Capture/Kept/320/240", {}, 0},
        {"capture: recorded 320x240 demo frame (us)", "Capture/Recorded/320/240", {}, 2000},
        {"capture: 320x240 demo picture as PNG (us)", "Capture/Picture/320/240", {}, 0},
    };
    return rows;
}

// Prints a Markdown table after the console report. First come the rows of Rows() in their order,
// then lines for every stored run carrying an allocs, not_nearest or file_bytes counter, then the
// rotation throughput lines.
void PrintTable(const std::map<std::string, Measured>& results) {
    // Returns a pointer into results, or null when no run of that name was kept.
    auto find = [&](const char* name) -> const Measured* {
        auto it = results.find(name);
        return it == results.end() ? nullptr : &it->second;
    };
    // The header names the pixel kernels and the 8-to-32 converter this processor chose, since the
    // ratios depend on them.
    std::printf("\nKernels: %s; conversion: %s\n\n", pixels::Best().name, host::BestConverter().name);
    std::printf("| what | operation | reference | ratio | target | |\n|---|---:|---:|---:|---:|---|\n");
    for (const Row& row : Rows()) {
        const Measured* op = find(row.operation);
        if (!op) continue;  // filtered out, or skipped
        // A row needs all its references: when any is missing, the row is skipped rather than
        // divided by a partial sum.
        double reference = 0;
        bool all = true;
        for (const char* name : row.references) {
            const Measured* r = find(name);
            all = all && r;
            if (r) reference += r->ns;
        }
        if (!all) continue;
        const bool absolute = row.references.empty();
        // Absolute rows give microseconds and the rest give a ratio. For example, Screen::Fill at
        // 350,000 ns over Memset/307200 at 300,000 ns is 1.17, above the 1.15 limit, so MISSED.
        const double value = absolute ? op->ns / 1000 : op->ns / reference;
        // A limit of 0 prints no target and no verdict, and a value equal to the limit counts as
        // met.
        const char* verdict = row.limit == 0 ? "" : value <= row.limit ? "met" : "MISSED";
        char target[32] = "";
        // Absolute targets carry the unit, as in "<= 20 us" against "<= 1.15".
        if (row.limit != 0) std::snprintf(target, sizeof target, absolute ? "<= %g us" : "<= %g", row.limit);
        char ref[32] = "";
        if (!absolute) std::snprintf(ref, sizeof ref, "%.2f us", reference / 1000);
        // The ratio column puts an x before ratios; in absolute rows it repeats the operation's
        // microseconds.
        std::printf("| %s | %.2f us | %s | %s%.2f | %s | %s |\n", row.what, op->ns / 1000, ref, absolute ? "" : "x",
                    absolute ? op->ns / 1000 : value, target, verdict);
    }
    // Each run reporting allocs gets a line. Only names beginning with DemoFrame (rfind at
    // position 0 is a prefix test) get the target 0 and a verdict.
    for (const auto& [name, m] : results) {
        auto it = m.counters.find("allocs");
        if (it != m.counters.end())
            std::printf("| heap allocations per call: %s | %.3f | | | %s | %s |\n", name.c_str(), it->second,
                        name.rfind("DemoFrame", 0) == 0 ? "0" : "",
                        name.rfind("DemoFrame", 0) == 0 ? (it->second == 0 ? "met" : "MISSED") : "");
    }
    // not_nearest is a fraction, shown here as a percentage.
    for (const auto& [name, m] : results) {
        auto it = m.counters.find("not_nearest");
        if (it != m.counters.end())
            std::printf("| %s: pixels not on the nearest entry | %.1f %% | | | | |\n", name.c_str(), it->second * 100);
    }
    for (const auto& [name, m] : results) {
        auto it = m.counters.find("file_bytes");
        if (it != m.counters.end())
            std::printf("| file size: %s | %.0f bytes (%.1f KiB) | | | | |\n", name.c_str(), it->second,
                        it->second / 1024);
    }
    // Of the runs reporting items_per_second, only the rotation ones are listed, with their rate
    // in millions of pixels a second. When reported, formula_share is added as a percentage.
    for (const auto& [name, m] : results) {
        auto it = m.counters.find("items_per_second");
        if (it == m.counters.end()) continue;
        if (name.rfind("Screen::RotateCopy", 0) == 0 || name.rfind("RotatePlain", 0) == 0) {
            auto share = m.counters.find("formula_share");
            char note[64] = "";
            if (share != m.counters.end())
                std::snprintf(note, sizeof note, "%.4f%% of pixels by the formula", share->second * 100);
            std::printf("| %s | %.2f us | | %.1f Mpx/s | | %s |\n", name.c_str(), m.ns / 1000, it->second / 1e6, note);
        }
    }
}

}  // namespace

// Initialize takes the library's own flags out of argv; anything left over is reported and ends
// the program with 1 before any benchmark runs. Runs excluded by a filter simply leave their rows
// out of the table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter.results());
    benchmark::Shutdown();
    return 0;
}
