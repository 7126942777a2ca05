// Screen::LoadPalette on arbitrary bytes. The file always exists (a scratch
// file holds the input), so the loader never takes its exit. Every load is
// checked against the bytes themselves: entry i is bytes 54 + 4i (blue, green,
// red), 255 past the end, flags 0x01, in both stores and on the display.
#include "fuzz_support.h"

namespace {

BYTE At(const std::uint8_t* data, size_t size, size_t at) { return at < size ? data[at] : 255; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static fuzz::ScratchFile file("palette");
    // Both modes: the send and the colour keys differ. The mode comes from the
    // size, so the bytes stay the file's own.
    const int fullScreen = size % 2;
    static int open = -1;
    if (open != fullScreen) {
        fuzz::OpenDisplay(320, 240, fullScreen, 4);
        open = fullScreen;
    }
    PALETTEENTRY before[256];
    palette->GetEntries(0, 0, 256, before);

    screen.LoadPalette(file.Write(data, size));

    PALETTEENTRY shown[256];
    palette->GetEntries(0, 0, 256, shown);
    for (int i = 0; i < 256; ++i) {
        const size_t at = 54 + 4 * size_t(i);
        const PALETTEENTRY expected{At(data, size, at + 2), At(data, size, at + 1), At(data, size, at), 0x01};
        FUZZ_CHECK(std::memcmp(&masterPalette[i], &expected, 4) == 0);
        FUZZ_CHECK(std::memcmp(&workPalette[i], &expected, 4) == 0);
        const bool sent = fullScreen || (i >= 10 && i <= 245);
        FUZZ_CHECK(std::memcmp(&shown[i], sent ? &expected : &before[i], 4) == 0);
    }
    for (SurfaceId id = 0; id < screen.surfaceCount; ++id)
        FUZZ_CHECK(surfaces[id]->hasColorKey() == (id >= fullScreen));
    return 0;
}
