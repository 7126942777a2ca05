// GDI of the stand-in: device contexts on surface pixels, real fonts (fontconfig
// and FreeType, no anti-aliasing), text, brushes, pens, ellipses, single pixels,
// memory DCs with bitmaps, BitBlt and bitmap files.
//
// Colours: a COLORREF becomes the palette index nearest to it in the display
// palette (smallest squared RGB distance, ties to the lowest index).
// Byte strings are decoded in the font's character set: DEFAULT_CHARSET (and a
// DC's default font) in the active code page (platform/kernel/codepage.h),
// SHIFTJIS_CHARSET as code page 932, ANSI_CHARSET as Windows-1252.
#pragma once

#include <vector>

#include "platform/types.h"

// ---- constants ----------------------------------------------------------------
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD SHIFTJIS_CHARSET = 128;
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0;

namespace gdi {

enum class Kind : std::uint8_t { Font, Brush, Pen, Bitmap };
struct Realized;  // a font realized at a pixel size (gdi_font.cpp)

}  // namespace gdi

// ---- the objects behind the handles (stand-in internals) -------------------------
// Every kind derives from GdiObject alone, so a handle of any kind converts to
// HGDIOBJ (and back) without moving.
struct GdiObject {
    explicit GdiObject(gdi::Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    gdi::Kind kind;
    bool stock = false;          // never freed; DeleteObject leaves it alone
    int selections = 0;          // DCs it is selected into now
    bool deletePending = false;  // DeleteObject while selected: freed when deselected
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(gdi::Kind::Font) {}
    gdi::Realized* realized = nullptr;  // null for a stock font not yet realized
    int stockIndex = -1;                // the stock font it stands for, if any
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(gdi::Kind::Brush) {}
    COLORREF colour = 0;
    bool hollow = false;  // NULL_BRUSH: fills nothing
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(gdi::Kind::Pen) {}
    COLORREF colour = 0;
    int width = 1;
    bool hollow = false;  // PS_NULL: draws nothing
};

// A device-independent bitmap at its own depth, rows top down: a picture of 8
// bits or fewer as one palette index per pixel with its 256-entry colour table,
// any other as COLORREF values (0x00BBGGRR). A bitmap is selected into at most
// one memory DC at a time.
struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(gdi::Kind::Bitmap) {}
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;           // true colour
    std::vector<BYTE> indexes;              // indexed
    std::vector<PALETTEENTRY> colourTable;  // indexed: 256 entries
    DeviceContext* selectedIn = nullptr;
};

// ---- text -------------------------------------------------------------------
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);

// ---- objects ------------------------------------------------------------------
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int style, int width, COLORREF colour);

// ---- drawing ------------------------------------------------------------------
// Filled with the brush and outlined with the pen; right and bottom exclusive.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- memory DCs and bitmaps -------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Reads a BMP file (IMAGE_BITMAP with LR_LOADFROMFILE). Returns null for a
// missing, unreadable or malformed file.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
// Not a call of the platform: says on standard error, in one English line, why
// the file at `path` (in the active code page) could not be loaded, for
// whoever runs the program: "qz: tiles.bmp: truncated: 1,024 of 1,078 bytes".
// The reason is what the file system says of it ("no such file", "is a
// directory", "permission denied", "not a regular file"); where nothing there
// stands in the way, the one LoadImageA found when its last call failed on
// this path.
void ReportFileFailure(LPCSTR path);
