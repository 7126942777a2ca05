// The palette stores: the display send in both modes, Reset and SetEntry.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "palette/palette.h"
#include "support/fixture.h"

namespace {

// memcmp compares all four bytes, flags included.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Arguments of every SetEntries call logged, in order.
std::vector<std::string> Sends() {
    std::vector<std::string> sends;
    for (const auto& call : seam::Log())
        if (call.name == "IDirectDrawPalette::SetEntries") sends.push_back(call.args);
    return sends;
}

// Fills a store with a pattern that differs per entry and per seed.
void Pattern(PALETTEENTRY* store, int seed, BYTE flags) {
    // Blue 255 - i differs per entry; the seed shifts red and green, with BYTE wrapping past 255.
    for (int i = 0; i < 256; ++i) store[i] = {BYTE(i + seed), BYTE(3 * i + seed), BYTE(255 - i), flags};
}

using PaletteStore = QzTest;

TEST_F(PaletteStore, ResetSendsTheWholeStoreFullScreenAndTheMiddleWindowed) {
    struct Case {
        int fullScreen, count;
        const char* send;
        int firstSent, lastSent;
    };
    // Full screen sends 256 entries from 0; windowed sends 236 from 10, so only entries 10 to 245
    // reach the display.
    for (const Case c : {Case{1, 6, "0, 0, 256", 0, 255}, Case{0, 4, "0, 10, 236", 10, 245}}) {
        SCOPED_TRACE(c.send);
        PALETTEENTRY atCreate[256], master[256];
        Pattern(atCreate, 1, 0x00);
        // Copied before Open so the display palette starts as atCreate; master then replaces the
        // store, and any entry Reset does not send still shows atCreate.
        std::memcpy(masterPalette, atCreate, sizeof masterPalette);
        Open(320, 240, c.fullScreen, c.count);
        Pattern(master, 77, 0x04);
        std::memcpy(masterPalette, master, sizeof masterPalette);
        seam::StartLog();
        pal.Reset();
        EXPECT_EQ(Sends(), std::vector<std::string>{c.send});
        for (int i = 0; i < 256; ++i) {
            SCOPED_TRACE(i);
            // The work store takes the whole master store in either mode; only the send is
            // narrowed.
            EXPECT_TRUE(Same(workPalette[i], master[i]));
            const bool sent = i >= c.firstSent && i <= c.lastSent;
            EXPECT_TRUE(Same(palette->Entries()[i], sent ? master[i] : atCreate[i]));
        }
        screen.Destroy();
        seam::StopLog();
        seam::ClearLog();
    }
}

TEST_F(PaletteStore, ApplySendsTheWorkStoreAsItIs) {
    Open(320, 240, 1, 6);
    Pattern(masterPalette, 5, 0x00);
    Pattern(workPalette, 9, 0x01);
    pal.Apply();
    // Apply sends the work store byte for byte, its flags 0x01 included, and ignores the master
    // store.
    EXPECT_EQ(std::memcmp(palette->Entries(), workPalette, sizeof workPalette), 0);
}

TEST_F(PaletteStore, ResetUndoesABrightnessChangeWithTheMasterFlags) {
    Open(320, 240, 1, 6);
    for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    pal.Reset();
    pal.SetBrightness(0, 255, -100);
    // SetBrightness at -100 lowers entry 200 to 100; Reset must then restore the master store
    // exactly, flags 0 rather than 0x01.
    ASSERT_EQ(workPalette[200].peRed, 100);
    pal.Reset();
    EXPECT_EQ(std::memcmp(workPalette, masterPalette, sizeof workPalette), 0);
    EXPECT_EQ(std::memcmp(palette->Entries(), masterPalette, sizeof masterPalette), 0);
}

TEST_F(PaletteStore, SetEntrySetsBothStoresAndSendsAll) {
    Open(320, 240, 1, 6);
    for (int i = 0; i < 256; ++i) masterPalette[i] = {200, 200, 200, 0};
    pal.Reset();
    pal.SetBrightness(1, 255, -50);  // other entries keep their adjustment
    seam::StartLog();
    pal.SetEntry(0, 10, 20, 30);  // entry 0 too, unlike brightness
    pal.SetEntry(255, 1, 2, 3);
    // SetEntry results and adjusted entries carry flags 0x01; the adjusted value is 200 - 50 =
    // 150.
    const PALETTEENTRY zero{10, 20, 30, 0x01}, last{1, 2, 3, 0x01}, adjusted{150, 150, 150, 0x01};
    EXPECT_TRUE(Same(masterPalette[0], zero));
    EXPECT_TRUE(Same(workPalette[0], zero));
    EXPECT_TRUE(Same(palette->Entries()[0], zero));
    EXPECT_TRUE(Same(masterPalette[255], last));
    EXPECT_TRUE(Same(palette->Entries()[255], last));
    EXPECT_TRUE(Same(workPalette[1], adjusted));
    EXPECT_TRUE(Same(palette->Entries()[254], adjusted));
    // Each SetEntry sends all 256 entries, not just the one it changed.
    EXPECT_EQ(Sends(), (std::vector<std::string>{"0, 0, 256", "0, 0, 256"}));
}

TEST_F(PaletteStore, SetEntryOutsideTheStoreChangesNothing) {
    Open(320, 240, 1, 6);
    Pattern(masterPalette, 3, 0x00);
    Pattern(workPalette, 4, 0x00);
    PALETTEENTRY master[256], work[256];
    std::memcpy(master, masterPalette, sizeof master);
    std::memcpy(work, workPalette, sizeof work);
    // Indexes one past each end and at the limits of int must all be ignored.
    for (int index : {-1, 256, INT_MIN, INT_MAX}) pal.SetEntry(index, 1, 2, 3);
    EXPECT_EQ(std::memcmp(masterPalette, master, sizeof master), 0);
    EXPECT_EQ(std::memcmp(workPalette, work, sizeof work), 0);
}

TEST_F(PaletteStore, ClosedDisplayChangesOnlyTheStores) {
    // No display is open, so every call below can only touch the two stores.
    ASSERT_EQ(palette, nullptr);
    pal.SetEntry(4, 1, 2, 3);
    pal.Apply();
    pal.Reset();
    pal.SetBrightness(0, 255, -10);
    pal.SetBrightnessSynced(5);
    EXPECT_TRUE(Same(masterPalette[4], {1, 2, 3, 0x01}));
    // Work entry 4 is master plus 5 in each channel (1 + 5 = 6), not the -10 result plus 5, so
    // SetBrightnessSynced works from the master store.
    EXPECT_TRUE(Same(workPalette[4], {6, 7, 8, 0x01}));
}

}  // namespace
