// BMP files through LoadImageA, their colours mapped onto a surface's palette
// by BitBlt (each pixel checked against the plain nearest-entry search), and
// Screen::LoadBitmapFile on every file the reader accepts.
//
// Input: the file's bytes. Its last 16 bytes (pixel data in a real file) also
// choose the stretch size asked of the reader and the block copied, so a seed
// is simply a small BMP file with 16 bytes appended.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/gdi/surface.h"

namespace {

void Setup() {
    // A 6 x 6 x 6 colour cube and a grey ramp, so that every colour has a
    // nearest entry worth finding.
    for (int i = 0; i < 216; ++i) masterPalette[i] = {BYTE(i / 36 * 51), BYTE(i / 6 % 6 * 51), BYTE(i % 6 * 51), 0};
    for (int i = 216; i < 256; ++i)
        masterPalette[i] = {BYTE((i - 216) * 6), BYTE((i - 216) * 6), BYTE((i - 216) * 6), 0};
    fuzz::OpenDisplay(320, 240, 1, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    static fuzz::ScratchFile file("bmp");
    const char* path = file.Write(data, size);
    const int liveBefore = gdi::LiveObjects();

    // Parameters from the tail (zeros when the input is shorter).
    std::uint8_t tail[16] = {};
    std::memcpy(tail, data + (size > 16 ? size - 16 : 0), size < 16 ? size : 16);
    auto s16 = [&](int at) { return int(std::int16_t(tail[at] | tail[at + 1] << 8)); };
    const bool stretch = tail[0] & 1;
    const int wantW = stretch ? tail[1] % 64 : 0, wantH = stretch ? tail[2] % 64 : 0;
    const int x = s16(3) % 400, y = s16(5) % 300, w = s16(7) % 400, h = s16(9) % 300;
    const int srcX = s16(11) % 400, srcY = s16(13) % 300;
    const SurfaceId id = tail[15] % 4;  // 3 is no surface

    auto bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, path, IMAGE_BITMAP, wantW, wantH, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) {
        FUZZ_CHECK(gdi::LiveObjects() == liveBefore);
        return 0;
    }

    // Onto a guarded canvas with the display palette: nothing outside it changes.
    fuzz::Guarded canvas(97, 61);
    HDC dc = gdi::CreateSurfaceDC(canvas.Bits(), canvas.Pitch(), canvas.Width(), canvas.Height(),
                                  palette ? palette->Entries() : nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    FUZZ_CHECK(old != nullptr);
    BitBlt(dc, x, y, w, h, memory, srcX, srcY, SRCCOPY);
    BitBlt(dc, 0, 0, 97, 61, memory, 0, 0, SRCCOPY);
    // The block at the origin holds the nearest entry to each pixel's colour,
    // exactly as the plain search finds it.
    const PALETTEENTRY* entries = palette ? palette->Entries() : nullptr;
    for (int py = 0; py < std::min(61, bitmap->height); ++py)
        for (int px = 0; px < std::min(97, bitmap->width); ++px) {
            const size_t at = size_t(py) * size_t(bitmap->width) + size_t(px);
            COLORREF colour;
            if (!bitmap->indexes.empty()) {
                const PALETTEENTRY e = bitmap->colourTable[bitmap->indexes[at]];
                colour = RGB(e.peRed, e.peGreen, e.peBlue);
            } else {
                colour = bitmap->pixels[at];
            }
            FUZZ_CHECK(canvas.Bits()[py * canvas.Pitch() + px] == gdi::NearestIndex(entries, colour));
        }
    SelectObject(memory, old);
    DeleteDC(memory);
    gdi::DeleteSurfaceDC(dc);
    DeleteObject(bitmap);
    FUZZ_CHECK(canvas.BandIntact());

    // The framework's own path, only for files it can load (else it would end the
    // program, as it should).
    if (!stretch) screen.LoadBitmapFile(path, w, h, x, y, srcX, srcY, id);
    FUZZ_CHECK(gdi::LiveObjects() == liveBefore);
    return 0;
}
