// Text from a sheet of 16 x 16 character tiles on rows 464..479 of surface 2.
//
// Tile t sits at column 16 * t: digits are tiles 0..9, letters 10..35 (both
// cases on the same tiles), the full stop 36. Every other byte, the blank and
// every byte from 0x80 up included, is a blank cell. A double-byte character
// therefore takes two cells, and its trail byte is looked up like any other.
#include <cstdint>
#include <cstring>
#include <limits>

#include "display/screen.h"

namespace {

constexpr std::int32_t kTileSize = 16;
constexpr std::int32_t kSheetRow = 464;
constexpr SurfaceId kSheetSurface = 2;

// The tile of a byte taken as a signed 8-bit value, or -1 for a blank cell.
int TileOf(std::int8_t c) {
    if (c >= '0' && c <= '9') return c - 48;
    if (c >= 'A' && c <= 'Z') return c - 55;
    if (c >= 'a' && c <= 'z') return c - 87;
    if (c == '.') return 36;
    return -1;
}

}  // namespace

void Screen::PutTileText(SurfaceId id, std::int32_t x, std::int32_t y, const char* text, std::int8_t flags) {
    if (!text) return;
    // The flag word is the 8-bit value widened with its sign.
    const DWORD flagWord = DWORD(std::int32_t(flags));
    // x = -1 centres the line on column 320, counting every byte. The cell
    // position runs in 64 bits: a cell beyond the 32-bit range lies outside every
    // surface, and so does every cell after it.
    std::int64_t cellX = x;
    if (x == -1) cellX = 320 - 8 * std::int64_t(std::strlen(text));
    for (const char* p = text; *p; ++p, cellX += kTileSize) {
        if (cellX > std::numeric_limits<std::int32_t>::max()) break;
        const int tile = TileOf(std::int8_t(*p));
        if (tile < 0 || cellX < std::numeric_limits<std::int32_t>::min()) continue;
        BltFast(std::int32_t(cellX), y, kTileSize * tile, kSheetRow, kTileSize, kTileSize, id, kSheetSurface, flagWord);
    }
}
