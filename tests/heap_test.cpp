// The framework's own code takes no heap memory at run time: once warm (fonts
// realized, scratch buffers grown), drawing calls allocate nothing. C++
// allocations of the whole process are counted here; the sanitizer build keeps
// its own allocator and skips these checks.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "palette/palette.h"
#include "support/fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// Counting is switched off when either sanitizer detection macro reports AddressSanitizer; the
// replacement operators below are then not compiled and the test skips itself.
#define QZ_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QZ_COUNT_ALLOCATIONS
#define QZ_COUNT_ALLOCATIONS 1
#endif

namespace {
// Counts every call to the replaced operator new in the whole process, from any thread; relaxed
// ordering is enough because only the running total is compared.
std::atomic<long> allocations{0};
}  // namespace

#if QZ_COUNT_ALLOCATIONS
// A zero-byte request asks malloc for one byte so a non-null pointer still comes back, and a
// failed malloc throws std::bad_alloc as a replaced operator new must.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Array new goes through scalar new, so each array allocation is counted exactly once too.
void* operator new[](std::size_t size) { return operator new(size); }
// Every block came from malloc, so all four delete forms hand it straight to free; frees are not
// counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

class Heap : public QzTest {};

TEST_F(Heap, DrawingCallsAllocateNothingOnceWarm) {
    if (!QZ_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    Open(320, 240, 1, 4);
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    pal.Reset();
    // Surfaces 2 and 3 are filled with index 7 before any case runs, so the copy cases read set
    // pixels.
    for (SurfaceId id = 2; id < 4; ++id) FillSurface(id, 7);
    // "ＭＳ ゴシック" and "もけぴよ" in code page 932.
    static const char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
    static const char kMokepiyo[] = "\x82\xe0\x82\xaf\x82\xd2\x82\xe6";
    struct Case {
        const char* name;
        // Building these std::function objects may allocate, but that happens before any count is
        // read, so only the calls themselves are measured.
        std::function<void()> call;
    };
    const Case cases[] = {
        {"PutFontText Latin, centred, with shadow",
         [] {
             screen.PutFontText(-1, -1, 160, 120, "Hello, qz", 16, 0, 400, 2, RGB(200, 200, 200), 0, "Arial", 0, 2, 0);
         }},
        {"PutFontText Japanese",
         [] {
             screen.PutFontText(10, 10, 0, 0, kMokepiyo, -24, 0, 700, 0, RGB(255, 255, 255), 1, kGothic, 128, 2, 0);
         }},
        {"PutFontText long face name",
         [] {
             screen.PutFontText(10, 40, 0, 0, "x", 12, 0, 400, 0, RGB(255, 255, 255), 0,
                                "A face name of thirty bytes!!", 0, 2, 450);
         }},
        {"PutText", [] { screen.PutText(2, 4, 4, "FPS 60"); }},
        {"DrawCircle", [] { screen.DrawCircle(2, 100, 100, 30, 200); }},
        {"RotateCopy", [] { screen.RotateCopy(50, 50, 40, 40, 64, 64, 33, 3, 2); }},
        {"RotateCopy onto itself", [] { screen.RotateCopy(50, 50, 40, 40, 64, 64, 33, 2, 2); }},
        {"DitherCopy onto itself", [] { screen.DitherCopy(0, 0, 8, 8, 100, 100, 2, 2, 5, 0x11); }},
        {"MosaicCopy onto itself", [] { screen.MosaicCopy(0, 0, 8, 8, 100, 100, 2, 2, 4); }},
        {"WaveBlt", [] { screen.WaveBlt(0, 0, 0, 0, 200, 100, 3, 2, 0x10, 10.0f, 7.0f, 4.0f); }},
        {"FillRect, FrameRect, Clear",
         [] {
             screen.FillRect(2, 1, 1, 50, 50, 9);
             screen.FrameRect(2, 1, 1, 50, 50, 9);
             screen.Clear(3);
         }},
    };
    for (const Case& c : cases) {
        c.call();  // warm: fonts realized, glyphs rendered, scratch grown
        // Only the difference across the three repeat calls is checked, so the warm-up call and
        // earlier set-up may allocate freely; three repeats also catch an allocation that appears
        // only on a later call.
        const long before = allocations.load();
        for (int i = 0; i < 3; ++i) c.call();
        EXPECT_EQ(allocations.load() - before, 0) << c.name;
    }
}

}  // namespace
