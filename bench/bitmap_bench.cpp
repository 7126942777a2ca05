// Bitmap files onto an 8-bit surface: Screen::LoadBitmapFile of 640 x 480
// pictures (true colour: uniform random colours and a smooth gradient; 8-bit),
// beside the plain entry-by-entry nearest search over the same pixels and SDL2
// loading the same file and converting it to INDEX8 with the same palette.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "palette/palette.h"
#include "platform/gdi/surface.h"
#include "support.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// 256 random colours in both palette stores, sent to the display.
void RandomPalette() {
    std::mt19937 rng(5);
    for (auto& e : masterPalette) e = {BYTE(rng()), BYTE(rng()), BYTE(rng()), PC_RESERVED};
    pal.Reset();
}

enum class Picture { Random24, Gradient24, Indexed8 };

// The picture's colours, rows top down (the 8-bit picture: its table's colours).
std::vector<COLORREF> Colours(Picture picture, std::vector<BYTE>* indexes, std::vector<COLORREF>* table) {
    std::mt19937 rng(7);
    std::vector<COLORREF> out(size_t(kWidth) * kHeight);
    if (picture == Picture::Indexed8) {
        table->resize(256);
        for (auto& c : *table) c = RGB(BYTE(rng()), BYTE(rng()), BYTE(rng()));
        indexes->resize(out.size());
        for (auto& i : *indexes) i = BYTE(rng());
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            if (picture == Picture::Random24)
                out[i] = rng() & 0xFFFFFF;
            else if (picture == Picture::Gradient24)
                out[i] = RGB(BYTE(x * 255 / (kWidth - 1)), BYTE(y * 255 / (kHeight - 1)),
                             BYTE((x + y) * 255 / (kWidth + kHeight - 2)));
            else
                out[i] = (*table)[(*indexes)[i]];
        }
    return out;
}

void Put(std::vector<BYTE>& d, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) d.push_back(BYTE(v >> (8 * k)));
}

// A bottom-up BMP file of the picture (24 bits, or 8 bits with its table).
const std::string& File(Picture picture) {
    static std::string paths[3];
    std::string& path = paths[int(picture)];
    if (!path.empty()) return path;
    std::vector<BYTE> indexes;
    std::vector<COLORREF> table;
    const std::vector<COLORREF> colours = Colours(picture, &indexes, &table);
    const bool eight = picture == Picture::Indexed8;
    const int bytesPerRow = eight ? kWidth : kWidth * 3;  // both multiples of 4
    const std::uint32_t offset = 54 + (eight ? 1024 : 0);
    std::vector<BYTE> d = {'B', 'M'};
    Put(d, offset + std::uint32_t(bytesPerRow * kHeight), 4);
    Put(d, 0, 4);
    Put(d, offset, 4);
    for (std::uint32_t v : {40u, std::uint32_t(kWidth), std::uint32_t(kHeight)}) Put(d, v, 4);
    Put(d, 1, 2);
    Put(d, eight ? 8 : 24, 2);
    for (int k = 0; k < 6; ++k) Put(d, 0, 4);
    for (COLORREF c : table) Put(d, GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16, 4);
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            if (eight) {
                d.push_back(indexes[i]);
            } else {
                d.push_back(GetBValue(colours[i]));
                d.push_back(GetGValue(colours[i]));
                d.push_back(GetRValue(colours[i]));
            }
        }
    path = bench::ScratchPath(eight ? "pal8.bmp" : picture == Picture::Random24 ? "random24.bmp" : "gradient24.bmp");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(d.data(), 1, d.size(), f);
        std::fclose(f);
    }
    return path;
}

// The whole call: read, decode, map onto surface 2's palette, copy.
template <Picture picture>
void LoadBitmapFile(benchmark::State& state) {
    bench::Display display(kWidth, kHeight);
    if (!display.ok()) return state.SkipWithError("no display");
    RandomPalette();
    const std::string& path = File(picture);
    for (auto _ : state) {
        screen.LoadBitmapFile(path.c_str(), kWidth, kHeight, 0, 0, 0, 0, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LoadBitmapFile<Picture::Random24>)->Name("LoadBitmapFile/rgb24_random")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBitmapFile<Picture::Gradient24>)->Name("LoadBitmapFile/rgb24_gradient")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBitmapFile<Picture::Indexed8>)->Name("LoadBitmapFile/pal8")->Unit(benchmark::kMillisecond);

// The same with the display palette changed before every load: the lists of
// the nearest-entry table are made again each time.
void LoadBitmapFileNewPalette(benchmark::State& state) {
    bench::Display display(kWidth, kHeight);
    if (!display.ok()) return state.SkipWithError("no display");
    RandomPalette();
    const std::string& path = File(Picture::Random24);
    BYTE flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        masterPalette[255].peRed = ++flip;
        pal.Reset();
        state.ResumeTiming();
        screen.LoadBitmapFile(path.c_str(), kWidth, kHeight, 0, 0, 0, 0, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LoadBitmapFileNewPalette)->Name("LoadBitmapFile/rgb24_random_new_palette")->Unit(benchmark::kMillisecond);

// The plain rule over the picture's pixels alone: every entry, for every pixel.
template <Picture picture>
void PlainSearch(benchmark::State& state) {
    bench::Display display(kWidth, kHeight);
    if (!display.ok()) return state.SkipWithError("no display");
    RandomPalette();
    std::vector<BYTE> indexes;
    std::vector<COLORREF> table;
    const std::vector<COLORREF> colours = Colours(picture, &indexes, &table);
    std::vector<BYTE> out(colours.size());
    for (auto _ : state) {
        for (size_t i = 0; i < colours.size(); ++i) out[i] = gdi::NearestIndex(palette->Entries(), colours[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainSearch<Picture::Random24>)->Name("PlainSearch/rgb24_random")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSearch<Picture::Gradient24>)->Name("PlainSearch/rgb24_gradient")->Unit(benchmark::kMillisecond);

// SDL2: SDL_LoadBMP, then SDL_ConvertSurface to INDEX8 with the display's
// palette. Counter "not_nearest": the share of pixels SDL maps to an entry other
// than the nearest.
template <Picture picture>
void SdlLoadConvert(benchmark::State& state) {
    bench::Display display(kWidth, kHeight);
    if (!display.ok()) return state.SkipWithError("no display");
    RandomPalette();
    const std::string& path = File(picture);
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_INDEX8);
    SDL_Palette* sdlPalette = SDL_AllocPalette(256);
    SDL_Color colours[256];
    const PALETTEENTRY* entries = palette->Entries();
    for (int i = 0; i < 256; ++i) colours[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, 255};
    SDL_SetPaletteColors(sdlPalette, colours, 0, 256);
    SDL_SetPixelFormatPalette(format, sdlPalette);
    for (auto _ : state) {
        SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
        SDL_Surface* converted = loaded ? SDL_ConvertSurface(loaded, format, 0) : nullptr;
        if (!converted) {
            SDL_FreeSurface(loaded);
            return state.SkipWithError(SDL_GetError());
        }
        SDL_FreeSurface(loaded);
        SDL_FreeSurface(converted);
    }
    // Once more, outside the timing, to compare SDL's indexes with the rule.
    std::vector<BYTE> indexes;
    std::vector<COLORREF> table;
    const std::vector<COLORREF> expected = Colours(picture, &indexes, &table);
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    SDL_Surface* converted = SDL_ConvertSurface(loaded, format, 0);
    long differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const BYTE got = static_cast<const BYTE*>(converted->pixels)[y * converted->pitch + x];
            differ += got != gdi::NearestIndex(entries, expected[size_t(y) * kWidth + size_t(x)]);
        }
    state.counters["not_nearest"] = double(differ) / (kWidth * kHeight);
    SDL_FreeSurface(loaded);
    SDL_FreeSurface(converted);
    SDL_FreePalette(sdlPalette);
    SDL_FreeFormat(format);
}
BENCHMARK(SdlLoadConvert<Picture::Random24>)
    ->Name("SdlLoadBMP+ConvertINDEX8/rgb24_random")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SdlLoadConvert<Picture::Gradient24>)
    ->Name("SdlLoadBMP+ConvertINDEX8/rgb24_gradient")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SdlLoadConvert<Picture::Indexed8>)->Name("SdlLoadBMP+ConvertINDEX8/pal8")->Unit(benchmark::kMillisecond);

}  // namespace
