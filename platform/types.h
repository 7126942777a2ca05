// Basic types, handles and constants of the platform stand-in.
//
// qz was written against the Windows window manager, GDI and DirectDraw. None of
// those exist here: this layer declares, from scratch, the small part of them that
// the framework calls, with the numeric values the framework relies on. Nothing
// here is copied from a platform header.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- scalar types -----------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;  // 0x00BBGGRR
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// ---- handles ----------------------------------------------------------------
// Handles are pointers to the stand-in's own objects. GDI objects share one base
// so that every kind converts to HGDIOBJ, as the platform's handles do.
struct Window;         // platform/user/user.cpp
struct Module;         // the program's module (one instance)
struct DeviceContext;  // platform/gdi
struct GdiObject;      // base of fonts, brushes, pens, bitmaps
struct FontObject;
struct BrushObject;
struct PenObject;
struct BitmapObject;
struct CursorObject;
struct IconObject;
struct MenuObject;

using HWND = Window*;
using HINSTANCE = Module*;
using HMODULE = Module*;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HFONT = FontObject*;
using HBRUSH = BrushObject*;
using HPEN = PenObject*;
using HBITMAP = BitmapObject*;
using HCURSOR = CursorObject*;
using HICON = IconObject*;
using HMENU = MenuObject*;
using HANDLE = void*;

// ---- plain structures ---------------------------------------------------------
struct RECT {
    LONG left;
    LONG top;
    LONG right;   // exclusive
    LONG bottom;  // exclusive
};
using LPRECT = RECT*;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// The 4-byte palette entry: red, green, blue, flags, in this order.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;
static_assert(sizeof(PALETTEENTRY) == 4);

constexpr BYTE PC_RESERVED = 0x01;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
