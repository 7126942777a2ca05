// Bad input: every kind of bad input a user of the framework can give, and
// what it gets. One table per kind: files, palette files, paths, surface ids,
// rectangles, clip rectangles, effect parameters, fades and texts.
//
// Where the program is meant to end (a file that cannot be loaded, a font that
// cannot be made) it ends with status 1 and says why. Everywhere else the
// operation draws what lies inside its surface and nothing else: after each
// case every pixel of every surface outside the region the operation may touch,
// both palette stores, the display palette and the screen's fields are
// compared with what they were; the surfaces' guard bands (checked by the
// fixture) and, in the sanitizer build, AddressSanitizer catch anything written
// off a surface; and every case ends well within the test's time limit.
//
// The exact results of each operation are the business of the area tests;
// this file is the one list of bad inputs and what each gets.
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "palette/palette.h"
#include "platform/kernel/cp932.h"
#include "support/fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kCount = 6;

// " ファイルが見つかりません" (the file is not found), code page 932.
const std::string kNotFound =
    " \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

std::string RegexEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (std::strchr(".[]{}()*+?|^$\\", c)) out += '\\';
        out += c;
    }
    return out;
}

// What the message box shows (the null host writes "caption: text" to
// standard error), as a pattern.
std::string Shows(const std::string& cp932Text) { return ": " + RegexEscape(cp932::ToUtf8(cp932Text.c_str())) + "\n"; }

// The message of a file loader for `path`: the path (its last 227 bytes behind
// "..." when longer than 230 bytes) and the fixed text.
std::string NotFound(const std::string& path) {
    return (path.size() <= 230 ? path : "..." + path.substr(path.size() - 227)) + kNotFound;
}

std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WriteTemp(const std::string& name, const std::vector<BYTE>& bytes) {
    const std::string path = ::testing::TempDir() + "qz_bad_" + name;
    std::remove(path.c_str());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

void Put32(std::vector<BYTE>& d, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = BYTE(v >> (8 * i));
}

// A death-test child that runs as root reads every file whatever its mode: it
// gives that up first, so that an unreadable file is unreadable.
void GiveUpRoot() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::abort();
    prctl(PR_SET_DUMPABLE, 1);  // the leak checker still may attach to the process
}

// The pixels of surface id, row by row.
std::vector<BYTE> SurfacePixels(SurfaceId id) {
    const IDirectDrawSurface* s = surfaces[id];
    std::vector<BYTE> out;
    for (int y = 0; y < s->height(); ++y)
        out.insert(out.end(), s->bits() + y * s->pitch(), s->bits() + y * s->pitch() + s->width());
    return out;
}

// ---- what an operation may change ----

// [x0, x1) x [y0, y1) of surface id, in 64 bits (no rectangle wraps here).
struct Region {
    SurfaceId id = -1;  // -1: nothing at all
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Has(SurfaceId s, std::int64_t x, std::int64_t y) const {
        return s == id && x >= x0 && x < x1 && y >= y0 && y < y1;
    }
    Region And(std::int64_t ax0, std::int64_t ay0, std::int64_t ax1, std::int64_t ay1) const {
        return {id, std::max(x0, ax0), std::max(y0, ay0), std::min(x1, ax1), std::min(y1, ay1)};
    }
};
const Region kNothing{};
Region Block(SurfaceId id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return {id, x, y, x + w, y + h};
}
Region Whole(SurfaceId id) { return {id, 0, 0, kWidth, kHeight}; }
Region Clip(Region r) { return r.And(screen.clipLeft, screen.clipTop, screen.clipRight, screen.clipBottom); }

// Everything a bad input could corrupt: every surface's pixels, both palette
// stores, the display palette, the screen's fields that no drawing changes and
// the display tables. (Locks rewrite the lock descriptors and tables, fills
// the fill colour and font text the text extent: those are left out.)
struct World {
    std::vector<BYTE> pixels[kCount];
    PALETTEENTRY master[256], work[256], shown[256];
    std::vector<std::int64_t> fields;

    static std::vector<std::int64_t> Fields() {
        const Screen& s = screen;
        std::vector<std::int64_t> f = {s.bounds.left, s.bounds.top, s.bounds.right, s.bounds.bottom, s.surfaceCount,
                                       s.clipLeft,    s.clipTop,    s.clipRight,    s.clipBottom,    s.width,
                                       s.height,      s.fullScreen, windowOffsetX,  windowOffsetY};
        const DWORD* clear = reinterpret_cast<const DWORD*>(&s.clearFx);
        f.insert(f.end(), clear, clear + sizeof s.clearFx / sizeof(DWORD));
        for (const void* p :
             {static_cast<const void*>(ddraw), static_cast<const void*>(palette), static_cast<const void*>(clipper)})
            f.push_back(std::int64_t(reinterpret_cast<std::uintptr_t>(p)));
        for (IDirectDrawSurface* surface : surfaces)
            f.push_back(std::int64_t(reinterpret_cast<std::uintptr_t>(surface)));
        return f;
    }
    static World Take() {
        World w;
        for (SurfaceId id = 0; id < kCount; ++id) w.pixels[id] = SurfacePixels(id);
        std::memcpy(w.master, masterPalette, sizeof w.master);
        std::memcpy(w.work, workPalette, sizeof w.work);
        palette->GetEntries(0, 0, 256, w.shown);
        w.fields = Fields();
        return w;
    }
    // Nothing changed but pixels of `allowed`.
    ::testing::AssertionResult OnlyChanged(const Region& allowed) const {
        for (SurfaceId id = 0; id < kCount; ++id) {
            const std::vector<BYTE> now = SurfacePixels(id);
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != pixels[id][i] && !allowed.Has(id, std::int64_t(i % kWidth), std::int64_t(i / kWidth)))
                    return ::testing::AssertionFailure()
                           << "pixel (" << i % kWidth << ", " << i / kWidth << ") of surface " << id << " changed";
        }
        PALETTEENTRY shownNow[256];
        palette->GetEntries(0, 0, 256, shownNow);
        if (std::memcmp(master, masterPalette, sizeof master) != 0)
            return ::testing::AssertionFailure() << "masterPalette changed";
        if (std::memcmp(work, workPalette, sizeof work) != 0)
            return ::testing::AssertionFailure() << "workPalette changed";
        if (std::memcmp(shown, shownNow, sizeof shown) != 0)
            return ::testing::AssertionFailure() << "display palette changed";
        if (fields != Fields())
            return ::testing::AssertionFailure() << "the screen's fields or the display globals changed";
        return ::testing::AssertionSuccess();
    }
};

// Both stores and the display palette hold what a palette file of `bytes`
// gives: entry i from bytes 54 + 4i (blue, green, red), 255 for a byte past
// the end, flags 0x01.
::testing::AssertionResult StoresHold(const std::vector<BYTE>& bytes) {
    PALETTEENTRY shown[256];
    palette->GetEntries(0, 0, 256, shown);
    auto at = [&](size_t k) { return k < bytes.size() ? bytes[k] : BYTE(255); };
    for (int i = 0; i < 256; ++i) {
        const size_t k = 54 + 4 * size_t(i);
        const PALETTEENTRY expected{at(k + 2), at(k + 1), at(k), 0x01};
        for (const PALETTEENTRY* store : {+masterPalette, +workPalette, +shown})
            if (std::memcmp(&store[i], &expected, sizeof expected) != 0)
                return ::testing::AssertionFailure() << "entry " << i << " is not what the file holds";
    }
    return ::testing::AssertionSuccess();
}

// A 640 x 480 full-screen display of six surfaces, each with its own picture
// (zeros included), a palette of distinct colours, colour key 0 on surfaces
// 1 to 5 and a valid bitmap file and tile sheet at hand.
class BadInput : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i * 5), BYTE(255 - i), 0};
        Open(kWidth, kHeight, 1, kCount);
        pal.Reset();
        for (SurfaceId id = 0; id < kCount; ++id) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    SetPixel(id, x, y, BYTE((x + 3 * y + 40 * id) % 7 == 0 ? 0 : x ^ y ^ id));
            DDCOLORKEY key{0, 0};
            if (id > 0) surfaces[id]->SetColorKey(DDCKEY_SRCBLT, &key);
        }
    }

    // Runs `op` and checks that nothing outside `allowed` changed.
    void Expect(const std::string& what, const std::function<void()>& op, const Region& allowed) {
        const World before = World::Take();
        op();
        EXPECT_TRUE(before.OnlyChanged(allowed)) << what;
    }

    const std::string bitmap = DataPath("bmp/many_rgb24.bmp");  // 5 x 4
};

// ---- files ----

TEST_F(BadInput, FilesThatCannotBeLoadedEndTheProgramWithTheirName) {
    const std::vector<BYTE> good = ReadBytes(bitmap);
    auto with = [&](auto change) {
        std::vector<BYTE> d = good;
        change(d);
        return d;
    };
    const std::string fifo = ::testing::TempDir() + "qz_bad_fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = WriteTemp("unreadable.bmp", good);
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);

    // A bitmap file must load; a palette file only has to open (its bytes are
    // read whatever they hold).
    struct Case {
        const char* kind;
        std::string path;
        bool paletteLoads;
    } cases[] = {
        {"missing", "/nonexistent/qz/missing.bmp", false},
        {"empty", WriteTemp("empty.bmp", {}), true},
        {"truncated", WriteTemp("truncated.bmp", std::vector<BYTE>(good.begin(), good.begin() + 40)), true},
        {"a directory", ::testing::TempDir(), false},
        {"a named pipe with no writer", fifo, false},
        {"unreadable", unreadable, false},
        {"huge dimensions", WriteTemp("huge.bmp", with([](auto& d) {
                                          Put32(d, 18, 100000);
                                          Put32(d, 22, 100000);
                                      })),
         true},
        {"too many pixels", WriteTemp("area.bmp", with([](auto& d) {
                                          Put32(d, 18, 16384);
                                          Put32(d, 22, 16384);
                                      })),
         true},
        {"malformed", WriteTemp("malformed.bmp", with([](auto& d) { Put32(d, 30, 9); })), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EXIT(
            {
                GiveUpRoot();
                screen.LoadBitmapFile(c.path.c_str(), 5, 4, 0, 0, 0, 0, 2);
            },
            ::testing::ExitedWithCode(1), Shows(NotFound(c.path)));
        if (c.paletteLoads) {
            // Read as it stands: no pixel changes, the stores take its bytes.
            const World before = World::Take();
            screen.LoadPalette(c.path.c_str());
            EXPECT_TRUE(StoresHold(ReadBytes(c.path)));
            for (SurfaceId id = 0; id < kCount; ++id) EXPECT_EQ(Pixels(id), before.pixels[id]) << "surface " << id;
        } else {
            EXPECT_EXIT(
                {
                    GiveUpRoot();
                    screen.LoadPalette(c.path.c_str());
                },
                ::testing::ExitedWithCode(1), Shows(NotFound(c.path)));
        }
    }
    std::remove(fifo.c_str());
    std::remove(unreadable.c_str());
}

// Every file that ends the program also says on standard error, in one
// English line before the box, what failed and why; the box's text stays.
TEST_F(BadInput, FilesThatCannotBeLoadedSayWhyInEnglish) {
    const std::vector<BYTE> rgb = ReadBytes(bitmap);                         // 5 x 4, 118 bytes
    const std::vector<BYTE> pal = ReadBytes(DataPath("bmp/many_pal8.bmp"));  // 5 x 4 at 8 bits, 1,110 bytes
    auto with = [](std::vector<BYTE> d, auto change) {
        change(d);
        return d;
    };
    const std::string fifo = ::testing::TempDir() + "qz_why_fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = WriteTemp("why_unreadable.bmp", rgb);
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);

    // A palette file only has to open: where it does, only the bitmap loader fails.
    struct Case {
        std::string path;
        const char* why;
        bool paletteFails;
    } cases[] = {
        {"/nonexistent/qz/missing.bmp", "no such file", true},
        {::testing::TempDir(), "is a directory", true},
        {fifo, "not a regular file", true},
        {unreadable, "permission denied", true},
        {WriteTemp("why_empty.bmp", {}), "empty", false},
        {WriteTemp("why_cut_table.bmp", std::vector<BYTE>(pal.begin(), pal.begin() + 1024)),
         "truncated: 1,024 of 1,110 bytes", false},
        {WriteTemp("why_cut_rows.bmp", std::vector<BYTE>(rgb.begin(), rgb.end() - 10)), "truncated: 108 of 118 bytes",
         false},
        {WriteTemp("why_cut_header.bmp", std::vector<BYTE>(rgb.begin(), rgb.begin() + 30)), "truncated: 30 of 54 bytes",
         false},
        {WriteTemp("why_not_bmp.bmp", with(rgb, [](auto& d) { d[0] = 'P'; })), "not a BMP file", false},
        {WriteTemp("why_planes.bmp", with(rgb, [](auto& d) { d[26] = 2; })), "bad header: 2 planes", false},
        {WriteTemp("why_compression.bmp", with(rgb, [](auto& d) { Put32(d, 30, 9); })), "bad header: compression 9",
         false},
        {WriteTemp("why_huge.bmp", with(rgb,
                                        [](auto& d) {
                                            Put32(d, 18, 100000);
                                            Put32(d, 22, 100000);
                                        })),
         "too large: 100,000 x 100,000 pixels", false},
    };
    auto says = [](const Case& c) {
        return "^qz: " + RegexEscape(c.path) + ": " + RegexEscape(c.why) + "\n[^\n]*" + Shows(NotFound(c.path));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EXIT(
            {
                GiveUpRoot();
                screen.LoadBitmapFile(c.path.c_str(), 5, 4, 0, 0, 0, 0, 2);
            },
            ::testing::ExitedWithCode(1), says(c));
        if (c.paletteFails) {
            EXPECT_EXIT(
                {
                    GiveUpRoot();
                    screen.LoadPalette(c.path.c_str());
                },
                ::testing::ExitedWithCode(1), says(c));
        }
    }
    std::remove(fifo.c_str());
    std::remove(unreadable.c_str());
}

TEST_F(BadInput, ShortPaletteFilesReadTheirBytesAndWhiteBeyond) {
    const std::vector<BYTE> table = ReadBytes(DataPath("palette/colours256.bmp"));
    for (size_t size : {size_t(0), size_t(54), size_t(100)}) {
        SCOPED_TRACE(size);
        const std::vector<BYTE> bytes(table.begin(), table.begin() + long(size));
        const World before = World::Take();
        screen.LoadPalette(WriteTemp("palette", bytes).c_str());
        EXPECT_TRUE(StoresHold(bytes));
        for (SurfaceId id = 0; id < kCount; ++id) EXPECT_EQ(Pixels(id), before.pixels[id]) << "surface " << id;
    }
}

// ---- paths ----

TEST_F(BadInput, LongPathsEndTheProgramWithAMessageThatFits) {
    auto path = [](size_t length) { return "/nonexistent/" + std::string(length - 13, 'p'); };
    for (size_t length : {size_t(230), size_t(231), size_t(4000)}) {
        SCOPED_TRACE(length);
        const std::string p = path(length);
        ASSERT_EQ(p.size(), length);
        ASSERT_LE(NotFound(p).size(), 255u);
        EXPECT_EXIT(screen.LoadPalette(p.c_str()), ::testing::ExitedWithCode(1), Shows(NotFound(p)));
        EXPECT_EXIT(screen.LoadBitmapFile(p.c_str(), 1, 1, 0, 0, 0, 0, 2), ::testing::ExitedWithCode(1),
                    Shows(NotFound(p)));
    }
}

// ---- surface ids ----

TEST_F(BadInput, IdsOutsideTheTableOrWithoutASurfaceDoNothing) {
    const SurfaceId badIds[] = {15, -1, INT_MIN, INT_MAX, kCount, 14};
    const std::string path = bitmap;
    struct Op {
        const char* name;
        std::function<void(SurfaceId)> run;
    } ops[] = {
        {"Lock, Unlock",
         [](SurfaceId id) {
             screen.Lock(id);
             screen.Unlock(id);
         }},
        {"Clear", [](SurfaceId id) { screen.Clear(id); }},
        {"Fill", [](SurfaceId id) { screen.Fill(id, 7); }},
        {"FillRect", [](SurfaceId id) { screen.FillRect(id, 0, 0, 10, 10, 7); }},
        {"FillRectIndex", [](SurfaceId id) { screen.FillRectIndex(id, 0, 0, 10, 10, 7); }},
        {"ClearRect", [](SurfaceId id) { screen.ClearRect(id, 0, 0, 10, 10); }},
        {"FrameRect", [](SurfaceId id) { screen.FrameRect(id, 0, 0, 10, 10, 7); }},
        {"PutText", [](SurfaceId id) { screen.PutText(id, 0, 0, "FPS 0"); }},
        {"PutFontText",
         [](SurfaceId id) {
             screen.PutFontText(0, 0, 0, 0, "FPS 0", 16, 0, 400, 2, RGB(255, 255, 255), 0, "", 128, id, 0);
         }},
        {"DrawCircle", [](SurfaceId id) { screen.DrawCircle(id, 50, 50, 20, 7); }},
        {"LoadBitmapFile", [&](SurfaceId id) { screen.LoadBitmapFile(path.c_str(), 5, 4, 0, 0, 0, 0, id); }},
        {"PutTileText", [](SurfaceId id) { screen.PutTileText(id, 0, 0, "3.14", 0x10); }},
        {"BltFast to", [](SurfaceId id) { screen.BltFast(0, 0, 0, 0, 10, 10, id, 2, 0x10); }},
        {"BltFast from", [](SurfaceId id) { screen.BltFast(0, 0, 0, 0, 10, 10, 2, id, 0x10); }},
        {"Blt to",
         [](SurfaceId id) {
             RECT r{0, 0, 10, 10};
             screen.Blt(0, 0, &r, id, 2, 0x10);
         }},
        {"Blt from",
         [](SurfaceId id) {
             RECT r{0, 0, 10, 10};
             screen.Blt(0, 0, &r, 2, id, 0x10);
         }},
        {"BltClipped to", [](SurfaceId id) { screen.BltClipped(0, 0, 0, 0, 10, 10, id, 2, 0x11); }},
        {"BltClipped from", [](SurfaceId id) { screen.BltClipped(0, 0, 0, 0, 10, 10, 2, id, 0x11); }},
        {"RotateCopy to", [](SurfaceId id) { screen.RotateCopy(0, 0, 0, 0, 10, 10, 45, id, 2); }},
        {"RotateCopy from", [](SurfaceId id) { screen.RotateCopy(0, 0, 0, 0, 10, 10, 45, 2, id); }},
        {"DitherCopy to", [](SurfaceId id) { screen.DitherCopy(0, 0, 0, 0, 10, 10, id, 2, 3, 0x10); }},
        {"DitherCopy from", [](SurfaceId id) { screen.DitherCopy(0, 0, 0, 0, 10, 10, 2, id, 3, 0x10); }},
        {"WaveBlt to", [](SurfaceId id) { screen.WaveBlt(0, 0, 0, 0, 10, 10, id, 2, 0x10, 0, 30, 3); }},
        {"WaveBlt from", [](SurfaceId id) { screen.WaveBlt(0, 0, 0, 0, 10, 10, 2, id, 0x10, 0, 30, 3); }},
        {"MosaicCopy to", [](SurfaceId id) { screen.MosaicCopy(0, 0, 0, 0, 10, 10, id, 2, 3); }},
        {"MosaicCopy from", [](SurfaceId id) { screen.MosaicCopy(0, 0, 0, 0, 10, 10, 2, id, 3); }},
    };
    for (const Op& op : ops)
        for (SurfaceId id : badIds)
            Expect(
                std::string(op.name) + " id " + std::to_string(id), [&] { op.run(id); }, kNothing);
}

// ---- rectangles ----

TEST_F(BadInput, BadRectanglesDrawNothingOutsideTheirSurfaceAndClip) {
    struct Rect {
        const char* kind;
        std::int32_t x, y, w, h;
    } rects[] = {
        {"inverted", 100, 100, -50, -50},
        {"empty", 100, 100, 0, 0},
        {"huge", 0, 0, INT_MAX, INT_MAX},
        {"past INT_MAX", INT_MAX - 10, INT_MAX - 10, 100, 100},
        {"from INT_MIN", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"from INT_MIN, inverted", INT_MIN + 5, INT_MIN + 5, -100, -100},
        {"over every edge", -10, -10, 660, 500},
    };
    for (const Rect& r : rects) {
        const std::int32_t x = r.x, y = r.y, w = r.w, h = r.h;
        const Region block = Block(2, x, y, w, h);
        // The platform's fills and copies take only rectangles wholly inside
        // their surfaces; the clipped operations keep to the clip rectangle;
        // the effects keep to their block (the rotation to its fixed window).
        struct Op {
            const char* name;
            std::function<void()> run;
            Region allowed;
        } ops[] = {
            {"FillRect", [&] { screen.FillRect(2, x, y, w, h, 7); }, kNothing},
            {"FillRectIndex", [&] { screen.FillRectIndex(2, x, y, w, h, 7); }, kNothing},
            {"ClearRect", [&] { screen.ClearRect(2, x, y, w, h); }, kNothing},
            {"BltFast", [&] { screen.BltFast(x, y, x, y, w, h, 2, 3, 0x10); }, kNothing},
            {"Blt",
             [&] {
                 RECT s{x, y, LONG(std::int64_t(x) + w), LONG(std::int64_t(y) + h)};  // wrapped as 32 bits
                 screen.Blt(x, y, &s, 2, 3, 0x10);
             },
             kNothing},
            {"FrameRect", [&] { screen.FrameRect(2, x, y, w, h, 7); }, Clip(block)},
            {"BltClipped", [&] { screen.BltClipped(x, y, x, y, w, h, 2, 3, 0x11); }, Clip(block)},
            {"RotateCopy", [&] { screen.RotateCopy(x, y, x, y, w, h, 30, 2, 3); }, Whole(2).And(0, 0, 639, 479)},
            {"DitherCopy", [&] { screen.DitherCopy(x, y, x, y, w, h, 2, 3, 5, 0x11); }, block},
            {"WaveBlt", [&] { screen.WaveBlt(x, y, x, y, w, h, 2, 3, 0x10, 10, 7, 5); },
             Clip(Block(2, x, INT_MIN, w, std::int64_t(1) << 33))},
            {"MosaicCopy", [&] { screen.MosaicCopy(x, y, x, y, w, h, 2, 3, 4); }, block},
            {"LoadBitmapFile", [&] { screen.LoadBitmapFile(bitmap.c_str(), w, h, x, y, 0, 0, 2); }, block},
        };
        for (const Op& op : ops) Expect(std::string(op.name) + ", " + r.kind, op.run, op.allowed);
    }
}

TEST_F(BadInput, BadClipRectanglesKeepClippedDrawingInside) {
    struct ClipRect {
        const char* kind;
        std::int32_t left, top, right, bottom;
        bool drawsNothing;
    } clips[] = {
        {"inverted", 300, 200, 100, 50, true},
        {"empty", 100, 100, 100, 100, true},
        {"beyond the surface", -100, -100, 10000, 10000, false},
        {"the whole 32-bit plane", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
    };
    for (const ClipRect& c : clips) {
        screen.SetClipRect(c.left, c.top, c.right, c.bottom);
        const Region anywhere = c.drawsNothing ? kNothing : Whole(2);
        Expect(
            std::string("BltClipped, ") + c.kind, [] { screen.BltClipped(-50, -50, 0, 0, 700, 600, 2, 3, 0x10); },
            anywhere);
        Expect(
            std::string("FrameRect, ") + c.kind, [] { screen.FrameRect(2, -50, -50, 700, 600, 7); }, anywhere);
        Expect(
            std::string("WaveBlt, ") + c.kind, [] { screen.WaveBlt(-50, -50, 0, 0, 700, 600, 2, 3, 0x10, 0, 3, 40); },
            anywhere);
    }
}

// ---- effect parameters ----

TEST_F(BadInput, EffectParametersAtTheirExtremes) {
    const float nan = std::nanf(""), inf = INFINITY;
    const Region block = Block(2, 100, 100, 64, 48), window = Whole(2).And(0, 0, 639, 479);
    struct Case {
        std::string name;
        std::function<void()> run;
        Region allowed;
    } cases[] = {
        {"RotateCopy angle INT_MIN", [] { screen.RotateCopy(100, 100, 0, 0, 64, 48, INT_MIN, 2, 3); }, window},
        {"RotateCopy angle INT_MAX", [] { screen.RotateCopy(100, 100, 0, 0, 64, 48, INT_MAX, 2, 3); }, window},
        {"DitherCopy level -128", [] { screen.DitherCopy(100, 100, 0, 0, 64, 48, 2, 3, INT8_MIN, 0x10); }, kNothing},
        {"DitherCopy level -1", [] { screen.DitherCopy(100, 100, 0, 0, 64, 48, 2, 3, -1, 0x10); }, kNothing},
        {"DitherCopy level 16", [] { screen.DitherCopy(100, 100, 0, 0, 64, 48, 2, 3, 16, 0x10); }, kNothing},
        {"DitherCopy level 127", [] { screen.DitherCopy(100, 100, 0, 0, 64, 48, 2, 3, INT8_MAX, 0x10); }, kNothing},
        {"DitherCopy flags 0xFFFFFFFF", [] { screen.DitherCopy(100, 100, 0, 0, 64, 48, 2, 3, 7, 0xFFFFFFFF); }, block},
        {"MosaicCopy cell 0", [] { screen.MosaicCopy(100, 100, 0, 0, 64, 48, 2, 3, 0); }, kNothing},
        {"MosaicCopy cell -1", [] { screen.MosaicCopy(100, 100, 0, 0, 64, 48, 2, 3, -1); }, kNothing},
        {"MosaicCopy cell INT_MIN", [] { screen.MosaicCopy(100, 100, 0, 0, 64, 48, 2, 3, INT_MIN); }, kNothing},
        {"MosaicCopy cell INT_MAX", [] { screen.MosaicCopy(100, 100, 0, 0, 64, 48, 2, 3, INT_MAX); }, block},
        {"BltFast flags 0xFFFFFFFF", [] { screen.BltFast(100, 100, 0, 0, 64, 48, 2, 3, 0xFFFFFFFF); }, block},
        {"PutTileText flags -128", [] { screen.PutTileText(2, 100, 100, "ABC", INT8_MIN); },
         Block(2, 100, 100, 48, 16)},
        {"DrawCircle radius INT_MAX", [] { screen.DrawCircle(2, 100, 100, INT_MAX, 7); }, Whole(2)},
        {"DrawCircle radius INT_MIN", [] { screen.DrawCircle(2, 100, 100, INT_MIN, 7); }, Whole(2)},
        {"DrawCircle centre INT_MIN, INT_MAX", [] { screen.DrawCircle(2, INT_MIN, INT_MAX, 1000, 7); }, Whole(2)},
        {"DrawCircle colour -1, 256, INT_MIN",
         [] {
             for (int c : {-1, 256, INT_MIN}) screen.DrawCircle(2, 100, 100, 10, c);
         },
         Whole(2)},
    };
    for (const Case& c : cases) Expect(c.name, c.run, c.allowed);

    // The wave: a parameter that is not finite draws nothing; finite extremes
    // draw rows inside the clip rectangle and the block's columns.
    const Region waveColumns = Clip(Block(2, 100, INT_MIN, 64, std::int64_t(1) << 33));
    for (float v : {nan, inf, -inf, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, -0.0f}) {
        const bool finite = std::isfinite(v);
        const std::string name = " " + std::to_string(v);
        Expect(
            "WaveBlt phase" + name, [&] { screen.WaveBlt(100, 100, 0, 0, 64, 48, 2, 3, 0x10, v, 3, 10); },
            finite ? waveColumns : kNothing);
        Expect(
            "WaveBlt frequency" + name, [&] { screen.WaveBlt(100, 100, 0, 0, 64, 48, 2, 3, 0x10, 5, v, 10); },
            finite ? waveColumns : kNothing);
        Expect(
            "WaveBlt amplitude" + name, [&] { screen.WaveBlt(100, 100, 0, 0, 64, 48, 2, 3, 0x10, 5, 3, v); },
            finite ? waveColumns : kNothing);
    }
    // Every row of a tall wave, whichever way the amplitude throws it.
    for (float amplitude : {0.0f, 1.0e6f, FLT_MAX}) {
        Expect(
            "WaveBlt of INT_MAX rows from INT_MIN, amplitude " + std::to_string(amplitude),
            [&] { screen.WaveBlt(100, INT_MIN, 0, 0, 64, INT_MAX, 2, 3, 0x10, 1, 0, amplitude); }, waveColumns);
        Expect(
            "WaveBlt of INT_MAX rows from 0, amplitude " + std::to_string(amplitude),
            [&] { screen.WaveBlt(100, 0, 0, 0, 64, INT_MAX, 2, 3, 0x10, 1, 0, amplitude); }, waveColumns);
    }
}

TEST_F(BadInput, FontArgumentsAtTheirExtremes) {
    struct Args {
        std::int32_t x = 10, y = 10, centreX = 320, centreY = 240, height = 16, width = 0, weight = 400, shadow = 2,
                     italic = 0, charSet = 128, escapement = 0;
        std::string face = "IPAGothic";
    };
    auto draw = [](const Args& a) {
        screen.PutFontText(a.x, a.y, a.centreX, a.centreY, "\x82\xe0\x82\xaf FPS", a.height, a.width, a.weight,
                           a.shadow, RGB(255, 255, 0), a.italic, a.face.c_str(), a.charSet, 2, a.escapement);
    };
    struct Case {
        const char* name;
        void (*change)(Args&);
    } drawn[] = {
        {"height INT_MIN", [](Args& a) { a.height = INT_MIN; }},
        {"height INT_MAX", [](Args& a) { a.height = INT_MAX; }},
        {"width INT_MIN", [](Args& a) { a.width = INT_MIN; }},
        {"width INT_MAX", [](Args& a) { a.width = INT_MAX; }},
        {"escapement INT_MIN", [](Args& a) { a.escapement = INT_MIN; }},
        {"escapement INT_MAX", [](Args& a) { a.escapement = INT_MAX; }},
        {"shadow INT_MIN", [](Args& a) { a.shadow = INT_MIN; }},
        {"shadow INT_MAX", [](Args& a) { a.shadow = INT_MAX; }},
        {"italic INT_MIN", [](Args& a) { a.italic = INT_MIN; }},
        {"character set -1", [](Args& a) { a.charSet = -1; }},
        {"character set INT_MAX", [](Args& a) { a.charSet = INT_MAX; }},
        {"position INT_MIN", [](Args& a) { a.x = a.y = INT_MIN; }},
        {"position INT_MAX", [](Args& a) { a.x = a.y = INT_MAX; }},
        {"centred on INT_MIN",
         [](Args& a) {
             a.x = a.y = -1;
             a.centreX = a.centreY = INT_MIN;
         }},
        {"centred on INT_MAX",
         [](Args& a) {
             a.x = a.y = -1;
             a.centreX = a.centreY = INT_MAX;
         }},
        {"empty face name", [](Args& a) { a.face = ""; }},
        {"face name of 100 kB", [](Args& a) { a.face.assign(100000, 'F'); }},
        {"face name ending in a lead byte", [](Args& a) { a.face = "IPA\x82"; }},
        {"unknown face name", [](Args& a) { a.face = "no such face"; }},
    };
    for (const Case& c : drawn) {
        Args a;
        c.change(a);
        Expect(
            c.name, [&] { draw(a); }, Whole(2));
    }
    // A weight outside 0..1000 makes no font: the program ends with "font".
    for (std::int32_t weight : {-1, 1001, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(weight);
        Args a;
        a.weight = weight;
        EXPECT_EXIT(draw(a), ::testing::ExitedWithCode(1), Shows("font"));
    }
}

// ---- fades ----

TEST_F(BadInput, FadesWithNoUsableStepGoStraightToTheirEnd) {
    // A fake clock that moves on 1 ms at every reading: every wait ends.
    seam::UseFakeClock(1000);
    seam::OnClockRead([](DWORD now) { seam::SetClock(now + 1); });
    struct Case {
        const char* name;
        std::function<void()> run;
        int to;
        int maxReads;
    } cases[] = {
        {"FadeUp step 0", [] { pal.FadeUp(-255, 0, 0, 10); }, 0, 0},
        {"FadeUp step -1", [] { pal.FadeUp(-255, 0, -1, 10); }, 0, 0},
        {"FadeDown step INT_MIN", [] { pal.FadeDown(0, -255, INT_MIN, 10); }, -255, 0},
        {"FadeUpRange step 0", [] { pal.FadeUpRange(-255, 0, 16, 31, 0, 10); }, 0, 0},
        {"FadeDownRange step -5", [] { pal.FadeDownRange(0, -255, 16, 31, -5, 10); }, -255, 0},
        {"FadeUp delay -1", [] { pal.FadeUp(-255, 0, 64, -1); }, 0, 32},
        {"FadeDown delay INT_MIN", [] { pal.FadeDown(0, -255, 64, INT_MIN); }, -255, 32},
        {"FadeUp INT_MIN to INT_MAX by INT_MAX", [] { pal.FadeUp(INT_MIN, INT_MAX, INT_MAX, 0); }, INT_MAX, 32},
        {"FadeDown INT_MAX to INT_MIN by INT_MAX", [] { pal.FadeDown(INT_MAX, INT_MIN, INT_MAX, 0); }, INT_MIN, 32},
        {"FadeUpRange over entries -5..300", [] { pal.FadeUpRange(-255, 0, -5, 300, 128, 0); }, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const World before = World::Take();
        const int readsBefore = seam::ClockReads();
        c.run();
        EXPECT_LE(seam::ClockReads() - readsBefore, c.maxReads);
        // Every entry but 0 ends at brightness `to`; entry 0 and the pixels stay.
        PALETTEENTRY ended[256];
        std::memcpy(ended, workPalette, sizeof ended);
        pal.SetBrightness(1, 255, c.to);
        EXPECT_EQ(std::memcmp(ended, workPalette, sizeof ended), 0);
        EXPECT_EQ(std::memcmp(&workPalette[0], &before.work[0], sizeof workPalette[0]), 0);
        for (SurfaceId id = 0; id < kCount; ++id) EXPECT_EQ(Pixels(id), before.pixels[id]) << "surface " << id;
        pal.Reset();
    }
}

// ---- texts ----

TEST_F(BadInput, TextsOfEveryShapeDrawOnlyOnTheirSurface) {
    std::string lead100k;
    for (int i = 0; i < 50000; ++i) lead100k += "\x82\xa0";  // あ, 100 kB
    struct Text {
        const char* kind;
        std::string bytes;
    } texts[] = {
        {"0 bytes", ""},
        {"a lone lead byte", "\x82"},
        {"a lead byte at the end", "FPS 1\x82"},
        {"a lead byte before a byte no character has", "\x81\x20 \x82\x7f"},
        {"lead bytes only", std::string(64, '\x9f')},
        {"control bytes", "a\tb\nc\rd\x1b"},
        {"100 kB of ASCII", std::string(100000, 'W')},
        {"100 kB of double-byte characters", lead100k},
    };
    for (const Text& t : texts) {
        const char* text = t.bytes.c_str();
        Expect(
            std::string("PutText, ") + t.kind, [&] { screen.PutText(2, 5, 5, text); }, Whole(2));
        Expect(
            std::string("PutText at INT_MIN, ") + t.kind, [&] { screen.PutText(2, INT_MIN, INT_MIN, text); }, Whole(2));
        Expect(
            std::string("PutFontText, ") + t.kind,
            [&] {
                screen.PutFontText(-1, -1, 320, 240, text, -24, 0, 700, 2, RGB(255, 0, 0), 0, "", 128, 2, 0);
                EXPECT_GE(screen.textWidth, 0);
                EXPECT_GE(screen.textHeight, 0);
            },
            Whole(2));
        Expect(
            std::string("PutFontText turned, ") + t.kind,
            [&] { screen.PutFontText(5, 400, 0, 0, text, 20, 0, 400, 1, RGB(0, 255, 0), 1, "", 0, 2, 450); }, Whole(2));
        Expect(
            std::string("PutTileText, ") + t.kind, [&] { screen.PutTileText(2, -1, 100, text, 0x11); },
            Block(2, INT_MIN, 100, std::int64_t(1) << 33, 16));
    }
    // A message of bad bytes is still shown, its bad bytes as replacement
    // characters, and the program still ends with status 1.
    EXPECT_EXIT(ErrorExit(""), ::testing::ExitedWithCode(1), ": \n");
    EXPECT_EXIT(ErrorExit("\x82"), ::testing::ExitedWithCode(1), ": \xef\xbf\xbd\n");
    EXPECT_EXIT(ErrorExit("FPS\x81\x20"), ::testing::ExitedWithCode(1), ": FPS\xef\xbf\xbd \n");
}

}  // namespace
