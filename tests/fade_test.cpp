// Brightness by palette arithmetic, and the timed fades.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/waits.h"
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
        {{200, 30, 0, 0x44}, 100, {255, 130, 100, 0x01}},     {{200, 30, 0, 0x44}, -50, {150, 0, 0, 0x01}},
        {{200, 30, 255, 0x44}, 1, {201, 31, 255, 0x01}},      {{200, 30, 0, 0x44}, -1, {199, 29, 0, 0x01}},
        {{200, 30, 9, 0x44}, 255, {255, 255, 255, 0x01}},     {{200, 30, 9, 0x44}, 300, {255, 255, 255, 0x01}},
        {{200, 30, 9, 0x44}, INT_MAX, {255, 255, 255, 0x01}}, {{200, 30, 255, 0x44}, -255, {0, 0, 0, 0x01}},
        {{200, 30, 255, 0x44}, -300, {0, 0, 0, 0x01}},        {{200, 30, 255, 0x44}, INT_MIN, {0, 0, 0, 0x01}},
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

// The fades, with the applied brightness read back after every send: master
// entries alternate black (even) and white (odd), so a black entry shows
// max(v, 0) and the white one after it min(255 + v, 255).
class Fades : public QzTest {
protected:
    void OpenDisplay(int fullScreen) {
        for (int i = 0; i < 256; ++i) masterPalette[i] = (i & 1) ? PALETTEENTRY{255, 255, 255, 0} : PALETTEENTRY{};
        Open(320, 240, fullScreen, fullScreen ? 6 : 4);
        pal.Reset();
        workPalette[0] = kEntryZero;
    }
    // The brightness in the work palette at entries pair, pair + 1 (pair even).
    static int Applied(int pair) {
        const int up = workPalette[pair].peRed, down = workPalette[pair + 1].peRed;
        return up > 0 ? up : down - 255;
    }
    // Runs fade on a fake clock that moves on 1000 ms at every read (so each
    // wait ends at its first pass) and returns every brightness it sent, in
    // order, read at entries pair, pair + 1. Every send is followed by a wait
    // (which reads the clock) except the last.
    std::vector<int> Run(const std::function<void()>& fade, int pair = 2) {
        std::vector<int> seen;
        int sends = 0;
        auto look = [&] {
            const int now = Sends();
            if (now > sends + 1) seen.push_back(INT_MIN);  // a send that was never read
            if (now > sends) seen.push_back(Applied(pair));
            sends = now;
        };
        seam::UseFakeClock(5000);
        seam::OnClockRead([&](DWORD now) {
            look();
            seam::SetClock(now + 1000);
        });
        seam::ClearLog();
        seam::StartLog();
        fade();
        look();
        seam::OnClockRead(nullptr);
        EXPECT_TRUE(Same(workPalette[0], kEntryZero));
        return seen;
    }
    static std::vector<int> Range(int from, int by, int count) {
        std::vector<int> values;
        for (int k = 0; k < count; ++k) values.push_back(from + by * k);
        return values;
    }
    static std::vector<int> Then(std::vector<int> values, std::vector<int> more) {
        values.insert(values.end(), more.begin(), more.end());
        return values;
    }
};

TEST_F(Fades, AppliedBrightnessSequences) {
    struct Case {
        const char* name;
        int fullScreen;
        std::function<void()> fade;
        std::vector<int> applied;
        int verticalBlanks;
    };
    const Case cases[] = {
        {"up, full screen", 1, [] { pal.FadeUp(-255, 0, 16, 5); }, Then(Range(-255, 16, 16), {0}), 17},
        {"up, windowed", 0, [] { pal.FadeUp(-255, 0, 16, 5); }, {-255, -191, -127, -63, 0}, 5},
        {"down, full screen", 1, [] { pal.FadeDown(0, -255, 16, 5); }, Then(Range(0, -16, 16), {-255}), 17},
        {"down, windowed", 0, [] { pal.FadeDown(255, 0, 20, 5); }, {255, 175, 95, 15, 0}, 5},
        {"to reached by a step", 1, [] { pal.FadeUp(-64, 0, 16, 5); }, {-64, -48, -32, -16, 0, 0}, 6},
        {"up from past to", 1, [] { pal.FadeUp(10, 0, 5, 5); }, {0}, 1},
        {"down from below to", 0, [] { pal.FadeDown(0, 10, 5, 5); }, {10}, 1},
        {"up, step 0", 1, [] { pal.FadeUp(-255, 0, 0, 5); }, {0}, 1},
        {"down, negative step", 1, [] { pal.FadeDown(0, -255, -5, 5); }, {-255}, 1},
        {"up over the whole int range", 1, [] { pal.FadeUp(INT_MIN, INT_MAX, INT_MAX, 5); }, {-255, -1, 255, 255}, 4},
        {"up near INT_MAX", 0, [] { pal.FadeUp(INT_MAX - 5, INT_MAX, 1, 5); }, {255, 255, 255}, 3},
        {"down near INT_MIN", 1, [] { pal.FadeDown(INT_MIN + 5, INT_MIN, 4, 5); }, {-255, -255, -255}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDisplay(c.fullScreen);
        EXPECT_EQ(Run(c.fade), c.applied);
        EXPECT_EQ(Count("IDirectDraw::WaitForVerticalBlank"), c.verticalBlanks);
        screen.Destroy();
        seam::StopLog();
        seam::ClearLog();
    }
}

TEST_F(Fades, RangeFadesStepTheRangeAndEndOnEveryEntry) {
    OpenDisplay(1);
    EXPECT_EQ(Run([] { pal.FadeUpRange(-255, -100, 16, 31, 16, 5); }, 16), Then(Range(-255, 16, 10), {-100}));
    EXPECT_EQ(Count("IDirectDraw::WaitForVerticalBlank"), 1);  // only before the final value
    for (int i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(workPalette[i], (i & 1) ? PALETTEENTRY{155, 155, 155, 0x01} : PALETTEENTRY{0, 0, 0, 0x01}));
    }
    // Windowed, four times the step; indexes outside the store are skipped.
    screen.Destroy();
    OpenDisplay(0);
    EXPECT_EQ(Run([] { pal.FadeDownRange(0, -255, -100, 1000, 64, 5); }, 2), (std::vector<int>{0, -255}));
    EXPECT_TRUE(Same(workPalette[255], {0, 0, 0, 0x01}));
}

TEST_F(Fades, EachStepLastsMoreThanItsDelay) {
    // The clock moves on 1 ms at every read. Each step takes its mark, sends,
    // then waits until the clock is past mark + delay.
    OpenDisplay(1);
    constexpr DWORD delay = 10;
    struct Read {
        DWORD now, mark;
        int sends;
    };
    std::vector<Read> reads;
    seam::UseFakeClock(70000);
    seam::OnClockRead([&](DWORD now) {
        reads.push_back({now, waitStart, Sends()});
        seam::SetClock(now + 1);
    });
    seam::StartLog();
    pal.FadeUp(-255, 0, 64, int(delay));  // -255, -191, -127, -63, then 0
    seam::OnClockRead(nullptr);
    ASSERT_EQ(Sends(), 5);
    // The marks, in order: waitStart as seen at the reads after each MarkTime.
    std::vector<DWORD> marks;
    for (const Read& r : reads)
        if (r.sends > 0 && (marks.empty() || r.mark != marks.back())) marks.push_back(r.mark);
    ASSERT_EQ(marks.size(), 4u);
    for (std::size_t k = 0; k < marks.size(); ++k) {
        SCOPED_TRACE(k);
        // The send of step k comes after its mark: the first read that sees it
        // already sees the mark.
        for (const Read& r : reads)
            if (r.sends == int(k) + 1) {
                EXPECT_EQ(r.mark, marks[k]);
                break;
            }
        // The next mark (or the end of the fade) comes after the wait.
        const DWORD next = k + 1 < marks.size() ? marks[k + 1] : reads.back().now;
        EXPECT_GT(next - marks[k], delay);
    }
    EXPECT_GT(reads.back().now - reads.front().now, 4 * delay);
}

TEST_F(Fades, NegativeDelayWaitsOnePass) {
    // Each step still pumps the messages once; none waits for the clock to wrap.
    OpenDisplay(1);
    seam::UseFakeClock(100);
    seam::OnClockRead([](DWORD now) { seam::SetClock(now + 1); });
    seam::StartLog();
    pal.FadeDown(0, -255, 128, -1);  // 0, -128, then -255
    seam::OnClockRead(nullptr);
    EXPECT_EQ(Sends(), 3);
    EXPECT_EQ(seam::ClockReads(), 4);  // per step: the mark and one pass
    EXPECT_TRUE(Same(workPalette[1], {0, 0, 0, 0x01}));
}

}  // namespace
