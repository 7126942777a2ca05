// The showcase's scenes in-process on the null host: every scene builds and
// animates on the 640 x 480 display with the shipped assets, and gives back
// what it borrows (the clip rectangle, the palette).
#include <cstring>

#include "examples/showcase/layout.h"
#include "examples/showcase/scenes.h"
#include "palette/palette.h"
#include "support/fixture.h"

namespace {

using namespace showcase;

class ShowcaseScenes : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Open(kWidth, kHeight, 1, kSurfaceCount);
        std::snprintf(palettePath, sizeof palettePath, "%s/palette.bmp", QZ_SHOWCASE_ASSETS);
        std::snprintf(picturePath, sizeof picturePath, "%s/picture.bmp", QZ_SHOWCASE_ASSETS);
        std::snprintf(tilesPath, sizeof tilesPath, "%s/tiles.bmp", QZ_SHOWCASE_ASSETS);
        screen.LoadPalette(palettePath);
        screen.LoadBitmapFile(tilesPath, 592, 16, 0, 464, 0, 0, kTileSurface);
        DrawArt();
        std::memcpy(filePalette, masterPalette, sizeof filePalette);
    }
    PALETTEENTRY filePalette[256];
};

TEST_F(ShowcaseScenes, EachBuildsAnimatesAndGivesBackWhatItBorrows) {
    for (int scene = 0; scene < kSceneCount; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene + 1));
        BuildBase(scene);
        for (int k = 0; k < kSceneCount; ++k) {
            const int centre = Pixel(kBase, kIndicatorX + k * kIndicatorStep + 8, kIndicatorY + 8);
            EXPECT_EQ(centre, k == scene ? kGold : kBandIndex) << "indicator box " << k + 1;
        }
        DrawFrame(scene, 1);
        const std::vector<BYTE> early = Pixels(kBackBuffer);
        for (int t = 2; t < 200; t += 3) {
            DrawFrame(scene, t);
            ASSERT_EQ(screen.clipLeft, 0);
            ASSERT_EQ(screen.clipTop, 0);
            ASSERT_EQ(screen.clipRight, kWidth);
            ASSERT_EQ(screen.clipBottom, kHeight);
        }
        EXPECT_NE(Pixels(kBackBuffer), early) << "nothing moved";
        if (kScenes[scene].leave) kScenes[scene].leave();
        EXPECT_EQ(std::memcmp(masterPalette, filePalette, sizeof filePalette), 0) << "master palette changed";
        EXPECT_EQ(std::memcmp(workPalette, filePalette, sizeof filePalette), 0) << "work palette not reset";
    }
}

// Windowed, the display keeps entries 0..9 and 246..255 as Create made them:
// the palette keeps them out of every colour GDI draws, so both modes look alike.
TEST_F(ShowcaseScenes, ReservedEntriesAreNeverTheNearestColour) {
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = filePalette[i];
        const int index = screen.ColorToIndex(RGB(e.peRed, e.peGreen, e.peBlue));
        EXPECT_TRUE(index == 0 || (index >= 10 && index <= 245)) << "entry " << i << " maps to " << index;
    }
}

// The input scene shows what the controller calls read: a held button lit,
// a stick's dot where the stick is, a slot without a pad empty.
TEST_F(ShowcaseScenes, TheInputSceneShowsThePads) {
    constexpr int kInput = 10;
    pads::Device d;
    std::snprintf(d.name, sizeof d.name, "Pad");
    d.standard = d.triggers = d.rightStick = true;
    d.buttons = 0xF3FF;
    const int id = Host().PlugPad(d);
    pads::State s;
    s.pad.wButtons = XINPUT_GAMEPAD_B;
    s.pad.sThumbLX = 32767;  // the left stick right, at rest vertically
    Host().SetPad(id, s);
    BuildBase(kInput);
    DrawFrame(kInput, 1);
    const int x = kPadX, y = kPadY;
    const int lit = Cube(0, 5, 1);
    auto button = [&](int i, int slotX) {
        return Pixel(kBackBuffer, slotX + kButtonX + (i % 5) * kButtonStep + kButtonBox - 3,
                     y + kButtonY + (i / 5) * kButtonStep + kButtonBox - 3);
    };
    EXPECT_EQ(button(1, x), lit) << "B held";
    EXPECT_NE(button(0, x), lit) << "A not held";
    EXPECT_NE(button(1, x + kPadStep), lit) << "slot 1 is empty";
    // The dot of the left stick: at the right edge of its box, halfway down.
    EXPECT_EQ(Pixel(kBackBuffer, x + kStickX + kStickBox - 5, y + kStickY + kStickBox / 2), kGold);
    EXPECT_NE(Pixel(kBackBuffer, x + kStickX + kStickBox / 2, y + kStickY + kStickBox / 2), kGold);
}

}  // namespace
