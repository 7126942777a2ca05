// Inside the stand-in's GDI: the device contexts behind HDC, the canvas every
// drawing call writes to, and the font mapper's interface. Not part of the
// platform's interface.
//
// Handles are pointers to these objects and to those of gdi.h. Every call checks a handle against
// the registry of live objects before using it, so a stale or foreign handle
// makes the call fail instead of touching freed memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

struct DeviceContext {
    bool memory = false;
    // Surface DC: the surface's 8-bit pixels and the live display palette.
    BYTE* bits = nullptr;
    int pitch = 0, width = 0, height = 0;
    const PALETTEENTRY* palette = nullptr;
    // Memory DC: the selected bitmap (the stock 1 x 1 bitmap at first).
    BitmapObject* bitmap = nullptr;

    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    FontObject* font = nullptr;
    BrushObject* brush = nullptr;
    PenObject* pen = nullptr;
};

namespace gdi {

// ---- registry (gdi_objects.cpp) ----
bool IsLive(const GdiObject* object);
bool IsLiveDC(const DeviceContext* dc);
// Adds a new non-stock object to the registry; returns it.
void RegisterObject(GdiObject* object);
// A deleted font, brush or pen kept for reuse, or null (gdi_objects.cpp).
GdiObject* TakeSpare(Kind kind);
// A fresh object of kind T: a deleted one reused when one is kept, so that
// creating and deleting objects on every call costs no heap allocation once
// warm. Its handle may equal that of an object deleted before, as on the
// platform.
template <class T>
T* NewObject() {
    T fresh;
    if (GdiObject* spare = TakeSpare(fresh.kind)) {
        T* object = static_cast<T*>(spare);
        *object = fresh;
        return object;
    }
    return new T;
}
template <class T>
T* Register(T* object) {
    RegisterObject(object);
    return object;
}

// ---- canvas: where drawing lands ----
// One colour, resolved once per call for the canvas it is drawn on.
struct Ink {
    BYTE index;    // 8-bit canvas: the nearest palette index
    COLORREF rgb;  // 32-bit canvas: the colour itself
};

struct Canvas {
    int width = 0, height = 0;
    BYTE* bits8 = nullptr;  // 8-bit canvas (surface DC)
    int pitch = 0;
    const PALETTEENTRY* palette = nullptr;
    COLORREF* bits32 = nullptr;  // 32-bit canvas (bitmap in a memory DC), pitch = width

    Ink InkFor(COLORREF colour) const { return {bits8 ? NearestIndex(palette, colour) : BYTE(0), colour & 0x00FFFFFF}; }
    // Fills x0 <= x < x1 of row y; any part outside the canvas is left out.
    void Span(std::int64_t y, std::int64_t x0, std::int64_t x1, Ink ink) const;
};

Canvas CanvasOf(const DeviceContext* dc);

// ---- fonts (gdi_font.cpp) ----
struct FontRequest {
    int height = 0, width = 0, escapement = 0, weight = 0;
    bool italic = false;
    DWORD charSet = DEFAULT_CHARSET;
    std::string face;  // as passed: bytes in the font's character set
};

// The realized font for a request, shared by every font made with the same
// request (the mapper caches faces and rendered glyphs). Null when no usable face
// exists on this machine.
Realized* Realize(const FontRequest& request);
// The realized font behind a stock font (SYSTEM_FONT is the font of a fresh
// DC: a real sans-serif face with a cell 16 pixels high).
Realized* StockFont(int index);
// The font selected into a DC, realized.
Realized* FontOf(DeviceContext* dc);
void Retain(Realized* font);
void Release(Realized* font);

// Advance width and cell height of `length` bytes of text.
SIZE TextExtent(Realized* font, const char* text, int length);
// Text with its cell's top-left corner at (x, y). Opaque: the cell box is
// filled with `background` first.
void DrawText(const Canvas& canvas, Realized* font, std::int64_t x, std::int64_t y, const char* text, int length,
              Ink foreground, const Ink* background);

}  // namespace gdi
