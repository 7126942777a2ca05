// The main window, its procedure, the message pump, the two exits, and the
// window manager of the stand-in underneath them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/cp932.h"
#include "support/fixture.h"

namespace {

// UTF-8 forms of the program's texts, for matching what the host was given.
const std::string kTitleUtf8 = "\xe3\x82\x82\xe3\x81\x91\xe3\x81\xb4\xe3\x82\x88";  // もけぴよ
const std::string kCaptionUtf8 =  // エラーが発生したらしい(^^;
    "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\xe3\x81\x8c\xe7\x99\xba\xe7\x94\x9f\xe3\x81\x97\xe3\x81\x9f"
    "\xe3\x82\x89\xe3\x81\x97\xe3\x81\x84(^^;";
// The caption ends in the ASCII "(^^;", so dropping the last 4 bytes removes exactly those
// characters; they are added back with '(' and '^' escaped, because the death-test patterns below
// treat both as regex operators.
const std::string kCaptionRegex = kCaptionUtf8.substr(0, kCaptionUtf8.size() - 4) + "\\(\\^\\^;";

// In a child that is about to exit: writes what the exit left behind, so that
// the parent's death test can match it.
void ReportAtExit() {
    // The lambda captures nothing, so it converts to the plain function pointer atexit needs. It
    // reads ddraw, hwnd and keyState[0x41] only when the child exits, so the line shows their
    // state after ErrorExit or Quit has run. The ^ and $ anchors in the callers' patterns also
    // require that nothing else reaches stderr.
    std::atexit([] {
        std::fprintf(stderr, "[exit: display %s, window %s, key41=%d]\n", ddraw ? "kept" : "released",
                     IsWindow(hwnd) ? "alive" : "gone", keyState[0x41]);
    });
}

// Keeps, in log order, each name that appears in keep. This lets a test check the relative order
// of a few calls while ignoring the others. Example: {RegisterClassA, LoadCursorA,
// CreateWindowExA} kept by {RegisterClassA, CreateWindowExA} gives {RegisterClassA,
// CreateWindowExA}. A repeated entry in keep would copy a match twice.
std::vector<std::string> Only(const std::vector<std::string>& names, std::initializer_list<const char*> keep) {
    std::vector<std::string> out;
    for (const auto& n : names)
        for (const char* k : keep)
            if (n == k) out.push_back(n);
    return out;
}

// Compares each std::string name with the C string by content; the bool result adds 0 or 1 to the
// count.
int Count(const char* name) {
    int n = 0;
    for (const auto& c : seam::Log()) n += c.name == name;
    return n;
}

// SetUp keeps the module handle so the tests can match it against the class's hInstance and the
// logged CreateWindowExA arguments.
class Shell : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        hinstance = GetModuleHandleA(nullptr);
    }
    // The ASSERTs here return only from this helper, not from the calling test, so a failure also
    // shows up later as a null hwnd.
    void MakeWindow() {
        HINSTANCE prev = nullptr;
        int show = SW_SHOWDEFAULT;
        ASSERT_EQ(CreateMainWindow(&prev, &show), 1);
        ASSERT_NE(hwnd, nullptr);
    }
};

// ---- CreateMainWindow ----------------------------------------------------------

TEST_F(Shell, CreateMainWindowRegistersCreatesAndShows) {
    // Logging starts here, so the checks below see the calls made by CreateMainWindow.
    seam::StartLog();
    HINSTANCE prev = nullptr;
    int show = SW_SHOWNORMAL;
    ASSERT_EQ(CreateMainWindow(&prev, &show), 1);
    // Filtering first keeps other logged calls, such as cursor loading, from breaking the order
    // check.
    EXPECT_EQ(Only(seam::LogNames(), {"RegisterClassA", "CreateWindowExA", "ShowWindow", "UpdateWindow"}),
              (std::vector<std::string>{"RegisterClassA", "CreateWindowExA", "ShowWindow", "UpdateWindow"}));

    WNDCLASSA wc;
    ASSERT_TRUE(GetClassInfoA(hinstance, "qz", &wc));
    // 3 is CS_HREDRAW | CS_VREDRAW (0x2 | 0x1).
    EXPECT_EQ(wc.style, 3u);
    EXPECT_EQ(wc.lpfnWndProc, &WindowProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hInstance, hinstance);
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_NE(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ((HGDIOBJ)wc.hbrBackground, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(wc.lpszMenuName, nullptr);

    for (const auto& c : seam::Log()) {
        if (c.name == "CreateWindowExA") {
            char expected[200];
            // 0x40000 is WS_EX_APPWINDOW and 0x80880000 is WS_POPUP | WS_BORDER | WS_SYSMENU. The
            // window is 6 wider and 24 taller than a 320x240 picture. The WM_MOVE case below finds
            // the picture 3 in from the left and 21 down from the top.
            std::snprintf(expected, sizeof expected,
                          "0x40000, qz, 0x80880000, %d, %d, 326, 264, (nil), (nil), %p, (nil)", CW_USEDEFAULT,
                          CW_USEDEFAULT, static_cast<void*>(hinstance));
            EXPECT_EQ(c.args, expected);
        }
    }
    for (const auto& c : seam::Log()) {
        if (c.name == "ShowWindow") {
            // "1" is the SW_SHOWNORMAL passed in through show.
            EXPECT_EQ(c.args, "1");
        }
    }
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // The host receives the title converted to UTF-8, not the program's CP932 bytes.
    EXPECT_EQ(Host().windowTitle, kTitleUtf8);
    EXPECT_TRUE(Host().windowVisible);
}

TEST_F(Shell, CreateMainWindowWithAPreviousInstanceRegistersNothing) {
    seam::StartLog();
    // A non-null previous instance makes CreateMainWindow skip RegisterClassA. CreateWindowExA
    // then names a class that does not exist here, yet ShowWindow and UpdateWindow still run, each
    // once.
    HINSTANCE prev = hinstance;
    int show = SW_SHOW;
    // No class "qz" exists, so no window comes of it; that is not detected.
    EXPECT_EQ(CreateMainWindow(&prev, &show), 1);
    EXPECT_EQ(Count("RegisterClassA"), 0);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(Count("ShowWindow"), 1);
    EXPECT_EQ(Count("UpdateWindow"), 1);
}

TEST_F(Shell, RefusedRegistrationCreatesNoWindow) {
    // Refusing registration makes CreateMainWindow return 0 before any window call is made.
    seam::Refuse("RegisterClassA", 0);
    seam::StartLog();
    HINSTANCE prev = nullptr;
    int show = SW_SHOW;
    EXPECT_EQ(CreateMainWindow(&prev, &show), 0);
    EXPECT_EQ(Only(seam::LogNames(), {"RegisterClassA", "CreateWindowExA", "ShowWindow"}),
              std::vector<std::string>{"RegisterClassA"});
    EXPECT_FALSE(Host().windowOpen);
}

TEST_F(Shell, RefusedWindowIsNotDetected) {
    // A null result from CreateWindowExA still gives 1; the only trace is hwnd left null.
    seam::Refuse("CreateWindowExA", 0);
    HINSTANCE prev = nullptr;
    int show = SW_SHOW;
    EXPECT_EQ(CreateMainWindow(&prev, &show), 1);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_FALSE(Host().windowOpen);
}

// ---- WindowProc ----------------------------------------------------------------

TEST_F(Shell, EscapeAndPauseQuitWithoutTouchingTheKeys) {
    MakeWindow();
    // A display is opened so that the exit report can show it was released.
    Open(320, 240, 1, 6);
    for (WPARAM key : {VK_ESCAPE, VK_PAUSE}) {
        // EXPECT_EXIT runs the block in a child process, so each key gets a fresh copy of the
        // window and the key table, and the parent is unaffected. The pattern allows no box text
        // on stderr.
        EXPECT_EXIT(
            {
                ReportAtExit();
                WindowProc(hwnd, WM_KEYDOWN, key, 0);
            },
            ::testing::ExitedWithCode(1), "^\\[exit: display released, window alive, key41=0\\]\n$")
            << key;
    }
}

TEST_F(Shell, QuitMessagesAndClicks) {
    MakeWindow();
    Open(320, 240, 1, 6);
    // The key is set beforehand so that key41=1 in the report proves Quit leaves the key table
    // alone.
    keyState[0x41] = 1;
    // Right click and WM_CLOSE end the program through Quit: no box, the window
    // is not destroyed first.
    for (UINT message : {WM_RBUTTONDOWN, WM_CLOSE}) {
        EXPECT_EXIT(
            {
                ReportAtExit();
                WindowProc(hwnd, message, 0, 0);
            },
            ::testing::ExitedWithCode(1), "^\\[exit: display released, window alive, key41=1\\]\n$")
            << message;
    }
    // A left click goes to DefWindowProcA, whose result comes back.
    seam::StartLog();
    // The logged arguments are 0x201 (WM_LBUTTONDOWN), 0x1 (MK_LBUTTON) and MAKELPARAM(5, 6) = 6
    // << 16 | 5 = 0x60005.
    EXPECT_EQ(WindowProc(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)), 0);
    ASSERT_EQ(seam::Log().size(), 1u);
    EXPECT_EQ(seam::Log()[0].name, "DefWindowProcA");
    EXPECT_EQ(seam::Log()[0].args, "0x201, 0x1, 0x60005");
    EXPECT_EQ(WindowProc(hwnd, WM_NCCREATE, 0, 0), TRUE);  // DefWindowProcA's answer
}

TEST_F(Shell, KeysDownAndUp) {
    MakeWindow();
    // Two keys down, one up: anyKeyDown follows the last message.
    EXPECT_EQ(WindowProc(hwnd, WM_KEYDOWN, 'A', 0), 1);
    EXPECT_EQ(WindowProc(hwnd, WM_KEYDOWN, VK_LEFT, 0), 1);
    EXPECT_EQ(anyKeyDown, 1);
    EXPECT_EQ(WindowProc(hwnd, WM_KEYUP, 'A', 0), 1);
    EXPECT_EQ(keyState['A'], 0);
    EXPECT_EQ(keyState[VK_LEFT], 1);
    // anyKeyDown is 0 although VK_LEFT is still down: it is not a count of held keys.
    EXPECT_EQ(anyKeyDown, 0);
    // Auto-repeat sets the same entry again.
    WindowProc(hwnd, WM_KEYDOWN, VK_LEFT, KF_REPEAT | 1);
    EXPECT_EQ(keyState[VK_LEFT], 1);
    EXPECT_EQ(anyKeyDown, 1);
    // A code beyond the table changes only anyKeyDown.
    WindowProc(hwnd, WM_KEYUP, 0x1234, 0);
    EXPECT_EQ(anyKeyDown, 0);
    EXPECT_EQ(keyState[0x34], 0);
    ClearKeys();
    // ClearKeys zeroes every one of the 256 entries.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(keyState[k], 0) << k;
}

TEST_F(Shell, SystemKeysAndCharactersChangeNothing) {
    MakeWindow();
    keyState['B'] = 1;
    anyKeyDown = 1;
    for (UINT message : {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR}) {
        // Each of the three keys goes through every system-key and character message with the Alt
        // flag set. The 'B' entry and anyKeyDown, set beforehand, must come through unchanged.
        for (WPARAM key : {WPARAM(VK_F10), WPARAM('A'), WPARAM('B')}) WindowProc(hwnd, message, key, KF_ALTDOWN);
        EXPECT_EQ(keyState['A'], 0) << message;
        EXPECT_EQ(keyState['B'], 1) << message;
        EXPECT_EQ(keyState[VK_F10], 0) << message;
        EXPECT_EQ(anyKeyDown, 1) << message;
    }
}

TEST_F(Shell, ControlUpEnablesWaits) {
    MakeWindow();
    // Whatever the earlier value (0, 1 or 7), a VK_CONTROL key-up leaves exactly 1, while a
    // VK_SHIFT key-up leaves it alone.
    for (int before : {0, 1, 7}) {
        waitEnabled = before;
        WindowProc(hwnd, WM_KEYUP, VK_SHIFT, 0);
        EXPECT_EQ(waitEnabled, before);
        WindowProc(hwnd, WM_KEYUP, VK_CONTROL, 0);
        EXPECT_EQ(waitEnabled, 1);
    }
}

TEST_F(Shell, CursorMoveAndDestroy) {
    MakeWindow();
    // WM_SETCURSOR takes the cursor away over the window.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(Host().cursorVisible);
    EXPECT_EQ(WindowProc(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_FALSE(Host().cursorVisible);

    // WM_MOVE keeps the windowed picture position in step with the window.
    Host().windowRect = {100, 50, 426, 314};
    // Open reads the window rectangle: 100 + 3 = 103.
    Open(320, 240, 0, 2);
    EXPECT_EQ(windowOffsetX, 103);
    Host().windowRect = {10, 20, 336, 284};
    // The new offsets are 10 + 3 = 13 and 20 + 21 = 41. Both match the rectangle from Host() with
    // the same insets that Open used.
    EXPECT_EQ(WindowProc(hwnd, WM_MOVE, 0, MAKELPARAM(11, 21)), 1);
    EXPECT_EQ(windowOffsetX, 13);
    EXPECT_EQ(windowOffsetY, 41);

    // WM_DESTROY posts the quit message, which the next pump reports.
    EXPECT_EQ(WindowProc(hwnd, WM_DESTROY, 0, 0), 1);
    // PumpMessages returns 0 when it meets WM_QUIT and 1 otherwise.
    EXPECT_EQ(PumpMessages(), 0);
}

// ---- PumpMessages ----------------------------------------------------------------

TEST_F(Shell, PumpOnEmptyQueueDispatchesNothing) {
    MakeWindow();
    seam::StartLog();
    // An empty queue gives 1 without any GetMessageA call, so the pump does not block waiting for
    // input.
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(Count("GetMessageA"), 0);
    EXPECT_EQ(Count("DispatchMessageA"), 0);
}

TEST_F(Shell, PumpStopsAtTheQuitMessage) {
    MakeWindow();
    // The quit message is posted ahead of the key. The pump stops at it with 0 and leaves the key
    // queued for the next call.
    PostQuitMessage(0);
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    seam::StartLog();
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(Count("DispatchMessageA"), 0);
    EXPECT_EQ(keyState['A'], 0);
    // What was behind it is still queued.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(keyState['A'], 1);
}

TEST_F(Shell, PumpTakesHostInputAndWhatDispatchingPosts) {
    MakeWindow();
    // The three key messages are queued as host input. The last argument true makes WM_SETCURSOR
    // arrive by sending rather than through the queue.
    Host().Script(WM_KEYDOWN, 'A', 1);
    Host().Script(WM_KEYDOWN, 'B', 1);
    Host().Script(WM_KEYUP, 'A', 1 | KF_REPEAT | KF_UP);
    Host().Script(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), true);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    seam::StartLog();
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(keyState['A'], 0);
    EXPECT_EQ(keyState['B'], 1);
    // 0 because the last key message was A's key-up, although B is still held.
    EXPECT_EQ(anyKeyDown, 0);
    EXPECT_FALSE(Host().cursorVisible);  // WM_SETCURSOR was sent, not queued
    // TranslateMessage posted a WM_CHAR after each key-down; they were dispatched
    // in the same call, each right after its key.
    std::vector<std::string> dispatched;
    for (const auto& c : seam::Log())
        if (c.name == "DispatchMessageA") dispatched.push_back(c.args);
    // 0x100 is WM_KEYDOWN, 0x102 WM_CHAR and 0x101 WM_KEYUP. The pump keeps taking messages until
    // the queue is empty, including the ones posted while it dispatches.
    EXPECT_EQ(dispatched, (std::vector<std::string>{"0x100", "0x102", "0x100", "0x102", "0x101"}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

// ---- ErrorExit and Quit --------------------------------------------------------------

TEST_F(Shell, ErrorExitReleasesThenShowsTheBox) {
    MakeWindow();
    Open(320, 240, 1, 6);
    // The atexit handler is registered in the child after logging starts, so at exit it can read
    // the calls ErrorExit made. "R+M" allows one or more releases before the single box.
    EXPECT_EXIT(
        {
            seam::StartLog();
            std::atexit([] {
                // The display went before the box came.
                std::string order;
                for (const auto& n : seam::LogNames())
                    if (n == "Release" || n == "MessageBoxA") order += n == "Release" ? "R" : "M";
                // The box's caption and text also reach stderr; this line follows them, as the
                // pattern expects.
                std::fprintf(stderr, "[order %s]\n", order.c_str());
            });
            ErrorExit("font");
        },
        ::testing::ExitedWithCode(1), "^" + kCaptionRegex + ": font\n\\[order R+M\\]\n$");
}

// With no display opened, ddraw is already null, so "released" here means nothing was there to
// release.
TEST_F(Shell, ErrorExitWithoutTextOrDisplay) {
    // No text: no box. No display and no window yet: still a clean exit 1.
    EXPECT_EXIT(
        {
            ReportAtExit();
            ErrorExit(nullptr);
        },
        ::testing::ExitedWithCode(1), "^\\[exit: display released, window gone, key41=0\\]\n$");
    // A text is shown even with no window to own the box.
    EXPECT_EXIT(ErrorExit("\x83\x74\x83\x40\x83\x43\x83\x8b"), ::testing::ExitedWithCode(1),
                "^" + kCaptionRegex + ": \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\n$");  // ファイル
    // "^$" means Quit writes nothing to stderr.
    EXPECT_EXIT(Quit(), ::testing::ExitedWithCode(1), "^$");
}

// ---- the window manager of the stand-in ---------------------------------------------

std::vector<UINT> received;
// Records every message in the order it arrives, including those that DefWindowProcA produces by
// sending further messages, and then returns DefWindowProcA's answer. received is shared by all
// WindowManager tests and cleared in SetUp.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowManager : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        received.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "test";
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        ASSERT_NE(RegisterClassA(&wc), 0);
        // The class was registered as "test" but is named "TEST" here: class names are matched
        // without regard to case.
        window = CreateWindowExA(0, "TEST", "t", WS_BORDER, 40, 30, 100, 80, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    HWND window = nullptr;
};

TEST_F(WindowManager, CreationAndFirstShowing) {
    // Creation sends WM_NCCREATE and then WM_CREATE.
    EXPECT_EQ(received, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    received.clear();
    // ShowWindow returns whether the window was visible before: false the first time.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_EQ(received, (std::vector<UINT>{WM_SHOWWINDOW, WM_SIZE, WM_MOVE}));
    received.clear();
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_TRUE(!ShowWindow(window, SW_SHOW));
    // WM_SIZE and WM_MOVE come only with the first showing; later calls send just WM_SHOWWINDOW.
    EXPECT_EQ(received, (std::vector<UINT>{WM_SHOWWINDOW, WM_SHOWWINDOW}));  // sizes only once
    // One window at a time; a class once.
    EXPECT_EQ(CreateWindowExA(0, "test", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    WNDCLASSA again{};
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = "Test";
    // "Test" differs from "test" only in case, so it counts as already registered and is refused.
    EXPECT_EQ(RegisterClassA(&again), 0);
    RECT r;
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left, 40);
    // The bottom is the top plus the height: 30 + 80 = 110.
    EXPECT_EQ(r.bottom, 110);
}

TEST_F(WindowManager, PeekGetAndQuit) {
    MSG msg;
    // With an empty queue, GetMessageA returns -1 instead of blocking.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);  // nothing can arrive: no hang
    PostMessageA(window, WM_USER + 1, 1, 2);
    PostQuitMessage(7);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // still there
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.lParam, 2);
    // DispatchMessageA hands back the procedure's result, and DefWindowProcA gives 0 for WM_USER +
    // 1.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(received.back(), WM_USER + 1);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    // The code given to PostQuitMessage comes back in wParam.
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // A message range skips what lies outside it; WM_QUIT is taken whatever the range.
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    PostQuitMessage(0);
    // WM_KEYDOWN falls outside the WM_MOUSEMOVE range and stays queued, yet the quit message is
    // returned.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
}

TEST_F(WindowManager, FullQueueStillTakesTheQuitMessage) {
    int posted = 0;
    while (PostMessageA(window, WM_USER + 1, 0, 0)) ++posted;
    // The 1024th PostMessageA fails. The quit message posted next is still taken after all 1023
    // messages.
    EXPECT_EQ(posted, 1023);
    PostQuitMessage(0);
    MSG msg;
    int got = 0;
    while (GetMessageA(&msg, nullptr, 0, 0) == 1) ++got;
    EXPECT_EQ(got, 1023);
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(WindowManager, CloseDestroysAndAltF4AsksToClose) {
    ShowWindow(window, SW_SHOW);
    received.clear();
    // Alt+F4 becomes SC_CLOSE, then WM_CLOSE, which destroys the window.
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_F4, KF_ALTDOWN | 1), 0);
    EXPECT_EQ(received, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(Host().windowOpen);
    // F4 without Alt does nothing.
    window = CreateWindowExA(0, "test", "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    received.clear();
    // Without KF_ALTDOWN in lParam, only the key message itself arrives.
    SendMessageA(window, WM_SYSKEYDOWN, VK_F4, 1);
    EXPECT_EQ(received, std::vector<UINT>{WM_SYSKEYDOWN});
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowManager, TranslateMessageMakesCharacters) {
    // held keys are posted as key-downs and drained before the key is translated, so they count as
    // pressed. charMessage 0 means no character message is expected.
    struct Case {
        UINT message;
        WPARAM key;
        std::vector<WPARAM> held;
        UINT charMessage;  // 0: none
        WPARAM character;
    };
    // Examples: Ctrl+C gives 3, Shift+'1' gives '!', and numpad 7 gives '7'. F1, arrows, a bare
    // F10 and key-ups give nothing.
    const Case cases[] = {
        {WM_KEYDOWN, 'A', {}, WM_CHAR, 'a'},
        {WM_KEYDOWN, 'A', {VK_SHIFT}, WM_CHAR, 'A'},
        {WM_KEYDOWN, 'C', {VK_CONTROL}, WM_CHAR, 3},
        {WM_KEYDOWN, '1', {VK_SHIFT}, WM_CHAR, '!'},
        {WM_KEYDOWN, VK_SPACE, {}, WM_CHAR, ' '},
        {WM_KEYDOWN, VK_RETURN, {}, WM_CHAR, '\r'},
        {WM_KEYDOWN, VK_ESCAPE, {}, WM_CHAR, 0x1B},
        {WM_KEYDOWN, VK_NUMPAD0 + 7, {}, WM_CHAR, '7'},
        {WM_SYSKEYDOWN, 'X', {VK_MENU}, WM_SYSCHAR, 'x'},
        {WM_KEYDOWN, VK_F1, {}, 0, 0},
        {WM_KEYDOWN, VK_LEFT, {}, 0, 0},
        {WM_SYSKEYDOWN, VK_F10, {}, 0, 0},
        {WM_KEYUP, 'A', {}, 0, 0},
    };
    for (const Case& c : cases) {
        MSG msg;
        for (WPARAM k : c.held) PostMessageA(window, WM_KEYDOWN, k, 0);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        PostMessageA(window, c.message, c.key, 1);
        // The WM_KEYUP marker is already queued when TranslateMessage runs. Receiving the
        // character before it shows that the character is placed at the front of the queue.
        PostMessageA(window, WM_KEYUP, VK_SPACE, 0);  // queued behind the key
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
        TranslateMessage(&msg);
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
        // With no character expected, the next message must be the marker itself.
        if (c.charMessage) {
            EXPECT_EQ(msg.message, c.charMessage) << c.key;
            EXPECT_EQ(msg.wParam, c.character) << c.key;
            ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
        }
        EXPECT_EQ(msg.message, WM_KEYUP) << c.key;
        // Releasing and draining the held keys resets the state for the next case.
        for (WPARAM k : c.held) PostMessageA(window, WM_KEYUP, k, 0);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(WindowManager, MetricsCursorAndBoxes) {
    Host().desktopWidth = 1280;
    Host().desktopHeight = 720;
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
    // Border and caption sizes are fixed numbers; the screen size comes from Host().
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_FALSE(Host().cursorVisible);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_TRUE(Host().cursorVisible);
    // ShowCursor keeps a counter: FALSE takes it from 0 to -1, which hides the cursor, and TRUE
    // brings it back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(Host().cursorVisible);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(Host().cursorVisible);
    // DefWindowProcA puts the class cursor back over the client area.
    SetCursor(nullptr);
    // DefWindowProcA restores the class's arrow over the client area, whereas the main window's
    // WindowProc hides it.
    SendMessageA(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(Host().cursorVisible);

    // The box text also goes to stderr and is captured here only to keep it out of the output. A
    // null caption is recorded as "Error".
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(window, "\x83\x74\x83\x40\x83\x43\x83\x8b", nullptr, MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Host().boxes.size(), 1u);
    EXPECT_EQ(Host().boxes[0], "Error: \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab");
}

TEST(Cp932, DecodesAndMarksBadBytes) {
    EXPECT_EQ(cp932::ToUtf8("\x82\xe0\x82\xaf\x82\xd2\x82\xe6"), kTitleUtf8);
    EXPECT_EQ(cp932::ToUtf8("FPS 60"), "FPS 60");
    EXPECT_EQ(cp932::ToUtf8("\xb1"), "\xef\xbd\xb1");  // half-width katakana
    // A null pointer gives an empty string.
    EXPECT_EQ(cp932::ToUtf8(nullptr), "");
    // A lead byte at the end, and a lead byte with a bad trail byte: each bad
    // byte is one U+FFFD, the rest still decodes.
    EXPECT_EQ(cp932::ToUtf8("a\x82"), "a\xef\xbf\xbd");
    // The literal is split because "\x82A" would be read as a single hex escape that swallows the
    // 'A'.
    EXPECT_EQ(cp932::ToUtf8("\x82"
                            "A"),
              "\xef\xbf\xbd"
              "A");
    EXPECT_EQ(cp932::ToUtf32("\x82\xa0x", 3), U"\u3042x");
    // The length argument bounds the read: 1 stops after the lead byte, so the pair becomes one
    // U+FFFD and the 'x' is never read.
    EXPECT_EQ(cp932::ToUtf32("\x82\xa0x", 1), U"\uFFFD");
}

}  // namespace
