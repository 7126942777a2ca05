// Resting and the performance counter: Sleep, QueryPerformanceCounter,
// QueryPerformanceFrequency.
#include "support/fixture.h"

namespace {

// Reads the counter; c starts at zero, so a failed call is recorded as a test failure and 0 is
// returned.
std::int64_t Counter() {
    LARGE_INTEGER c{};
    EXPECT_TRUE(QueryPerformanceCounter(&c));
    return c.QuadPart;
}

LRESULT CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
// Shared by CountingProc and SleepPumpsNothing; the test zeroes it after creating the window, so
// only key-down messages that arrive afterwards are counted.
int dispatched = 0;
LRESULT CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_KEYDOWN) ++dispatched;
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

using Pacing = QzTest;

TEST_F(Pacing, CounterIsMonotonicAtTenMegahertz) {
    LARGE_INTEGER f{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    // At 10,000,000 ticks a second, one millisecond is 10,000 ticks, the factor the Sleep and
    // fake-clock tests below multiply by.
    EXPECT_EQ(f.QuadPart, 10000000);
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    std::int64_t previous = Counter();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = Counter();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST_F(Pacing, SleepRestsAtLeastItsTime) {
    for (DWORD ms : {0u, 1u, 5u, 20u}) {
        const std::int64_t before = Counter();
        const DWORD clockBefore = timeGetTime();
        Sleep(ms);
        // For 5 ms the counter must advance at least 50,000 ticks; 0 ms only demands that it does
        // not go back.
        EXPECT_GE(Counter() - before, std::int64_t(ms) * 10000) << ms;
        EXPECT_GE(timeGetTime() - clockBefore, ms) << ms;
    }
}

TEST_F(Pacing, SleepPumpsNothing) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "pacing";
    ASSERT_NE(RegisterClassA(&wc), 0);
    hwnd = CreateWindowExA(0, "pacing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    dispatched = 0;
    Host().Script(WM_KEYDOWN, 'A', 1);
    // The key press is queued first, so the checks below show that Sleep neither takes it from the
    // script nor dispatches it nor updates the key state.
    Sleep(2);
    EXPECT_EQ(Host().script.size(), 1u) << "the host's input stays where it is";
    EXPECT_EQ(dispatched, 0);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(dispatched, 1);
}

TEST_F(Pacing, FakeClockMovesOnBySleepsAndDrivesTheCounter) {
    seam::UseFakeClock(1000);
    // The counter follows the fake clock: 1000 ms reads as 10,000,000 ticks, and 1016 ms after
    // Sleep(16) reads as 10,160,000.
    EXPECT_EQ(Counter(), 1000 * 10000);
    Sleep(16);
    EXPECT_EQ(seam::Clock(), 1016u);
    EXPECT_EQ(Counter(), 1016 * 10000);
    EXPECT_EQ(seam::ClockReads(), 0) << "neither Sleep nor the counter is a read of timeGetTime";
    EXPECT_EQ(timeGetTime(), 1016u);
}
