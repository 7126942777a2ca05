// The display object: static state, surface access, copies and presentation.
#include <cstring>

#include "support/fixture.h"

using Display = QzTest;

TEST_F(Display, StaticConstructionState) {
    // The fixture destroyed the display and reset the clip rectangle; the rest is
    // as static construction left it.
    EXPECT_EQ(screen.bounds.left, 0);
    EXPECT_EQ(screen.bounds.top, 0);
    EXPECT_EQ(screen.bounds.right, 640);
    EXPECT_EQ(screen.bounds.bottom, 480);
    // Both effect structures arrive with dwSize 100 already set. The clear colour is 0.
    EXPECT_EQ(screen.clearFx.dwSize, 100u);
    EXPECT_EQ(screen.clearFx.dwFillColor, 0u);
    EXPECT_EQ(screen.fillFx.dwSize, 100u);
    EXPECT_EQ(ddraw, nullptr);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(clipper, nullptr);
    for (auto* s : surfaces) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(screen.surfaceCount, 0);
    EXPECT_EQ(windowOffsetX, 0);
    EXPECT_EQ(windowOffsetY, 0);
}

TEST_F(Display, SetClipRectStoresAnything) {
    // The arguments are stored unchecked, so a right edge (5) left of the left edge (10) is kept
    // as given.
    screen.SetClipRect(10, 20, 5, 5);
    EXPECT_EQ(screen.clipLeft, 10);
    EXPECT_EQ(screen.clipTop, 20);
    EXPECT_EQ(screen.clipRight, 5);
    EXPECT_EQ(screen.clipBottom, 5);
}

TEST_F(Display, DestroyKeepsMembers) {
    // Open takes width, height, a full-screen flag and a surface count. Destroy releases every
    // surface, which brings the count to 0, but keeps the size, the mode and both fill colours.
    Open(320, 240, 1, 6);
    screen.fillFx.dwFillColor = 7;
    screen.Destroy();
    EXPECT_EQ(screen.fillFx.dwFillColor, 7u);
    EXPECT_EQ(screen.clearFx.dwFillColor, 0u);
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    EXPECT_EQ(screen.fullScreen, 1);
    EXPECT_EQ(screen.surfaceCount, 0);
}

TEST_F(Display, LockRecordsAddressAndPitch) {
    Open(320, 240, 1, 6);
    // Lock records surface 2's address and its 320-byte pitch. The byte written at 5 * 320 + 7 =
    // 1607 reads back as pixel (7, 5) after Unlock.
    screen.Lock(2);
    EXPECT_EQ(lockedBits[2], surfaces[2]->bits());
    EXPECT_EQ(lockedPitch[2], 320);
    EXPECT_EQ(screen.lockDesc[2].dwSize, 108u);
    lockedBits[2][5 * 320 + 7] = 42;
    screen.Unlock(2);
    EXPECT_EQ(Pixel(2, 7, 5), 42);
}

TEST_F(Display, RefusedLockGivesNullAndZero) {
    Open(320, 240, 1, 6);
    screen.Lock(3);
    seam::Refuse("IDirectDrawSurface::Lock", DDERR_SURFACELOST, 1);
    // Surface 3 is still locked from the first call, and the refused second Lock overwrites the
    // records with null and 0. The descriptor keeps its dwSize.
    screen.Lock(3);
    EXPECT_EQ(lockedBits[3], nullptr);
    EXPECT_EQ(lockedPitch[3], 0);
    EXPECT_EQ(screen.lockDesc[3].dwSize, 108u);
}

TEST_F(Display, TwoFullScreenPresentsRestoreLockedBits) {
    Open(320, 240, 1, 6);
    screen.Lock(0);
    screen.Unlock(0);
    screen.Lock(1);
    screen.Unlock(1);
    BYTE* front = lockedBits[0];
    BYTE* back = lockedBits[1];
    // The flip swaps the memory behind ids 0 and 1, and Present swaps the recorded addresses to
    // match. A second Present restores both.
    screen.Present();
    EXPECT_EQ(lockedBits[0], back);
    EXPECT_EQ(lockedBits[1], front);
    // The exchanged addresses describe what is behind each id now.
    EXPECT_EQ(lockedBits[0], surfaces[0]->bits());
    EXPECT_EQ(lockedBits[1], surfaces[1]->bits());
    screen.Present();
    EXPECT_EQ(lockedBits[0], front);
    EXPECT_EQ(lockedBits[1], back);
}

TEST_F(Display, RefusedFlipExchangesNothing) {
    Open(320, 240, 1, 6);
    screen.Lock(0);
    screen.Lock(1);
    BYTE* front = lockedBits[0];
    seam::Refuse("IDirectDrawSurface::Flip", DDERR_SURFACELOST, 1);
    // When the flip is refused, the recorded addresses still describe the unchanged surfaces.
    screen.Present();
    EXPECT_EQ(lockedBits[0], front);
    EXPECT_EQ(lockedBits[0], surfaces[0]->bits());
}

TEST_F(Display, UnlockHandsBackTheDescriptorPointerAfterPresent) {
    Open(320, 240, 1, 6);
    screen.Lock(0);
    screen.Lock(1);
    void* recorded = screen.lockDesc[0].lpSurface;
    screen.Present();
    // After Present, lockedBits[0] holds the exchanged address. The descriptor still holds the
    // pointer recorded at Lock time.
    ASSERT_NE(static_cast<void*>(lockedBits[0]), recorded);
    seam::StartLog();
    // Unlock passes the descriptor's recorded pointer, not lockedBits[0]. The log's args are that
    // pointer formatted with "%p".
    screen.Unlock(0);
    ASSERT_EQ(seam::Log().size(), 1u);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%p", recorded);
    EXPECT_EQ(seam::Log()[0].name, "IDirectDrawSurface::Unlock");
    EXPECT_EQ(seam::Log()[0].args, expected);
    EXPECT_EQ(seam::Log()[0].object, surfaces[0]);
}

TEST_F(Display, ClearWritesZeroWhateverFillFxHolds) {
    Open(320, 240, 1, 6);
    FillSurface(2, 9);
    screen.fillFx.dwFillColor = 77;
    // Clear fills with clearFx's colour 0. The 77 in fillFx is ignored.
    screen.Clear(2);
    EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0), Pixels(2), 320));
}

TEST_F(Display, BltFastCopiesWholeSurface) {
    Open(320, 240, 1, 6);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) SetPixel(2, x, y, BYTE(x * 7 + y * 3));
    // The arguments are destination x, y, source x, y, width, height, destination id, source id
    // and flags. This copies all of surface 2 onto surface 1. The pattern x * 7 + y * 3 wraps
    // within a byte.
    screen.BltFast(0, 0, 0, 0, 320, 240, 1, 2, 0x10);
    EXPECT_TRUE(SamePixels(Pixels(2), Pixels(1), 320));
}

TEST_F(Display, BltFastRefusesRectanglesNotWhollyInside) {
    Open(320, 240, 1, 6);
    FillSurface(2, 5);
    struct Case {
        int dstX, dstY, srcX, srcY, w, h;
    } cases[] = {
        {-1, 0, 0, 0, 10, 10},                 // destination left of the surface
        {311, 0, 0, 0, 10, 10},                // destination past the right edge
        {0, 231, 0, 0, 10, 10},                // destination past the bottom
        {0, 0, -1, 0, 10, 10},                 // source left of its surface
        {0, 0, 0, 235, 10, 10},                // source past its bottom
        {0, 0, 0, 0, 0, 10},                   // empty
        {0, 0, 10, 10, -5, 5},                 // inverted
        {0, 0, 0x7FFFFFF0, 0, 0x7FFFFFF0, 1},  // sum beyond 32 bits
    };
    // Every case must leave surface 1 all zero. For example, 311 + 10 = 321 exceeds width 320, and
    // 235 + 10 = 245 exceeds height 240.
    for (const Case& c : cases) {
        screen.BltFast(c.dstX, c.dstY, c.srcX, c.srcY, c.w, c.h, 1, 2, 0x10);
        EXPECT_TRUE(SamePixels(std::vector<BYTE>(320 * 240, 0), Pixels(1), 320))
            << c.dstX << "," << c.dstY << " " << c.srcX << "," << c.srcY << " " << c.w << "x" << c.h;
    }
}

TEST_F(Display, BltUsesTheCallersRectangle) {
    Open(320, 240, 1, 6);
    SetPixel(2, 10, 20, 3);
    // This rectangle is the single pixel (10, 20), which lands at (100, 50).
    RECT r{10, 20, 11, 21};
    screen.Blt(100, 50, &r, 1, 2, 0x10);
    EXPECT_EQ(Pixel(1, 100, 50), 3);
}

TEST_F(Display, WindowedPresentRectangle) {
    Host().windowRect = {100, 50, 100 + 326, 50 + 264};
    // With the full-screen flag 0, the 320 x 240 picture is placed 3 pixels right of and 21 pixels
    // below the window rectangle's top-left corner: 100 + 3 = 103 and 50 + 21 = 71.
    Open(320, 240, 0, 6);
    EXPECT_EQ(windowOffsetX, 103);
    EXPECT_EQ(windowOffsetY, 71);
    seam::StartLog();
    screen.Present();
    ASSERT_EQ(seam::Log().size(), 1u);
    // Windowed Present makes a single Blt of surface 1's whole 320 x 240 rectangle onto {103, 71,
    // 423, 311}, which is 320 x 240 at the window offset. The lambda formats surfaces[1] with
    // "%p", as the log does.
    EXPECT_EQ(seam::Log()[0].ToString(), "IDirectDrawSurface::Blt({103,71,423,311}, " + std::string([] {
                                             char b[32];
                                             std::snprintf(b, sizeof b, "%p", static_cast<void*>(surfaces[1]));
                                             return std::string(b);
                                         }()) +
                                             ", {0,0,320,240}, 0x1000000, fill=0)");
}

TEST_F(Display, WindowedPresentCopiesIntoTheDesktop) {
    Host().windowRect = {100, 50, 100 + 326, 50 + 264};
    Open(320, 240, 0, 3);
    SetPixel(1, 0, 0, 11);
    SetPixel(1, 319, 239, 12);
    screen.Present();
    // Surface 0 is the desktop-sized primary. Surface 1's corners (0, 0) and (319, 239) land at
    // (103, 71) and (422, 310).
    EXPECT_EQ(Pixel(0, 103, 71), 11);
    EXPECT_EQ(Pixel(0, 422, 310), 12);
}

TEST_F(Display, RestoreLostOrder) {
    // With 6 surfaces, IsLost is tested on ids 2 to 5 and then 0. With 2 surfaces, only id 0 is
    // tested. Surface 1 is never tested either way. The calls end with Clear(0)'s Blt and then
    // Present's Flip.
    for (int count : {6, 2}) {
        Open(320, 240, 1, count);
        seam::StartLog();
        screen.RestoreLost();
        std::vector<const void*> tested;
        for (const auto& c : seam::Log())
            if (c.name == "IDirectDrawSurface::IsLost") tested.push_back(c.object);
        std::vector<const void*> expected;
        for (int id = 2; id < count; ++id) expected.push_back(surfaces[id]);
        expected.push_back(surfaces[0]);
        EXPECT_EQ(tested, expected) << count;
        auto names = seam::LogNames();
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[names.size() - 2], "IDirectDrawSurface::Blt");  // Clear(0)
        EXPECT_EQ(names.back(), "IDirectDrawSurface::Flip");            // Present
        // The seam and the display are reset so the next count starts from nothing.
        seam::Reset();
        screen.Destroy();
    }
}

TEST_F(Display, RestoreLostRestoresLostSurfaces) {
    Open(320, 240, 1, 4);
    surfaces[3]->MarkLost();
    surfaces[0]->MarkLost();
    EXPECT_EQ(surfaces[3]->IsLost(), DDERR_SURFACELOST);
    // Lost surfaces in both groups, id 3 and the primary id 0, are restored.
    screen.RestoreLost();
    EXPECT_EQ(surfaces[3]->IsLost(), DD_OK);
    EXPECT_EQ(surfaces[0]->IsLost(), DD_OK);
}

TEST_F(Display, BadIdsDoNothing) {
    Open(320, 240, 1, 3);
    for (SurfaceId id = 0; id < 3; ++id) FillSurface(id, BYTE(0x40 + id));
    SetPixel(2, 5, 5, 0x77);
    std::vector<BYTE> before[3];
    for (SurfaceId id = 0; id < 3; ++id) before[id] = Pixels(id);
    // With 3 surfaces, ids 3, 14, 15 and 1000 are out of range, and so is -1. Each call is
    // ignored, even when the other side of a BltFast is the valid id 2.
    for (SurfaceId id : {-1, 3, 14, 15, 1000}) {
        screen.Lock(id);
        screen.Unlock(id);
        screen.Clear(id);
        screen.BltFast(0, 0, 0, 0, 10, 10, id, 2, 0x10);
        screen.BltFast(0, 0, 0, 0, 10, 10, 2, id, 0x10);
        screen.PutText(id, 0, 0, "x");
    }
    for (SurfaceId id = 0; id < 3; ++id) EXPECT_TRUE(SamePixels(before[id], Pixels(id), 320)) << "surface " << id;
}

TEST_F(Display, WaitVerticalBlankAsksTheHost) {
    Open(320, 240, 1, 2);
    screen.WaitVerticalBlank();
    // Each wait is passed to the host once.
    EXPECT_EQ(Host().vblankWaits, 1);
}

TEST_F(Display, FlipShowsTheNewFrontBuffer) {
    Open(320, 240, 1, 3);
    FillSurface(1, 200);
    // After the flip, surface 1's 200s are at the front, and the host is shown that 320-wide
    // frame.
    screen.Present();
    EXPECT_EQ(Host().flips, 1);
    EXPECT_EQ(Host().lastWidth, 320);
    EXPECT_EQ(Host().lastPixels[0], 200);
}
