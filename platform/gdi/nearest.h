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
// enclosing cube of 16, made from that of the enclosing cube of 32 (a cube's
// list holds every entry a smaller cube inside it can need), leaving out entries that a nearer one beats everywhere in
// the cube; an entry that repeats an earlier one never wins a tie and is left out. Recent colours are remembered in a
// small cache.
class NearestTable {
public:
    // Builds for `palette` (256 entries; null: every colour maps to 0) unless
    // the table already holds exactly these colours.
    void Use(const PALETTEENTRY* palette);
    BYTE Find(COLORREF colour) {
        if (!entries_) return 0;
        colour &= 0xFFFFFF;
        // A small cache keyed by colour first: pictures repeat their colours.
        const unsigned slot = (colour * 0x9E3779B1u) >> (32 - kCacheBits);
        if (cacheKey_[slot] == colour) return cacheIndex_[slot];
        const unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
        const unsigned cell = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        if (start_[cell] == kUnbuilt) BuildFine(cell);
        const std::uint32_t* c = pool_.data() + start_[cell];
        const std::uint32_t* end = c + count_[cell];
        // Distance and index in one key: the smallest key is the nearest entry,
        // ties to the lowest index.
        std::uint32_t best = 0xFFFFFFFF;
        for (; c != end; ++c) {
            const int dr = int(*c & 0xFF) - int(r), dg = int(*c >> 8 & 0xFF) - int(g),
                      db = int(*c >> 16 & 0xFF) - int(b);
            const std::uint32_t key = std::uint32_t(dr * dr + dg * dg + db * db) << 8 | *c >> 24;
            best = key < best ? key : best;
        }
        cacheKey_[slot] = colour;
        cacheIndex_[slot] = BYTE(best);
        return BYTE(best);
    }

private:
    static constexpr std::uint32_t kUnbuilt = 0xFFFFFFFF;
    static constexpr int kCacheBits = 12;
    static constexpr std::uint32_t kShortList = 4;  // a cube of 16 whose list is this short shares it
    void BuildCoarse(unsigned cell);
    void BuildMiddle(unsigned cell);
    // The list of a cube from the list of the cube enclosing it.
    void FromEnclosing(std::uint32_t enclosingStart, std::uint32_t enclosingCount, const int lo[3], int side,
                       std::uint32_t& start, std::uint32_t& count);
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
    std::vector<std::uint32_t> middleStart_, middleCount_;  // 4096 cubes of 16
    std::vector<std::uint32_t> coarseStart_, coarseCount_;  // 512 cubes of 32
    std::vector<std::uint32_t> pool_;
    std::uint32_t cacheKey_[1 << kCacheBits];  // colours, 0xFFFFFFFF for none
    BYTE cacheIndex_[1 << kCacheBits];
};

// The table for the colours `palette` holds now (one table, rebuilt when they
// change).
NearestTable& NearestFor(const PALETTEENTRY* palette);

}  // namespace gdi
