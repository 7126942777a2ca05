// The showcase's scenes in-process on the null host: every scene builds and
// animates on the 640 x 480 display with the shipped assets, and gives back
// what it borrows (the clip rectangle, the palette).
#include <cstring>

#include "examples/showcase/layout.h"
#include "examples/showcase/scenes.h"
#include "palette/palette.h"
#include "platform/sound/midi.h"
#include "support/fixture.h"
#include "support/sound.h"

namespace {

using namespace showcase;

class ShowcaseScenes : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        Open(kWidth, kHeight, 1, kSurfaceCount);
        SetAssetDirectory(QZ_SHOWCASE_ASSETS);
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

// ---- the sound scene ----------------------------------------------------------------
// On the null host with the clock faked: Sleep moves it on and the device
// renders what is due, kept in Host().audio.
class ShowcaseSound : public SoundTest {
protected:
    static constexpr int kSound = 11;
    void SetUp() override {
        SoundTest::SetUp();
        hwnd = window;  // the scene's callback window
        Open(kWidth, kHeight, 1, kSurfaceCount);
        SetAssetDirectory(QZ_SHOWCASE_ASSETS);
        screen.LoadPalette(palettePath);
        Host().keepAudio = true;
    }
    void TearDown() override {
        LeaveSoundScene();
        hwnd = nullptr;
        SoundTest::TearDown();
    }
    // What the window is sent, as the showcase's window procedure takes it:
    // MM_MCINOTIFY goes to the scene. The notifications seen, in order.
    std::vector<WPARAM> Pump() {
        std::vector<WPARAM> seen;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == MM_MCINOTIFY) seen.push_back(m.wParam), MusicNotified(m.wParam);
        return seen;
    }
    void Press(WPARAM key) {
        Host().Script(WM_KEYDOWN, key, 1);
        Host().Script(WM_KEYUP, key, LPARAM(0xC0000001));
        Pump();
    }
    // The loudest sample rendered since the last call.
    int Loudest() {
        Pump();  // the device renders what is due when the program looks at its queue
        int most = 0;
        for (std::int16_t v : Host().audio) most = std::max(most, std::abs(int(v)));
        Host().audio.clear();
        return most;
    }
    bool Lit(int effect, int voice) {
        // Its right end: the play cursor is at its left end as it starts.
        return Pixel(kBackBuffer, kLampX + voice * kLampStep + kLampW - 3, kEffectRowY + effect * kEffectRowStep + 2) ==
               Cube(0, 3, 1);
    }
};

TEST_F(ShowcaseSound, KeysPlayEffectsTheTuneLoopsOnItsNotificationAndFadeSilencesAll) {
    Press('Z');  // in another scene
    BuildBase(kSound);
    DrawFrame(kSound, 1);
    EXPECT_FALSE(Lit(0, 0)) << "a press from before the scene";
    Sleep(100);
    EXPECT_GT(Loudest(), 1000) << "the drone plays from the start";

    Press('Z');
    DrawFrame(kSound, 2);
    EXPECT_TRUE(Lit(0, 0)) << "Z plays the laser's first buffer";
    Press('Z');
    DrawFrame(kSound, 3);
    EXPECT_TRUE(Lit(0, 0) && Lit(0, 1)) << "a second Z plays a duplicate beside it";
    EXPECT_FALSE(Lit(1, 0)) << "the coin is silent";
    Sleep(1000);
    DrawFrame(kSound, 4);
    EXPECT_FALSE(Lit(0, 0) || Lit(0, 1)) << "played out";

    Press('D');  // the drone stops: what follows is the music alone
    DrawFrame(kSound, 5);
    Loudest();
    Sleep(100);
    EXPECT_EQ(Loudest(), 0);
    if (sound::SynthReady()) {  // a build with a synthesizer and its SoundFont
        Press('M');
        DrawFrame(kSound, 5);
        char mode[32] = "";
        ASSERT_EQ(mciSendStringA("status tune mode", mode, sizeof mode, nullptr), 0u);
        EXPECT_STREQ(mode, "playing");
        Sleep(8100);  // the tune lasts 8 s
        EXPECT_EQ(Pump(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
        char position[32] = "";
        ASSERT_EQ(mciSendStringA("status tune position", position, sizeof position, nullptr), 0u);
        ASSERT_EQ(mciSendStringA("status tune mode", mode, sizeof mode, nullptr), 0u);
        EXPECT_STREQ(mode, "playing") << "played again on the notification";
        EXPECT_LT(std::atoi(position), 1000);
        EXPECT_GT(Loudest(), 1000);
    }

    Press('D');  // the drone again, from where it stopped
    Press('F');
    for (int t = 6; t < 100; ++t) {  // a second and a half of frames
        DrawFrame(kSound, t);
        Sleep(16);
    }
    Loudest();
    Sleep(3000);  // the reverberation dies away
    Loudest();
    Sleep(500);
    EXPECT_LT(Loudest(), 8) << "the drone and the music faded out";
    Press('F');
    for (int t = 100; t < 200; ++t) {
        DrawFrame(kSound, t);
        Sleep(16);
    }
    EXPECT_GT(Loudest(), 1000) << "and back in";
}

TEST_F(ShowcaseSound, WithoutADeviceTheSceneIsSilentAndGoesOn) {
    LeaveSoundScene();
    sound::Reset();
    Host().hasAudio = Host().audioOpen = false;  // the device gone
    Host().audio.clear();
    BuildBase(kSound);
    for (WPARAM key :
         {WPARAM('Z'), WPARAM('X'), WPARAM('C'), WPARAM('P'), WPARAM('D'), WPARAM('M'), WPARAM('F'), VK_UP})
        Press(key);
    for (int t = 1; t < 20; ++t) DrawFrame(kSound, t);
    EXPECT_FALSE(Host().audioOpen);
    EXPECT_TRUE(Host().audio.empty());
    // It says so where the drone's waveform would be.
    int text = 0;
    for (int x = kSoundPanelX; x < kSoundPanelX + kSoundPanelW; ++x)
        text += Pixel(kBase, x, kDroneY + kDroneH / 2) != kBandIndex;
    EXPECT_GT(text, 20);
}

}  // namespace
