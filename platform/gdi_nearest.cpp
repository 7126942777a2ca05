/*
 * Builds and caches, for one palette at a time, the short candidate lists that NearestTable::Find
 * searches. Use checks whether the palette's colours changed and, if so, marks every list unbuilt.
 * Find builds a fine cube's list on its first lookup through BuildFine, which first builds the
 * enclosing coarse cube through BuildCoarse. Both append through Candidates to the single pool_,
 * so each list is an offset and a count into it. NearestFor holds the one shared table and calls
 * Use on every request, so a palette change drops all lists together.
 */
#include "platform/gdi_nearest.h"

#include <algorithm>

namespace gdi {

void NearestTable::Use(const PALETTEENTRY* palette) {
    if (!palette) {
        valid_ = false;
        entries_ = false;
        return;
    }
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = std::uint32_t(palette[i].peRed) | std::uint32_t(palette[i].peGreen) << 8 |
                     std::uint32_t(palette[i].peBlue) << 16;
    // Same colours as the last build: every list made so far still holds, so nothing is reset.
    if (valid_ && std::equal(colours, colours + 256, colours_)) return;
    std::copy(colours, colours + 256, colours_);
    uniqueCount_ = 0;
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Only the first of equal colours is kept, because ties go to the lowest index and a later
        // copy can never win: if entries 3 and 9 are both black, only 3 is kept.
        if (std::find(colours, colours + i, colours[i]) != colours + i) continue;  // an earlier entry wins its ties
        unique_[uniqueCount_++] = colours[i] | i << 24;
    }
    // Every cube starts unbuilt, and pool_ is emptied because its old offsets belong to lists for
    // the old colours.
    start_.assign(32768, kUnbuilt);
    count_.assign(32768, 0);
    coarseStart_.assign(512, kUnbuilt);
    coarseCount_.assign(512, 0);
    pool_.clear();
    valid_ = true;
    entries_ = true;
}

std::uint32_t NearestTable::Candidates(const std::uint32_t* from, std::uint32_t count, const int lo[3], int side) {
    // Per entry: the squared distance to the nearest and to the farthest colour of the cube.
    int nearest[256], farthest = 0x7FFFFFFF;
    for (std::uint32_t k = 0; k < count; ++k) {
        int dmin = 0, dmax = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // Per axis, `inside` is how far v lies outside [a, b] (0 within it), and `outside` is
            // the distance to the far end of that range. Summed over the three axes they give the
            // squared distances to the cube's nearest and farthest colours.
            const int v = int(from[k] >> (8 * axis) & 0xFF), a = lo[axis], b = lo[axis] + side - 1;
            const int inside = v < a ? a - v : v > b ? v - b : 0;
            const int outside = std::max(v - a, b - v);
            dmin += inside * inside;
            dmax += outside * outside;
        }
        nearest[k] = dmin;
        farthest = std::min(farthest, dmax);
    }
    // An entry whose nearest distance is above some entry's farthest distance loses to that entry
    // everywhere in the cube, so it is dropped. Kept entries stay in input order, which lets
    // Find's strict < still pick the lowest index on ties.
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < count; ++k)
        if (nearest[k] <= farthest) {
            pool_.push_back(from[k]);
            ++n;
        }
    return n;
}

void NearestTable::BuildCoarse(unsigned cell) {
    // cell packs three 3-bit coordinates with red in bits 6..8: cell 0x49 is 1, 1, 1, the cube
    // from 32, 32, 32 to 63, 63, 63.
    const int lo[3] = {int(cell >> 6) * 32, int(cell >> 3 & 7) * 32, int(cell & 7) * 32};
    coarseStart_[cell] = std::uint32_t(pool_.size());
    coarseCount_[cell] = Candidates(unique_, uniqueCount_, lo, 32);
}

void NearestTable::BuildFine(unsigned cell) {
    // A fine cell has 5 bits per channel, and dropping two bits of each names its coarse cube: red
    // 12 (colours 96..103) lies in coarse red 3 (96..127).
    const unsigned r = cell >> 10, g = cell >> 5 & 31, b = cell & 31;
    const unsigned coarse = (r >> 2) << 6 | (g >> 2) << 3 | b >> 2;
    if (coarseStart_[coarse] == kUnbuilt) BuildCoarse(coarse);
    // The coarse list is copied out first: appending to the pool may move it.
    std::uint32_t from[256];
    // At most 256, since a coarse list is a subset of unique_, so it fits in `from`.
    const std::uint32_t count = coarseCount_[coarse];
    std::copy_n(pool_.data() + coarseStart_[coarse], count, from);
    const int lo[3] = {int(r) * 8, int(g) * 8, int(b) * 8};
    start_[cell] = std::uint32_t(pool_.size());
    count_[cell] = Candidates(from, count, lo, 8);
}

NearestTable& NearestFor(const PALETTEENTRY* palette) {
    static NearestTable* table = new NearestTable;  // never destroyed: drawing may go on during exit
    table->Use(palette);
    return *table;
}

}  // namespace gdi
