// BMP files decoded into pictures at their own depth: 1-, 2-, 4- and 8-bit
// pictures stay indexed with their colour table, 16-, 24- and 32-bit ones
// become 0x00BBGGRR colours. Not part of the platform's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace bmp {

// The largest picture taken: 16384 pixels a side, 64 Mi pixels in all.
constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t(64) << 20;

struct Picture {
    int width = 0, height = 0;
    bool indexed = false;
    // Indexed: one byte per pixel, rows top down, and the colour table. Entries
    // past the file's own table are black, so an index past it reads as black.
    std::vector<BYTE> indexes;
    std::vector<PALETTEENTRY> table;  // 256 entries
    // True colour: 0x00BBGGRR, rows top down.
    std::vector<COLORREF> colours;
};

// Decodes a whole BMP file held in memory. False, with `out` left empty, for a
// file whose headers contradict themselves or the file's size, or that uses a
// layout this reader does not take (JPEG or PNG inside, OS/2 Huffman or RLE24).
// Memory: the picture alone; nothing is allocated from a header's claim before
// it has been checked against the limits and the file. On failure `why`, when
// given, says in English what is wrong ("truncated: 1,024 of 1,078 bytes",
// "not a BMP file", "bad header: 2 planes").
bool Decode(const BYTE* data, std::size_t size, Picture& out, std::string* why = nullptr);

// n with its thousands grouped by commas: 1078 -> "1,078".
std::string Grouped(std::int64_t n);

// Channel value of `bits` bits (1..32) as 8 bits: narrower channels are widened
// by repeating their bits (5-bit 31 -> 255, 1-bit 1 -> 255), wider ones are
// rounded to the nearest of 0..255 (value * 255 / max).
BYTE Widen(std::uint32_t value, int bits);

}  // namespace bmp
