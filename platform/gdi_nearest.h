// The nearest-palette-entry rule at speed, for pictures: the same index as
// gdi::NearestIndex (smallest squared RGB distance, ties to the lowest index)
// for every colour. Not part of the platform's interface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace gdi {

// Colour space is cut into cubes of 8 x 8 x 8 colours. Each cube keeps the
// entries that can be nearest to some colour in it: those whose distance to
// the cube is no more than the smallest distance any entry has to the cube's
// farthest colour. A colour is then matched against its cube's short list, in
// index order. Lists are made on first use of their cube, from the list of the
// enclosing 32 x 32 x 32 cube (which holds every entry a smaller cube can
// need); an entry that repeats an earlier one never wins a tie and is left out.
class NearestTable {
public:
    // Builds for `palette` (256 entries; null: every colour maps to 0) unless
    // the table already holds exactly these colours.
    void Use(const PALETTEENTRY* palette);
    BYTE Find(COLORREF colour) {
        if (!entries_) return 0;
        const unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
        const unsigned cell = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        if (start_[cell] == kUnbuilt) BuildFine(cell);
        const std::uint32_t* c = pool_.data() + start_[cell];
        const std::uint32_t* end = c + count_[cell];
        int best = 0x7FFFFFFF;
        std::uint32_t bestEntry = 0;
        for (; c != end; ++c) {
            const int dr = int(*c & 0xFF) - int(r), dg = int(*c >> 8 & 0xFF) - int(g), db = int(*c >> 16 & 0xFF) - int(b);
            const int d = dr * dr + dg * dg + db * db;
            if (d < best) {
                best = d;
                bestEntry = *c;
            }
        }
        return BYTE(bestEntry >> 24);
    }

private:
    static constexpr std::uint32_t kUnbuilt = 0xFFFFFFFF;
    void BuildCoarse(unsigned cell);
    void BuildFine(unsigned cell);
    // Appends to pool_ the entries of `from` that can be nearest in the cube
    // [lo, lo + side)^3; returns how many.
    std::uint32_t Candidates(const std::uint32_t* from, std::uint32_t count, const int lo[3], int side);

    bool valid_ = false;
    bool entries_ = false;        // false: no palette, every colour is 0
    std::uint32_t colours_[256];  // the palette as built for: r | g << 8 | b << 16
    std::uint32_t unique_[256];   // first occurrences: r | g << 8 | b << 16 | index << 24
    std::uint32_t uniqueCount_ = 0;
    std::vector<std::uint32_t> start_, count_;              // 32768 cubes of 8
    std::vector<std::uint32_t> coarseStart_, coarseCount_;  // 512 cubes of 32
    std::vector<std::uint32_t> pool_;
};

// The table for the colours `palette` holds now (one table, rebuilt when they
// change).
NearestTable& NearestFor(const PALETTEENTRY* palette);

}  // namespace gdi
