// Brightness by palette arithmetic, and the timed fades.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "palette/palette.h"
#include "support/fixture.h"

namespace {

bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int Count(const char* call) {
    int n = 0;
    for (const auto& c : seam::Log()) n += c.name == call;
    return n;
}
int Sends() { return Count("IDirectDrawPalette::SetEntries"); }

const PALETTEENTRY kEntryZero{1, 2, 3, 0x80};

class Brightness : public QzTest {
protected:
    // A full-screen display; master entry i = {i, 255 - i, 100, 0x44}, work
    // entry 0 a colour no brightness gives.
    void SetUp() override {
        QzTest::SetUp();
        Open(320, 240, 1, 6);
        for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(255 - i), 100, 0x44};
        pal.Reset();
        workPalette[0] = kEntryZero;
        seam::StartLog();
    }
};

TEST_F(Brightness, OffsetsAreClampedPerComponent) {
    struct Case {
        PALETTEENTRY master;
        int delta;
        PALETTEENTRY work;
    };
    const Case cases[] = {
        {{200, 30, 0, 0x44}, 100, {255, 130, 100, 0x01}},
        {{200, 30, 0, 0x44}, -50, {150, 0, 0, 0x01}},
        {{200, 30, 255, 0x44}, 1, {201, 31, 255, 0x01}},
        {{200, 30, 0, 0x44}, -1, {199, 29, 0, 0x01}},
        {{200, 30, 9, 0x44}, 255, {255, 255, 255, 0x01}},
        {{200, 30, 9, 0x44}, 300, {255, 255, 255, 0x01}},
        {{200, 30, 9, 0x44}, INT_MAX, {255, 255, 255, 0x01}},
        {{200, 30, 255, 0x44}, -255, {0, 0, 0, 0x01}},
        {{200, 30, 255, 0x44}, -300, {0, 0, 0, 0x01}},
        {{200, 30, 255, 0x44}, INT_MIN, {0, 0, 0, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        masterPalette[7] = c.master;
        pal.SetBrightness(7, 7, c.delta);
        EXPECT_TRUE(Same(workPalette[7], c.work))
            << int(workPalette[7].peRed) << ", " << int(workPalette[7].peGreen) << ", " << int(workPalette[7].peBlue)
            << ", " << int(workPalette[7].peFlags);
        EXPECT_TRUE(Same(palette->Entries()[7], c.work));
        EXPECT_TRUE(Same(masterPalette[7], c.master));
    }
}

TEST_F(Brightness, OnlyTheRangeChangesAndTheWholeStoreIsSent) {
    pal.SetBrightness(16, 31, -255);
    for (int i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(workPalette[i], (i >= 16 && i <= 31) ? PALETTEENTRY{0, 0, 0, 0x01} : masterPalette[i]));
    }
    EXPECT_EQ(std::memcmp(palette->Entries(), workPalette, sizeof workPalette), 0);
    pal.SetEntryBrightness(40, 300);
    EXPECT_TRUE(Same(workPalette[40], {255, 255, 255, 0x01}));
    EXPECT_TRUE(Same(workPalette[41], masterPalette[41]));
    EXPECT_EQ(Sends(), 2);
}

TEST_F(Brightness, DeltaZeroRestoresTheMasterEntriesExactly) {
    pal.SetBrightness(1, 255, -80);
    pal.SetBrightness(1, 255, 0);
    EXPECT_EQ(std::memcmp(workPalette + 1, masterPalette + 1, 255 * sizeof(PALETTEENTRY)), 0);
    EXPECT_EQ(workPalette[9].peFlags, 0x44);
}

TEST_F(Brightness, EntryZeroIsNeverTouchedButEveryCallSends) {
    PALETTEENTRY before[256];
    std::memcpy(before, workPalette, sizeof before);
    pal.SetBrightness(0, 0, -100);
    pal.SetEntryBrightness(0, 50);
    pal.SetBrightness(5, 4, 50);  // first past last: no entry
    EXPECT_EQ(std::memcmp(workPalette, before, sizeof before), 0);
    EXPECT_EQ(Sends(), 3);
    pal.SetBrightness(0, 255, 100);
    pal.SetBrightnessSynced(-100);
    EXPECT_TRUE(Same(workPalette[0], kEntryZero));
    EXPECT_TRUE(Same(palette->Entries()[0], kEntryZero));
}

TEST_F(Brightness, IndexesOutsideTheStoreAreSkipped) {
    // Under AddressSanitizer a write outside the stores ends the run.
    pal.SetBrightness(-5, 300, -255);
    for (int i = 1; i < 256; ++i) ASSERT_TRUE(Same(workPalette[i], {0, 0, 0, 0x01})) << i;
    pal.SetBrightness(INT_MIN, INT_MAX, 0);
    EXPECT_EQ(std::memcmp(workPalette + 1, masterPalette + 1, 255 * sizeof(PALETTEENTRY)), 0);
    pal.SetEntryBrightness(-1, 10);
    pal.SetEntryBrightness(256, 10);
    pal.SetBrightness(256, INT_MAX, 10);
    pal.SetBrightness(INT_MIN, -1, 10);
    EXPECT_EQ(std::memcmp(workPalette + 1, masterPalette + 1, 255 * sizeof(PALETTEENTRY)), 0);
    EXPECT_TRUE(Same(workPalette[0], kEntryZero));
}

TEST_F(Brightness, SyncedWaitsForTheVerticalBlankFirst) {
    pal.SetBrightnessSynced(-10);
    ASSERT_EQ(seam::LogNames(),
              (std::vector<std::string>{"IDirectDraw::WaitForVerticalBlank", "IDirectDrawPalette::SetEntries"}));
    EXPECT_EQ(seam::Log()[0].args, "0x1");
    EXPECT_TRUE(Same(workPalette[255], {245, 0, 90, 0x01}));
}

}  // namespace
