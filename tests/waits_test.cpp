// Time waits on the fake clock: passes, end tests, the quit message, the wrap.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/waits.h"
#include "support/fixture.h"

namespace {

class Waits : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        hinstance = GetModuleHandleA(nullptr);
        HINSTANCE prev = nullptr;
        int show = SW_SHOW;
        ASSERT_EQ(CreateMainWindow(&prev, &show), 1);
    }
    // The clock starts at `start` and moves on by `step` after every read (the
    // first `hold` reads leave it where it is). Records every reading.
    void Clock(DWORD start, DWORD step, int hold = 0) {
        seam::UseFakeClock(start);
        readings.clear();
        seam::OnClockRead([this, step, hold](DWORD now) {
            readings.push_back(now);
            if (int(readings.size()) > hold) seam::SetClock(now + step);
            // A wait that runs on is stopped here, and the test fails on the count.
            if (readings.size() > 100000) waitEnabled = 0;
        });
    }
    // Passes = PumpMessages calls, counted by their first peek.
    int Passes() const {
        int n = 0;
        for (const auto& c : seam::Log()) n += c.name == "PeekMessageA";
        return n;
    }
    std::vector<DWORD> readings;
};

TEST_F(Waits, WaitForZeroIsOnePass) {
    Clock(500, 0);
    seam::StartLog();
    WaitFor(0);
    EXPECT_EQ(Passes(), 1);
    EXPECT_EQ(readings.size(), 2u);  // its start, then one pass
}

TEST_F(Waits, EndTests) {
    struct Case {
        bool sinceMark;
        DWORD mark, ms, step;
        DWORD lastReading;  // the reading at which the wait returns
    };
    const Case cases[] = {
        {true, 1000, 10, 1, 1011},   // strictly past mark + ms
        {true, 1000, 10, 3, 1012},   // the first reading at or beyond 1011
        {false, 1000, 10, 1, 1010},  // at start + ms
        {false, 1000, 10, 4, 1012},
        {true, 1000, 0, 1, 1001},  // WaitSinceMark(0) right after a mark: the clock must move on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sinceMark ? "WaitSinceMark" : "WaitFor") << "(" << c.ms << ") step "
                                        << c.step);
        Clock(c.mark, c.step);
        if (c.sinceMark) {
            MarkTime();
            EXPECT_EQ(waitStart, c.mark);
            WaitSinceMark(c.ms);
        } else {
            WaitFor(c.ms);
        }
        ASSERT_FALSE(readings.empty());
        EXPECT_EQ(readings.back(), c.lastReading);
    }
}

TEST_F(Waits, WithoutAMarkMeasuresFromZero) {
    Clock(7, 0);
    seam::StartLog();
    WaitSinceMark(0);
    EXPECT_EQ(Passes(), 1);
    // At a reading of 0 it waits for the clock to move on.
    Clock(0, 1, 3);
    WaitSinceMark(0);
    EXPECT_EQ(readings, (std::vector<DWORD>{0, 0, 0, 0, 1}));
}

TEST_F(Waits, DisabledWaitsMakeOnePass) {
    waitEnabled = 0;
    Clock(100, 0);
    seam::StartLog();
    MarkTime();
    WaitSinceMark(1000);
    EXPECT_EQ(Passes(), 1);
    seam::ClearLog();
    WaitFor(1000);
    EXPECT_EQ(Passes(), 1);
}

TEST_F(Waits, MessagesFlowDuringAWait) {
    // A Ctrl release during the wait turns waits back on; keys land in keyState.
    Host().Script(WM_KEYDOWN, 'Z', 1);
    Host().Script(WM_KEYUP, VK_CONTROL, 1 | KF_REPEAT | KF_UP);
    waitEnabled = 0;
    Clock(0, 1);
    WaitFor(5);
    EXPECT_EQ(keyState['Z'], 1);
    EXPECT_EQ(waitEnabled, 1);
    EXPECT_EQ(readings.back(), 5u);  // the wait went on to its end
}

TEST_F(Waits, QuitMessageEndsTheProgramKeepingTheDisplay) {
    Open(320, 240, 1, 6);
    for (bool sinceMark : {true, false}) {
        EXPECT_EXIT(
            {
                PostQuitMessage(0);
                Clock(10, 1);
                std::atexit([] {
                    std::fprintf(stderr, "[display %s after %d clock reads]\n", ddraw ? "kept" : "released",
                                 seam::ClockReads());
                });
                if (sinceMark)
                    WaitSinceMark(0);  // no reading: the quit comes first
                else
                    WaitFor(100);  // only its start reading
            },
            ::testing::ExitedWithCode(1),
            sinceMark ? "^\\[display kept after 0 clock reads\\]\n$" : "^\\[display kept after 1 clock reads\\]\n$");
    }
}

// Near the wrap of the 32-bit clock the waits measure the time that passed.
TEST_F(Waits, NoEarlyEndAndNoRunOnAtTheWrap) {
    struct Case {
        bool sinceMark;
        DWORD start, ms, step;
        DWORD lastReading;
    };
    const Case cases[] = {
        // The target wraps: the wait still lasts its time.
        {true, 0xFFFFFFF0u, 100, 1, 0x55},
        {false, 0xFFFFFFFEu, 10, 1, 0x8},
        // The clock jumps over the wrap and the target at once: it ends there.
        {true, 0xFFFFFFF8u, 5, 16, 0x8},
        {false, 0xFFFFFFF8u, 5, 16, 0x8},
        // The target lies just past the wrap.
        {true, 0xFFFFFFFFu, 0, 1, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.start << " + " << c.ms);
        Clock(c.start, c.step);
        if (c.sinceMark) {
            MarkTime();
            WaitSinceMark(c.ms);
        } else {
            WaitFor(c.ms);
        }
        EXPECT_LT(readings.size(), 200u);
        EXPECT_EQ(readings.back(), c.lastReading);
    }
}

}  // namespace
