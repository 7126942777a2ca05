// The rectangle and pixel operations of Screen on real surfaces, with arbitrary
// rectangles, ids, clip rectangles, flags and effect parameters: fills, outlines,
// clipped and unclipped copies, tile text, circles, the four effects.
//
// Input: a list of operations, each an operation number followed by its
// arguments. After every operation the pixels that changed are checked against
// what the operation may touch: the clip rectangle for the clipped ones, the
// rectangle or block for the others, and never column 639 or row 479 for the
// rotation.
#include <cmath>

#include "fuzz_support.h"
#include "platform/gdi/surface.h"
#include "platform/seams.h"

namespace {

// Fuzzes Screen's drawing operations on six real 640 x 480 surfaces. Each input restores every
// surface to a fixed picture, then decodes up to 24 operations; before each one all surface pixels
// are snapshotted, and afterwards every changed pixel must lie on the target surface inside the
// region that operation may touch. Regions are 64-bit Boxes, so a coordinate plus a size cannot
// wrap. After the last operation the live GDI and DirectDraw object counts must equal those taken
// after Reset, so an operation that leaks an object fails. Setup runs once, through a static
// initialiser, before the first input.
constexpr int kWidth = 640, kHeight = 480, kCount = 6;

struct Box {  // [x0, x1) x [y0, y1), 64-bit
    std::int64_t x0, y0, x1, y1;
    bool Has(std::int64_t x, std::int64_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Widening before the add keeps x = INT32_MAX, w = 1 at x1 = 2^31 instead of wrapping. A negative
// or zero size gives x1 <= x0, an empty box, so the operation may change nothing.
Box Block(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {x, y, std::int64_t(x) + w, std::int64_t(y) + h};
}

// Read after the operation runs, so it holds whatever clip rectangle an earlier SetClipRect in the
// same input left.
Box ClipBox() { return {screen.clipLeft, screen.clipTop, screen.clipRight, screen.clipBottom}; }

void Setup() {
    // Entry i is {i, i * 3 cut to a byte, 255 - i}; for i = 100 that is {100, 44, 155}.
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i * 3), BYTE(255 - i), 0};
    fuzz::OpenDisplay(kWidth, kHeight, 1, kCount);
}

// Every surface gets a known picture (zeros included, for the colour key) and
// the clip rectangle the whole display.
void Reset() {
    // Each picture is built once, on the first Reset, and kept; later resets only copy it back, so
    // every input starts from the same pixels.
    static std::vector<BYTE> pictures[kCount];
    for (SurfaceId id = 0; id < kCount; ++id) {
        IDirectDrawSurface* s = surfaces[id];
        std::vector<BYTE>& picture = pictures[id];
        if (picture.empty()) {
            picture.resize(size_t(s->pitch()) * s->height());
            for (int y = 0; y < s->height(); ++y)
                for (int x = 0; x < s->width(); ++x)
                    picture[size_t(y) * s->pitch() + x] =
                        BYTE((x * 7 + y * 13 + id * 31) % 23 == 0 ? 0 : x + y * 3 + id);
        }
        // The copy spans pitch * height, so any padding past the width is restored as well.
        std::memcpy(s->bits(), picture.data(), picture.size());
        DDCOLORKEY key{0, 0};
        // Surfaces other than 0 get source colour key 0, matching the zero pixels of their
        // pictures, so keyed copies from them skip those pixels.
        if (id > 0) s->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    // Without this, a clip rectangle set by the previous input would carry over and make results
    // depend on input order.
    screen.SetClipRect(0, 0, kWidth, kHeight);
}

// The pixels of every surface, to find out what an operation changed.
struct Snapshot {
    std::vector<BYTE> pixels[kCount];
    void Take() {
        for (SurfaceId id = 0; id < kCount; ++id) {
            const IDirectDrawSurface* s = surfaces[id];
            pixels[id].assign(s->bits(), s->bits() + size_t(s->pitch()) * s->height());
        }
    }
    // Every changed pixel lies on surface `id` inside `allowed`; other
    // surfaces are untouched.
    void CheckOnlyInside(SurfaceId id, const Box& allowed, const char* op) const {
        for (SurfaceId s = 0; s < kCount; ++s) {
            const IDirectDrawSurface* surface = surfaces[s];
            // A surface whose bytes all match is skipped whole; only a surface that changed is
            // walked pixel by pixel.
            if (std::memcmp(surface->bits(), pixels[s].data(), pixels[s].size()) == 0) continue;
            for (int y = 0; y < surface->height(); ++y)
                for (int x = 0; x < surface->width(); ++x) {
                    const size_t at = size_t(y) * surface->pitch() + x;
                    if (surface->bits()[at] == pixels[s][at]) continue;
                    // A change on any other surface, or outside `allowed` on this one, is reported
                    // with its operation name and position and then fails the run.
                    if (s != id || !allowed.Has(x, y)) {
                        std::fprintf(stderr, "%s changed pixel (%d, %d) of surface %d\n", op, x, y, s);
                        fuzz::Broken("a pixel outside what the operation may touch changed");
                    }
                }
        }
    }
};

// One time in sixteen any 32-bit id; otherwise -1 to 7, so ids just outside the valid 0..5 are
// common.
SurfaceId Id(FuzzedDataProvider& in) {
    return in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegral<std::int32_t>()
                                                 : in.ConsumeIntegralInRange(-1, 7);
}

// Cases 2 and 3 both fall to the default, so half the values come from the bounded range.
float AnyFloat(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;  // NaN, infinities, denormals included
        }
        case 1: return float(in.ConsumeIntegralInRange(-720, 720));
        default: return in.ConsumeFloatingPointInRange(-100.0f, 100.0f);
    }
}

// One time in four any 32-bit flags; otherwise 0x10 or 0x11, with 0x11 twice as likely.
DWORD Flags(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeIntegral<std::uint32_t>();
        case 1: return 0x10;
        default: return 0x11;
    }
}

bool Valid(SurfaceId id) { return id >= 0 && id < kCount; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    static Snapshot before;
    Reset();
    const int liveGdi = gdi::LiveObjects(), liveDd = seam::LiveDdObjects();
    FuzzedDataProvider in(data, size);
    // `everywhere` is used for whole-surface operations on a valid id; `nowhere` for an invalid
    // id, where no pixel at all may change.
    const Box everywhere{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    const Box nowhere{0, 0, 0, 0};

    // At most 24 operations, fewer when the input runs out first.
    for (int n = 0; n < 24 && in.remaining_bytes() > 0; ++n) {
        const int op = in.ConsumeIntegralInRange(0, 17);
        const SurfaceId id = Id(in), src = Id(in);
        const std::int32_t x = fuzz::Coordinate(in, 700), y = fuzz::Coordinate(in, 520);
        const std::int32_t sx = fuzz::Coordinate(in, 700), sy = fuzz::Coordinate(in, 520);
        const std::int32_t w = fuzz::Coordinate(in, 700), h = fuzz::Coordinate(in, 520);
        const DWORD colour = in.ConsumeIntegral<std::uint32_t>();
        // Taken after the shared arguments are read and before the operation, so the check
        // compares just this operation's effect.
        before.Take();
        switch (op) {
            case 0:
                screen.Fill(id, colour);
                before.CheckOnlyInside(id, Valid(id) ? everywhere : nowhere, "Fill");
                break;
            case 1:
                screen.FillRect(id, x, y, w, h, colour);
                before.CheckOnlyInside(id, Block(x, y, w, h), "FillRect");
                break;
            case 2:
                screen.FillRectIndex(id, x, y, w, h, BYTE(colour));
                before.CheckOnlyInside(id, Block(x, y, w, h), "FillRectIndex");
                break;
            case 3:
                screen.ClearRect(id, x, y, w, h);
                before.CheckOnlyInside(id, Block(x, y, w, h), "ClearRect");
                break;
            case 4:
                screen.FrameRect(id, x, y, w, h, colour);
                before.CheckOnlyInside(id, ClipBox(), "FrameRect");
                break;
            case 5: {
                std::int32_t dx = x, dy = y, sx2 = sx, sy2 = sy, w2 = w, h2 = h;
                // Copies are passed so the originals stay for the final check that clipping only
                // shrinks the size. The false branch is the one the checks treat as something left
                // after clipping.
                if (!screen.ClipBlit(dx, dy, sx2, sy2, w2, h2)) {
                    // Something left: it starts inside the clip rectangle and,
                    // where it has a size, ends inside it too.
                    FUZZ_CHECK(dx >= screen.clipLeft && dy >= screen.clipTop);
                    FUZZ_CHECK(dx < screen.clipRight && dy < screen.clipBottom);
                    // Checked in 64-bit, as dx + w2 could pass INT32_MAX.
                    FUZZ_CHECK(w2 <= 0 || std::int64_t(dx) + w2 <= screen.clipRight);
                    FUZZ_CHECK(h2 <= 0 || std::int64_t(dy) + h2 <= screen.clipBottom);
                    FUZZ_CHECK(w2 <= w && h2 <= h);
                }
                break;
            }
            case 6:
                screen.BltClipped(x, y, sx, sy, w, h, id, src, Flags(in));
                before.CheckOnlyInside(id, ClipBox(), "BltClipped");
                break;
            case 7:
                screen.BltFast(x, y, sx, sy, w, h, id, src, Flags(in));
                before.CheckOnlyInside(id, Block(x, y, w, h), "BltFast");
                break;
            case 8: {
                // sx, sy, w, h fill the RECT as left, top, right, bottom, so inverted and empty
                // rectangles are reached.
                RECT rect{sx, sy, w, h};
                screen.Blt(x, y, in.ConsumeBool() ? &rect : nullptr, id, src, Flags(in));
                before.CheckOnlyInside(id, Valid(id) ? everywhere : nowhere, "Blt");
                break;
            }
            case 9: screen.SetClipRect(x, y, w, h); break;
            case 10: {
                // The sizes are bounded to under 200 with either sign; the allowed box leaves out
                // column 639 and row 479.
                screen.RotateCopy(x, y, sx, sy, w % 200, h % 200, fuzz::Coordinate(in, 720), id, src);
                before.CheckOnlyInside(id, Box{0, 0, 639, 479}, "RotateCopy");
                break;
            }
            case 11:
                screen.DitherCopy(x, y, sx, sy, w, h, id, src, in.ConsumeIntegral<std::int8_t>(), Flags(in));
                before.CheckOnlyInside(id, Block(x, y, w, h), "DitherCopy");
                break;
            case 12: {
                const float phase = AnyFloat(in), frequency = AnyFloat(in), amplitude = AnyFloat(in);
                // Rows are cheap but not free: keep the count of rows sensible.
                screen.WaveBlt(x, y, sx, sy, w, h % 2048, id, src, Flags(in), phase, frequency, amplitude);
                before.CheckOnlyInside(id, ClipBox(), "WaveBlt");
                break;
            }
            case 13:
                screen.MosaicCopy(x, y, sx, sy, w, h, id, src, fuzz::Coordinate(in, 40));
                before.CheckOnlyInside(id, Block(x, y, w, h), "MosaicCopy");
                break;
            case 14: {
                const std::string text = in.ConsumeRandomLengthString(64);
                const std::int8_t flags = in.ConsumeIntegral<std::int8_t>();
                screen.PutTileText(id, x, y, text.c_str(), flags);
                // With x == -1 the allowed box starts at 320 - 8 per character, counted up to the
                // first NUL; its width allows 16 per byte of the whole string, NULs included, and
                // it is 16 rows high.
                const std::int64_t left = x == -1 ? 320 - 8 * std::int64_t(std::strlen(text.c_str())) : x;
                before.CheckOnlyInside(id, Box{left, y, left + 16 * std::int64_t(text.size()), std::int64_t(y) + 16},
                                       "PutTileText");
                break;
            }
            // Circles and presenting get no pixel check; they only have to run and not leak.
            case 15: screen.DrawCircle(id, x, y, w, int(colour)); break;
            case 16: screen.Present(); break;
            default: {
                // ColorToIndex must leave the first pixel of surface 1 as it was.
                BYTE kept = surfaces[1]->bits()[0];
                screen.ColorToIndex(colour);
                FUZZ_CHECK(surfaces[1]->bits()[0] == kept);
                break;
            }
        }
    }
    // Counts are compared against those taken after Reset, so objects that Setup or Reset create
    // are not counted as leaks.
    FUZZ_CHECK(gdi::LiveObjects() == liveGdi);
    FUZZ_CHECK(seam::LiveDdObjects() == liveDd);
    return 0;
}
