// Placeholder GDI: every call fails until the real one lands.
#include "platform/gdi.h"
#include "platform/gdi_surface.h"

namespace gdi {
// No surface gets a device context: the result is always null, and deleting one does nothing.
HDC CreateSurfaceDC(BYTE*, int, int, int, const PALETTEENTRY*) { return nullptr; }
void DeleteSurfaceDC(HDC) {}
// This picks the entry with the smallest squared RGB distance, and the strict less-than keeps the
// lowest index on ties. For red 250, entries (255,0,0) at distance 25 and (240,0,0) at distance
// 100 give the first. It reads 256 entries, and a null palette gives 0.
BYTE NearestIndex(const PALETTEENTRY* palette, COLORREF colour) {
    if (!palette) return 0;
    long best = -1;
    int bestIndex = 0;
    for (int i = 0; i < 256; ++i) {
        const long dr = long(palette[i].peRed) - GetRValue(colour);
        const long dg = long(palette[i].peGreen) - GetGValue(colour);
        const long db = long(palette[i].peBlue) - GetBValue(colour);
        // The largest possible distance is 3 × 255² = 195,075, which fits a long.
        const long d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return BYTE(bestIndex);
}
int LiveObjects() { return 0; }
}  // namespace gdi

// Each call from here down reports failure with a null handle, FALSE, CLR_INVALID or 0.
// GetTextExtentPoint32A also zeroes the size it is given.
HFONT CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR) { return nullptr; }
BOOL TextOutA(HDC, int, int, LPCSTR, int) { return FALSE; }
BOOL GetTextExtentPoint32A(HDC, LPCSTR, int, SIZE* size) { if (size) *size = {0, 0}; return FALSE; }
COLORREF SetTextColor(HDC, COLORREF) { return CLR_INVALID; }
COLORREF GetTextColor(HDC) { return CLR_INVALID; }
COLORREF SetBkColor(HDC, COLORREF) { return CLR_INVALID; }
int SetBkMode(HDC, int) { return 0; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
HGDIOBJ GetStockObject(int) { return nullptr; }
HBRUSH CreateSolidBrush(COLORREF) { return nullptr; }
HPEN CreatePen(int, int, COLORREF) { return nullptr; }
BOOL Ellipse(HDC, int, int, int, int) { return FALSE; }
COLORREF SetPixel(HDC, int, int, COLORREF) { return CLR_INVALID; }
COLORREF GetPixel(HDC, int, int) { return CLR_INVALID; }
HDC CreateCompatibleDC(HDC) { return nullptr; }
BOOL DeleteDC(HDC) { return FALSE; }
BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return FALSE; }
HANDLE LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) { return nullptr; }
