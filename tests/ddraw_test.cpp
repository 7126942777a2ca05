// The stand-in's DirectDraw contracts: fills, copies, colour keys, flips,
// palettes and reference counts.
#include "platform/gdi/surface.h"
#include "support/fixture.h"

namespace {

// Each test starts with a DirectDraw object at the normal cooperative level and two 16 x 8
// offscreen surfaces, a and b. The refusal tests rely on both surfaces starting with every byte
// zero.
class DirectDraw : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        // ASSERT_EQ in SetUp stops the test before its body runs when creation fails.
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        a = Make(16, 8);
        b = Make(16, 8);
    }
    void TearDown() override {
        // The surfaces are released before dd, in the reverse order of creation.
        a->Release();
        b->Release();
        dd->Release();
        QzTest::TearDown();
    }
    // Returns nullptr when CreateSurface fails. It uses EXPECT_EQ because ASSERT_EQ can only be
    // used in functions that return void.
    IDirectDrawSurface* Make(int w, int h) {
        DDSURFACEDESC d{};
        d.dwSize = 108;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = DWORD(w);
        d.dwHeight = DWORD(h);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
    // Each pixel is one byte, and rows are pitch bytes apart. On a 16-wide surface, pixel (3, 2)
    // is byte 2 * 16 + 3 = 35.
    static BYTE At(IDirectDrawSurface* s, int x, int y) { return s->bits()[y * s->pitch() + x]; }
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* a = nullptr;
    IDirectDrawSurface* b = nullptr;
};

TEST_F(DirectDraw, PitchEqualsWidth) {
    DDSURFACEDESC d{};
    d.dwSize = 108;
    ASSERT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // A 16-pixel row has no padding. The pointer Lock hands out is the same memory as bits().
    EXPECT_EQ(d.lPitch, 16);
    EXPECT_EQ(d.lpSurface, a->bits());
    EXPECT_EQ(a->Unlock(d.lpSurface), DD_OK);
    // The first Unlock ended the lock, so a second Unlock is refused.
    EXPECT_EQ(a->Unlock(nullptr), DDERR_NOTLOCKED);
}

TEST_F(DirectDraw, ColourFillSetsEveryPixelOfItsRectangle) {
    DDBLTFX fx{};
    fx.dwSize = 100;
    fx.dwFillColor = 0x1FF;  // the low 8 bits are the pixel value
    // Right and bottom are exclusive. This rectangle covers x 2 to 4 and y 1 to 2, six pixels in
    // all, and each gets 0xFF.
    RECT r{2, 1, 5, 3};
    ASSERT_EQ(a->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(At(a, x, y), (x >= 2 && x < 5 && y >= 1 && y < 3) ? 0xFF : 0);
}

TEST_F(DirectDraw, ColourFillRefusesBadRectangles) {
    DDBLTFX fx{};
    fx.dwSize = 100;
    fx.dwFillColor = 9;
    // In order, these are: right edge 17 past width 16, negative left, zero height (top 3, bottom
    // 5, but left equals right), inverted width (right 4 below left 5), and bottom 9 past height
    // 8.
    const RECT bad[] = {{0, 0, 17, 1}, {-1, 0, 2, 2}, {3, 3, 3, 5}, {5, 5, 4, 6}, {0, 7, 1, 9}};
    for (RECT r : bad) EXPECT_EQ(a->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
    for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(a->bits()[i], 0);
    // A null destination rectangle means the whole surface, so only the wrong dwSize can cause
    // this refusal.
    fx.dwSize = 99;
    EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDraw, SourceColourKeyLeavesKeyPixelsOut) {
    for (int i = 0; i < 16 * 8; ++i) b->bits()[i] = BYTE(i % 3);  // 0, 1, 2, 0, ...
    for (int i = 0; i < 16 * 8; ++i) a->bits()[i] = 7;
    // The key's low and high values are both 0, so only pixel value 0 is left out.
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(b->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    RECT r{0, 0, 16, 8};
    ASSERT_EQ(a->BltFast(0, 0, b, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    // Where b holds 0 (every third byte), a keeps its 7.
    for (int i = 0; i < 16 * 8; ++i) EXPECT_EQ(a->bits()[i], i % 3 ? i % 3 : 7) << i;
    // Without the flag every pixel is copied.
    ASSERT_EQ(a->BltFast(0, 0, b, &r, DDBLTFAST_WAIT), DD_OK);
    for (int i = 0; i < 16 * 8; ++i) EXPECT_EQ(a->bits()[i], i % 3) << i;
}

TEST_F(DirectDraw, BltFastRefusalDrawsNothing) {
    for (int i = 0; i < 16 * 8; ++i) b->bits()[i] = 1;
    RECT r{0, 0, 4, 4};
    // 13 + 4 = 17 runs past width 16. On the next line, 5 + 4 = 9 runs past height 8. DWORD(-1)
    // wraps to the largest value.
    EXPECT_EQ(a->BltFast(13, 0, b, &r, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    EXPECT_EQ(a->BltFast(0, 5, b, &r, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    EXPECT_EQ(a->BltFast(DWORD(-1), 0, b, &r, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    RECT outside{14, 0, 18, 4};
    EXPECT_EQ(a->BltFast(0, 0, b, &outside, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(a->bits()[i], 0);
    // 12 + 4 = 16 and 4 + 4 = 8 end exactly on the far edges, which is still inside. So pixel (15,
    // 7) receives b's 1.
    EXPECT_EQ(a->BltFast(12, 4, b, &r, DDBLTFAST_WAIT), DD_OK);  // touching both far edges
    EXPECT_EQ(At(a, 15, 7), 1);
}

TEST_F(DirectDraw, OverlappingCopyOnOneSurface) {
    for (int x = 0; x < 16; ++x) a->bits()[x] = BYTE(x);
    RECT r{0, 0, 8, 1};
    // Source bytes 0 to 7 go to 4 to 11 in the same row. The expected row shows the source read as
    // it was before the copy. A byte-by-byte forward copy would repeat 0, 1, 2, 3 across bytes 4
    // to 11.
    ASSERT_EQ(a->BltFast(4, 0, a, &r, DDBLTFAST_WAIT), DD_OK);
    const BYTE expected[16] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15};
    for (int x = 0; x < 16; ++x) EXPECT_EQ(a->bits()[x], expected[x]) << x;
}

TEST_F(DirectDraw, LostSurfaceRefusesUntilRestored) {
    a->MarkLost();
    DDSURFACEDESC d{};
    d.dwSize = 108;
    EXPECT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    // A refused Lock leaves the descriptor's surface pointer null.
    EXPECT_EQ(d.lpSurface, nullptr);
    EXPECT_EQ(a->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(a->Restore(), DD_OK);
    EXPECT_EQ(a->IsLost(), DD_OK);
}

TEST_F(DirectDraw, RefusalSeamNamesTheCall) {
    // The refusal is limited to b and to a single call, so a's Lock still succeeds and b's second
    // Lock does too.
    seam::Refuse("IDirectDrawSurface::Lock", DDERR_SURFACEBUSY, 1, b);
    DDSURFACEDESC d{};
    d.dwSize = 108;
    EXPECT_EQ(a->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    a->Unlock(nullptr);
    EXPECT_EQ(b->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(b->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);  // only once
    b->Unlock(nullptr);
}

// This test does without the fixture, so it resets the seam and installs a NullHost itself.
TEST(DirectDrawChain, FlipExchangesMemoryAndReleaseFreesTheChain) {
    seam::Reset();
    host::Use(std::make_unique<host::NullHost>());
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(320, 240, 8), DD_OK);
    DDSURFACEDESC d{};
    d.dwSize = 108;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    IDirectDrawSurface* front = nullptr;
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &front, nullptr), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    // The primary takes its width from the 320 x 240 display mode.
    EXPECT_EQ(front->width(), 320);
    BYTE* frontBits = front->bits();
    BYTE* backBits = back->bits();
    back->bits()[0] = 99;
    // Flip exchanges the two buffers' memory instead of copying it. The 99 written to the back
    // buffer is now at the front.
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(front->bits(), backBits);
    EXPECT_EQ(back->bits(), frontBits);
    EXPECT_EQ(front->bits()[0], 99);
    // Only the front of the chain may flip.
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOFLIPHW);
    front->Release();  // the back buffer goes with its chain
    dd->Release();
    // Releasing the front surface and dd leaves no DirectDraw object alive.
    EXPECT_EQ(seam::LiveDdObjects(), 0);
}

TEST_F(DirectDraw, PaletteEntriesAndBounds) {
    PALETTEENTRY init[256] = {};
    IDirectDrawPalette* p = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, init, &p, nullptr), DD_OK);
    PALETTEENTRY e[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // This writes entries 254 and 255. Entry 255 gets e[1], whose blue is 7.
    EXPECT_EQ(p->SetEntries(0, 254, 2, e), DD_OK);
    EXPECT_EQ(p->Entries()[255].peBlue, 7);
    // 255 + 2 runs past entry 255. The next line is refused as well, even though 0xFFFFFFFF + 2
    // wraps to 1 in 32 bits.
    EXPECT_EQ(p->SetEntries(0, 255, 2, e), DDERR_INVALIDPARAMS);
    EXPECT_EQ(p->SetEntries(0, 0xFFFFFFFF, 2, e), DDERR_INVALIDPARAMS);
    p->Release();
}

TEST(NearestColour, SmallestDistanceTiesToLowestIndex) {
    PALETTEENTRY pal[256] = {};
    for (int i = 0; i < 256; ++i) pal[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    // On the grey ramp, each grey matches its own index exactly.
    EXPECT_EQ(gdi::NearestIndex(pal, RGB(0, 0, 0)), 0);
    EXPECT_EQ(gdi::NearestIndex(pal, RGB(255, 255, 255)), 255);
    EXPECT_EQ(gdi::NearestIndex(pal, RGB(100, 100, 100)), 100);
    EXPECT_EQ(gdi::NearestIndex(pal, RGB(1, 1, 1)), 1);
    PALETTEENTRY two[256] = {};
    for (auto& e : two) e = {0, 0, 0, 0};
    // Entries 5 and 9 both match RGB(10, 0, 0) exactly, while every other entry is farther away.
    // The lower index, 5, wins.
    two[5] = {10, 0, 0, 0};
    two[9] = {10, 0, 0, 0};
    two[0] = {200, 200, 200, 0};
    for (int i = 1; i < 256; ++i)
        if (i != 5 && i != 9) two[i] = {255, 255, 255, 0};
    EXPECT_EQ(gdi::NearestIndex(two, RGB(10, 0, 0)), 5);  // tie between 5 and 9
    // A null palette gives index 0.
    EXPECT_EQ(gdi::NearestIndex(nullptr, RGB(10, 0, 0)), 0);
}

}  // namespace

// Windowed, the desktop-sized primary is shown where the window lies: every
// host is given the window's part of it (and shows that part whole).
TEST(WindowPart, IsTheWindowsRectangleCutToTheDesktop) {
    constexpr int kW = 1024, kH = 768;
    std::vector<BYTE> desktop(size_t(kW) * kH);
    PALETTEENTRY palette[256] = {};
    // The whole desktop, with a row pitch of kW bytes.
    const host::Frame whole{desktop.data(), kW, kW, kH, palette};
    struct Case {
        const char* where;
        RECT window;
        int x, y, width, height;  // the part: its place on the desktop and its size
    } cases[] = {
        {"at the origin", {0, 0, 326, 264}, 0, 0, 326, 264},
        {"at (100, 50)", {100, 50, 426, 314}, 100, 50, 326, 264},
        {"over the right and bottom edges", {900, 600, 1226, 864}, 900, 600, 124, 168},
        {"over the left and top edges", {-20, -5, 306, 259}, 0, 0, 306, 259},
        {"wholly off the desktop", {1100, 0, 1426, 264}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const host::Frame part = host::WindowPart(whole, c.window);
        EXPECT_EQ(part.width, c.width);
        EXPECT_EQ(part.height, c.height);
        // The part keeps the desktop's pitch, so its rows stay 1024 bytes apart.
        EXPECT_EQ(part.pitch, kW);
        EXPECT_EQ(part.palette, palette);
        // An empty part's pixel pointer is not checked.
        if (c.width > 0) {
            // For the window at (100, 50), the part starts 50 * 1024 + 100 = 51300 bytes into the
            // desktop.
            EXPECT_EQ(part.pixels, desktop.data() + c.y * kW + c.x);
        }
    }
}
