#include "platform/gdi/nearest.h"

#include <algorithm>
#include <iterator>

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
    if (valid_ && std::equal(colours, colours + 256, colours_)) return;
    std::copy(colours, colours + 256, colours_);
    uniqueCount_ = 0;
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (std::find(colours, colours + i, colours[i]) != colours + i) continue;  // an earlier entry wins its ties
        unique_[uniqueCount_++] = colours[i] | i << 24;
    }
    start_.assign(32768, kUnbuilt);
    count_.assign(32768, 0);
    middleStart_.assign(4096, kUnbuilt);
    middleCount_.assign(4096, 0);
    coarseStart_.assign(512, kUnbuilt);
    coarseCount_.assign(512, 0);
    pool_.clear();
    std::fill(std::begin(cacheKey_), std::end(cacheKey_), 0xFFFFFFFFu);
    valid_ = true;
    entries_ = true;
}

std::uint32_t NearestTable::Candidates(const std::uint32_t* from, std::uint32_t count, const int lo[3], int side) {
    // Per entry: the squared distance to the nearest and to the farthest colour
    // of the cube. An entry nearer to no colour of the cube than another entry
    // is to its farthest one is never the nearest there.
    int nearest[256], farthestOf[256], farthest = 0x7FFFFFFF;
    const int hi[3] = {lo[0] + side - 1, lo[1] + side - 1, lo[2] + side - 1};
    for (std::uint32_t k = 0; k < count; ++k) {
        int dmin = 0, dmax = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const int v = int(from[k] >> (8 * axis) & 0xFF), a = lo[axis], b = hi[axis];
            const int inside = v < a ? a - v : v > b ? v - b : 0;
            const int outside = std::max(v - a, b - v);
            dmin += inside * inside;
            dmax += outside * outside;
        }
        nearest[k] = dmin;
        farthestOf[k] = dmax;
        farthest = std::min(farthest, dmax);
    }
    // Of the rest, an entry that one of the entries nearest the cube's far
    // corners beats everywhere in it is left out too: d(o, c) - d(e, c) is
    // linear in c, so its largest value over the cube is at a corner, found
    // axis by axis.
    std::uint32_t kept[256], keptCount = 0;
    std::uint32_t judges[4];
    int judgeFar[4], judgeCount = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (nearest[k] > farthest) continue;
        kept[keptCount++] = from[k];
        // The four smallest farthest distances judge.
        int at = judgeCount < 4 ? judgeCount++ : 4;
        while (at > 0 && judgeFar[at - 1] > farthestOf[k]) {
            if (at < 4) judges[at] = judges[at - 1], judgeFar[at] = judgeFar[at - 1];
            --at;
        }
        if (at < 4) judges[at] = from[k], judgeFar[at] = farthestOf[k];
    }
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < keptCount; ++k) {
        const std::uint32_t e = kept[k];
        bool beaten = false;
        for (int j = 0; j < judgeCount && !beaten; ++j) {
            const std::uint32_t o = judges[j];
            if (o == e) continue;
            // max over c of d(o, c) - d(e, c) = sum over axes of (o^2 - e^2 - 2c(o - e)).
            int worst = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const int ov = int(o >> (8 * axis) & 0xFF), ev = int(e >> (8 * axis) & 0xFF);
                const int c = ov > ev ? lo[axis] : hi[axis];  // the corner that favours e
                worst += (ov - c) * (ov - c) - (ev - c) * (ev - c);
            }
            beaten = worst < 0 || (worst == 0 && (o >> 24) < (e >> 24));
        }
        if (!beaten) {
            pool_.push_back(e);
            ++n;
        }
    }
    return n;
}

void NearestTable::BuildCoarse(unsigned cell) {
    const int lo[3] = {int(cell >> 6) * 32, int(cell >> 3 & 7) * 32, int(cell & 7) * 32};
    coarseStart_[cell] = std::uint32_t(pool_.size());
    coarseCount_[cell] = Candidates(unique_, uniqueCount_, lo, 32);
}

void NearestTable::FromEnclosing(std::uint32_t enclosingStart, std::uint32_t enclosingCount, const int lo[3], int side,
                                 std::uint32_t& start, std::uint32_t& count) {
    // The enclosing list is copied out first: appending to the pool may move it.
    std::uint32_t from[256];
    std::copy_n(pool_.data() + enclosingStart, enclosingCount, from);
    start = std::uint32_t(pool_.size());
    count = Candidates(from, enclosingCount, lo, side);
}

void NearestTable::BuildMiddle(unsigned cell) {
    const unsigned r = cell >> 8, g = cell >> 4 & 15, b = cell & 15;
    const unsigned coarse = (r >> 1) << 6 | (g >> 1) << 3 | b >> 1;
    if (coarseStart_[coarse] == kUnbuilt) BuildCoarse(coarse);
    const int lo[3] = {int(r) * 16, int(g) * 16, int(b) * 16};
    FromEnclosing(coarseStart_[coarse], coarseCount_[coarse], lo, 16, middleStart_[cell], middleCount_[cell]);
}

void NearestTable::BuildFine(unsigned cell) {
    const unsigned r = cell >> 10, g = cell >> 5 & 31, b = cell & 31;
    const unsigned middle = (r >> 1) << 8 | (g >> 1) << 4 | b >> 1;
    if (middleStart_[middle] == kUnbuilt) BuildMiddle(middle);
    if (middleCount_[middle] <= kShortList) {  // short already: the smaller cube shares it
        start_[cell] = middleStart_[middle];
        count_[cell] = middleCount_[middle];
        return;
    }
    const int lo[3] = {int(r) * 8, int(g) * 8, int(b) * 8};
    FromEnclosing(middleStart_[middle], middleCount_[middle], lo, 8, start_[cell], count_[cell]);
}

NearestTable& NearestFor(const PALETTEENTRY* palette) {
    static NearestTable* table = new NearestTable;  // never destroyed: drawing may go on during exit
    table->Use(palette);
    return *table;
}

}  // namespace gdi
