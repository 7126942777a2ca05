/*
 * Loads reference pictures for tests in palette-indexed form. ReadPng accepts only 8-bit indexed
 * PNGs with exactly 256 palette entries. ReadGif accepts only GIFs whose frames all use 256-colour
 * tables, have no transparency and stay in place, and it draws each frame onto one full-screen
 * canvas. Each Picture therefore holds the whole screen as shown after that frame. ToRgb flattens
 * a PALETTEENTRY table into the same red, green, blue triples used by those pictures, so palettes
 * can be compared with ==. Both readers return false and set *why when they refuse a file.
 */
#include "support/image_files.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>

namespace image_files {

Rgb ToRgb(const PALETTEENTRY* palette) {
    Rgb rgb{};
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = palette[i].peRed;
        rgb[3 * i + 1] = palette[i].peGreen;
        rgb[3 * i + 2] = palette[i].peBlue;
    }
    return rgb;
}

bool ReadPng(const std::string& path, Picture* out, std::string* why) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // libpng reports errors by jumping back here, so setjmp returns nonzero and control lands in
    // the else branch. Both paths reach the cleanup at the end.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_colorp colours = nullptr;
        int count = 0;
        // The format is checked before the palette is read, so colours is only used when it holds
        // 256 entries.
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
            *why = "not 8-bit indexed";
        } else if (!png_get_PLTE(png, info, &colours, &count) || count != 256) {
            *why = "not a 256-entry palette";
        } else {
            out->width = int(png_get_image_width(png, info));
            out->height = int(png_get_image_height(png, info));
            for (int i = 0; i < 256; ++i) {
                out->palette[3 * i] = colours[i].red;
                out->palette[3 * i + 1] = colours[i].green;
                out->palette[3 * i + 2] = colours[i].blue;
            }
            out->pixels.assign(size_t(out->width) * size_t(out->height), 0);
            // One byte per pixel at depth 8, so each row fills exactly width bytes of pixels.
            for (int y = 0; y < out->height; ++y) png_read_row(png, &out->pixels[size_t(y) * out->width], nullptr);
            png_read_end(png, nullptr);
            ok = true;
        }
    } else {
        *why = "not a readable PNG";
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

bool ReadGif(const std::string& path, Animation* out, std::string* why) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        *why = std::string("cannot open: ") + GifErrorString(error);
        return false;
    }
    // Every early return goes through this lambda, so the file is always closed once it has been
    // opened.
    auto fail = [&](const std::string& reason) {
        *why = reason;
        DGifCloseFile(gif, &error);
        return false;
    };
    if (DGifSlurp(gif) != GIF_OK) return fail(std::string("cannot read: ") + GifErrorString(gif->Error));
    if (!gif->SColorMap || gif->SColorMap->ColorCount != 256) return fail("no 256-entry global table");
    out->width = gif->SWidth;
    out->height = gif->SHeight;
    for (int i = 0; i < 256; ++i) {
        out->global[3 * i] = gif->SColorMap->Colors[i].Red;
        out->global[3 * i + 1] = gif->SColorMap->Colors[i].Green;
        out->global[3 * i + 2] = gif->SColorMap->Colors[i].Blue;
    }
    std::vector<BYTE> canvas(size_t(out->width) * size_t(out->height), 0);
    Rgb shown = out->global;
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& image = gif->SavedImages[n];
        // A NETSCAPE2.0 application block followed by sub-block 1 with loop count 0 marks endless
        // looping. The bound e + 1 < count guarantees next exists. loops is only ever set to true
        // here, never cleared.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
                next.Bytes[1] == 0 && next.Bytes[2] == 0)
                out->loops = true;
        }
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, n, &control) != GIF_OK) return fail("an image without its control block");
        // Frames must stay in place, so drawing them over the canvas in order matches what the
        // viewer shows.
        if (control.DisposalMode != DISPOSE_DO_NOT) return fail("an image that does not stay in place");
        if (control.TransparentColor != NO_TRANSPARENT_COLOR) return fail("a transparent colour");
        const GifImageDesc& d = image.ImageDesc;
        // This check keeps the memcpy below inside the canvas.
        if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > out->width || d.Top + d.Height > out->height)
            return fail("an image outside the screen");
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (map->ColorCount != 256) return fail("a colour table of another size");
        Rgb table{};
        for (int i = 0; i < 256; ++i) {
            table[3 * i] = map->Colors[i].Red;
            table[3 * i + 1] = map->Colors[i].Green;
            table[3 * i + 2] = map->Colors[i].Blue;
        }
        // A partial frame keeps earlier pixels, which were meant for the previous table. The first
        // frame must cover the screen because the canvas starts as all zeros.
        const bool whole = d.Left == 0 && d.Top == 0 && d.Width == out->width && d.Height == out->height;
        if (!whole) {
            if (n == 0) return fail("the first image does not cover the screen");
            if (table != shown) return fail("a partial image with another colour table");
            ++out->partialImages;
        }
        if (d.ColorMap) ++out->localTables;
        // Row y of a frame lands at (Top + y) * width + Left: with Left 10, Top 5 and width 320,
        // row 0 starts at 1610.
        for (int y = 0; y < d.Height; ++y)
            std::memcpy(&canvas[size_t(d.Top + y) * out->width + d.Left], image.RasterBits + size_t(y) * d.Width,
                        size_t(d.Width));
        shown = table;
        Picture p;
        p.width = out->width;
        p.height = out->height;
        // Takes a copy of the canvas, so later frames drawn onto it do not change this picture.
        p.pixels = canvas;
        p.palette = table;
        // The delay is kept as the GIF stores it, in hundredths of a second.
        p.delay = control.DelayTime;
        out->pictures.push_back(std::move(p));
    }
    DGifCloseFile(gif, &error);
    return true;
}

}  // namespace image_files
