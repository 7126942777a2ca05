// The BMP reader behind LoadImageA.
//
// Headers: the 12-byte core header of OS/2 1.x, OS/2 2.x headers of 16 to 64
// bytes, the 40-byte info header (with its bit-field masks after it), the 52-
// and 56-byte info headers with the masks inside, V4 (108) and V5 (124).
// Pixels: 1, 2, 4 and 8 bits with a colour table, RLE8 and RLE4 (bottom-up
// only), 16 and 32 bits with the default layouts or any bit-field masks, 24
// bits; rows bottom up or top down. Colour profiles and alpha are ignored.
//
// Every size a header claims is checked against the limits and the file
// before anything is allocated from it.
#include "platform/gdi/bmp_decode.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace bmp {
namespace {

std::uint32_t U16(const BYTE* d) { return std::uint32_t(d[0] | d[1] << 8); }
std::uint32_t U32(const BYTE* d) {
    return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
}

// Says why a file is refused (when asked) and gives false.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// A file shorter than its headers call for: `needed` bytes.
bool Truncated(std::string* why, std::int64_t size, std::int64_t needed) {
    return Fail(why, "truncated: " + Grouped(size) + " of " + Grouped(needed) + " bytes");
}

bool BadHeader(std::string* why, const std::string& what) { return Fail(why, "bad header: " + what); }

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour channel of a bit-field pixel: (pixel & mask) >> shift, `bits` wide.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;
    BYTE lookup[256];  // narrow channels: every value's 8-bit colour

    bool Set(std::uint32_t m) {
        mask = m;
        if (!m) return true;  // an empty mask: the channel is 0 everywhere
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        // A mask with a gap in it describes no channel.
        if ((m >> shift) != (std::uint32_t(-1) >> (32 - bits))) return false;
        if (bits <= 8)
            for (std::uint32_t v = 0; v < (1u << bits); ++v) lookup[v] = Widen(v, bits);
        return true;
    }
    BYTE Of(std::uint32_t pixel) const {
        if (!mask) return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        return bits <= 8 ? lookup[v] : Widen(v, bits);
    }
};

struct Header {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    std::uint32_t bits = 0, compression = kRgb;
    std::int64_t pixelsAt = 0;
    std::int64_t tableAt = 0, tableEntries = 0;
    int entrySize = 4;
    std::uint32_t masks[3] = {};
};

bool ReadHeader(const BYTE* d, std::int64_t size, Header& h, std::string* why) {
    if (size < 2 || d[0] != 'B' || d[1] != 'M') return Fail(why, "not a BMP file");
    if (size < 14 + 12) return Truncated(why, size, 14 + 12);
    h.pixelsAt = U32(d + 10);
    const std::int64_t infoSize = U32(d + 14);
    const bool core = infoSize == 12;
    const bool windows = infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
    const bool os2 = !windows && infoSize >= 16 && infoSize <= 64;  // OS/2 2.x, cut anywhere after the bit count
    if (!core && !windows && !os2) return BadHeader(why, "header size " + std::to_string(infoSize));
    if (14 + infoSize > size) return Truncated(why, size, 14 + infoSize);
    const BYTE* info = d + 14;
    // Fields past the end of a short OS/2 2.x header are 0.
    auto field32 = [&](std::int64_t at) { return at + 4 <= infoSize ? U32(info + at) : 0u; };
    std::uint32_t planes, coloursUsed = 0;
    if (core) {
        h.width = U16(info + 4);
        h.height = U16(info + 6);  // unsigned in the core header: never top down
        planes = U16(info + 8);
        h.bits = U16(info + 10);
    } else {
        h.width = std::int32_t(U32(info + 4));
        h.height = std::int32_t(U32(info + 8));
        planes = U16(info + 12);
        h.bits = U16(info + 14);
        h.compression = field32(16);
        coloursUsed = field32(32);
    }
    h.topDown = h.height < 0;
    if (h.topDown) h.height = -h.height;
    const std::string dimensions = Grouped(h.width) + " x " + Grouped(h.height) + " pixels";
    if (h.width < 1 || h.height < 1) return BadHeader(why, dimensions);
    if (h.width > kMaxSide || h.height > kMaxSide || h.width * h.height > kMaxPixels)
        return Fail(why, "too large: " + dimensions);
    if (planes != 1) return BadHeader(why, std::to_string(planes) + " planes");
    const std::uint32_t bits = h.bits;
    const std::string depth = std::to_string(bits) + " bits per pixel";
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return BadHeader(why, depth);

    // OS/2 2.x gives 3 and 4 to Huffman and RLE24, which this reader does not take.
    const std::string compression = "compression " + std::to_string(h.compression);
    switch (h.compression) {
        case kRgb: break;
        case kRle8:
        case kRle4:
            if (bits != (h.compression == kRle8 ? 8u : 4u)) return BadHeader(why, compression + " at " + depth);
            if (h.topDown) return BadHeader(why, compression + " with rows top down");
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (!windows || (bits != 16 && bits != 32)) return BadHeader(why, compression + " at " + depth);
            break;
        default: return BadHeader(why, compression);
    }

    // The masks of a bit-field picture: inside the header from 52 bytes on,
    // else right after the 40-byte header. Alpha's mask is ignored.
    std::int64_t afterHeader = 14 + infoSize;
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        const BYTE* at = info + 40;
        if (infoSize == 40) {
            afterHeader += h.compression == kAlphaBitFields ? 16 : 12;
            if (afterHeader > size) return Truncated(why, size, afterHeader);
        }
        for (int i = 0; i < 3; ++i) h.masks[i] = U32(at + 4 * i);
        // Masks fit the pixel and do not overlap.
        if (bits == 16 && ((h.masks[0] | h.masks[1] | h.masks[2]) >> 16))
            return BadHeader(why, "bit-field masks wider than 16 bits");
        if ((h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) || (h.masks[1] & h.masks[2]))
            return BadHeader(why, "overlapping bit-field masks");
    } else if (bits == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;  // 5-5-5
    } else if (bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
    }
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const std::int64_t stride = (h.width * bits + 31) / 32 * 4;
    if (h.pixelsAt < afterHeader)
        return BadHeader(why, "pixels at byte " + Grouped(h.pixelsAt) + ", inside the headers");
    if (h.pixelsAt >= size) return Truncated(why, size, h.pixelsAt + (rle ? 2 : stride * h.height));

    // The colour table: inside the file, and cut where the pixels begin (the
    // only way a core header can say that its table is short).
    h.entrySize = core ? 3 : 4;
    h.tableAt = afterHeader;
    if (bits <= 8) {
        const std::int64_t full = std::int64_t(1) << bits;
        if (coloursUsed > full) return BadHeader(why, std::to_string(coloursUsed) + " colours at " + depth);
        const std::int64_t declared = coloursUsed ? coloursUsed : full;
        // A core header declares no count: its table is as long as the room before the pixels.
        if (!core && h.tableAt + declared * h.entrySize > size)
            return Truncated(why, size, h.tableAt + declared * h.entrySize);
        h.tableEntries = std::min(declared, (h.pixelsAt - h.tableAt) / h.entrySize);
    }

    // Plain rows: every row is in the file, padding included.
    if (!rle && stride * h.height > size - h.pixelsAt) return Truncated(why, size, h.pixelsAt + stride * h.height);
    return true;
}

// Rows of a picture in file order: row `y` of the file is row Out(y) of the
// picture.
struct Rows {
    std::int64_t height;
    bool topDown;
    std::int64_t Out(std::int64_t y) const { return topDown ? y : height - 1 - y; }
};

void DecodeIndexed(const BYTE* d, const Header& h, Picture& out) {
    const std::int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    const Rows rows{h.height, h.topDown};
    const int bits = int(h.bits), perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (std::int64_t y = 0; y < h.height; ++y) {
        const BYTE* in = d + h.pixelsAt + y * stride;
        BYTE* row = out.indexes.data() + rows.Out(y) * h.width;
        if (bits == 8) {
            std::copy_n(in, h.width, row);
            continue;
        }
        for (std::int64_t x = 0; x < h.width; ++x) {
            const int shift = 8 - bits * int(x % perByte + 1);  // leftmost pixel in the high bits
            row[x] = BYTE((in[x / perByte] >> shift) & valueMask);
        }
    }
}

// RLE8 and RLE4, bottom up. Runs and absolute runs are cut at the row's end; a
// delta or end of line that leaves the picture, or an end of bitmap, ends the
// decoding; pixels never reached keep index 0. Data that stops before either
// is a truncated file: false.
bool DecodeRle(const BYTE* d, std::int64_t size, const Header& h, Picture& out) {
    const bool four = h.compression == kRle4;
    std::int64_t p = h.pixelsAt, x = 0, y = 0;
    auto put = [&](BYTE value) {
        if (x < h.width) out.indexes[size_t((h.height - 1 - y) * h.width + x)] = value;
        ++x;
    };
    while (p + 2 <= size && y < h.height) {
        const unsigned count = d[p], value = d[p + 1];
        p += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < h.width; ++i)
                put(four ? BYTE(i % 2 ? value & 15 : value >> 4) : BYTE(value));
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta: right and up
            if (p + 2 > size) return false;
            x += d[p];
            y += d[p + 1];
            p += 2;
        } else {  // absolute run of `value` pixels, padded to a whole word
            const std::int64_t bytes = four ? (value + 1) / 2 : value;
            if (p + bytes > size) return false;
            for (unsigned i = 0; i < value; ++i)
                put(four ? BYTE(i % 2 ? d[p + i / 2] & 15 : d[p + i / 2] >> 4) : d[p + i]);
            p += (bytes + 1) / 2 * 2;
        }
    }
    return y >= h.height;
}

void DecodeTrueColour(const BYTE* d, const Header& h, Picture& out) {
    const std::int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    const Rows rows{h.height, h.topDown};
    Channel red, green, blue;
    if (h.bits != 24) {
        red.Set(h.masks[0]);
        green.Set(h.masks[1]);
        blue.Set(h.masks[2]);
    }
    const bool plain32 = h.bits == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;
    for (std::int64_t y = 0; y < h.height; ++y) {
        const BYTE* in = d + h.pixelsAt + y * stride;
        COLORREF* row = out.colours.data() + rows.Out(y) * h.width;
        if (h.bits == 24 || plain32) {
            const int step = int(h.bits / 8);
            for (std::int64_t x = 0; x < h.width; ++x, in += step) row[x] = RGB(in[2], in[1], in[0]);
        } else if (h.bits == 16) {
            for (std::int64_t x = 0; x < h.width; ++x, in += 2) {
                const std::uint32_t v = U16(in);
                row[x] = RGB(red.Of(v), green.Of(v), blue.Of(v));
            }
        } else {
            for (std::int64_t x = 0; x < h.width; ++x, in += 4) {
                const std::uint32_t v = U32(in);
                row[x] = RGB(red.Of(v), green.Of(v), blue.Of(v));
            }
        }
    }
}

}  // namespace

BYTE Widen(std::uint32_t value, int bits) {
    if (bits >= 8) {
        const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
        return BYTE((value * std::uint64_t(255) + max / 2) / max);
    }
    // Repeat the value's bits from the top down until 8 are filled.
    std::uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) out = out << bits | value;
    return BYTE(out >> (((8 + bits - 1) / bits) * bits - 8));
}

std::string Grouped(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

bool Decode(const BYTE* data, std::size_t size, Picture& out, std::string* why) {
    out = Picture{};
    Header h;
    if (!data) return Fail(why, "no data");
    if (!ReadHeader(data, std::int64_t(size), h, why)) return false;
    // Reject the bit-field masks before the picture is allocated.
    Channel check;
    for (std::uint32_t mask : h.masks)
        if (!check.Set(mask)) return BadHeader(why, "a bit-field mask with a gap");
    out.width = int(h.width);
    out.height = int(h.height);
    const size_t pixels = size_t(h.width) * size_t(h.height);
    if (h.bits <= 8) {
        out.indexed = true;
        out.table.assign(256, PALETTEENTRY{0, 0, 0, 0});
        for (std::int64_t i = 0; i < h.tableEntries; ++i) {
            const BYTE* e = data + h.tableAt + i * h.entrySize;
            out.table[size_t(i)] = {e[2], e[1], e[0], 0};
        }
        out.indexes.assign(pixels, 0);
        if (h.compression == kRle8 || h.compression == kRle4) {
            if (!DecodeRle(data, std::int64_t(size), h, out)) {
                out = Picture{};
                return Fail(why,
                            "truncated: the pixels stop at byte " + Grouped(std::int64_t(size)) + ", before their end");
            }
        } else {
            DecodeIndexed(data, h, out);
        }
    } else {
        out.colours.resize(pixels);
        DecodeTrueColour(data, h, out);
    }
    return true;
}

}  // namespace bmp
