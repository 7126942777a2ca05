// Pictures and recordings of what is shown, read back with libpng and giflib.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/waits.h"
#include "palette/palette.h"
#include "platform/capture/capture.h"
#include "platform/capture/screen_capture.h"
#include "support/fixture.h"
#include "support/image_files.h"

namespace {

namespace fs = std::filesystem;
using image_files::Animation;
using image_files::Picture;
using image_files::ToRgb;

// A fresh directory for one test's files.
std::string Scratch() {
    char pattern[] = "/tmp/qz-capture-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

class Capture : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        dir_ = Scratch();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        QzTest::TearDown();
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // A full-screen 320 x 240 display with a palette of distinct colours.
    void OpenColours(int fullScreen = 1) {
        Open(320, 240, fullScreen, 6);
        for (int i = 0; i < 256; ++i) masterPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
        pal.Reset();
    }
    // Draws a picture of its own for `n` onto the back buffer and presents it.
    static void Frame(int n) {
        screen.Fill(1, 10);
        screen.FillRect(1, (n * 13) % 280, (n * 7) % 200, 40, 40, BYTE(100 + n));
        screen.Present();
    }
    void CheckPicture(int width, int height);
    [[noreturn]] void RecordWithLimitedFiles(const std::string& gif, const std::string& png);

    std::string dir_;
};

// What a viewer of the recording shows at centisecond `cs`.
const Picture* At(const Animation& a, int cs) {
    int start = 0;
    for (const Picture& p : a.pictures) {
        if (cs < start + p.delay) return &p;
        start += p.delay;
    }
    return nullptr;
}

int Total(const Animation& a) {
    int total = 0;
    for (const Picture& p : a.pictures) total += p.delay;
    return total;
}

int Cs(DWORD ms) { return int((ms + 5) / 10); }

// The recording's clock (from the host's log of shown frames, relative to
// `start`, the recording ending at `end`): at each tick, every 20 ms, the
// recording shows the newest frame shown by then, pixels and palette; a new
// image only where the picture changes, each lasting 2 centiseconds or more,
// the delays adding up to the time recorded.
void ExpectTicks(const Animation& a, const std::vector<host::NullHost::Shown>& shown, DWORD start, DWORD end) {
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(a.pictures.empty());
    const int total = Total(a);
    ASSERT_EQ(total, Cs(end - start));
    for (size_t i = 0; i < a.pictures.size(); ++i) {
        const Picture& p = a.pictures[i];
        EXPECT_GE(p.delay, 2) << "image " << i;
        if (i > 0) {
            EXPECT_FALSE(p.palette == a.pictures[i - 1].palette && p.pixels == a.pictures[i - 1].pixels)
                << "image " << i << " repeats the one before";
        }
    }
    // The last tick's picture is kept only when it is shown 2 centiseconds.
    for (int tick = 0; 2 * tick + 2 <= total; ++tick) {
        const DWORD t = start + DWORD(20 * tick);
        const host::NullHost::Shown* now = nullptr;
        for (const auto& frame : shown)
            if (DWORD(frame.time - start) <= DWORD(t - start)) now = &frame;
        SCOPED_TRACE("tick " + std::to_string(tick));
        ASSERT_NE(now, nullptr);
        const Picture* p = At(a, 2 * tick);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->width, now->width);
        ASSERT_TRUE(SamePixels(now->pixels, p->pixels, p->width));
        ASSERT_TRUE(p->palette == ToRgb(now->palette));
    }
}

// The picture taken mid-fade: the indexes shown and the palette as shown, not
// the master colours.
void Capture::CheckPicture(int width, int height) {
    Frame(4);
    pal.SetBrightness(0, 255, -100);
    const std::string path = Path("shot.png");
    ASSERT_EQ(SaveScreenPictureA(path.c_str()), TRUE);
    Picture p;
    std::string why;
    ASSERT_TRUE(image_files::ReadPng(path, &p, &why)) << why;
    EXPECT_EQ(p.width, width);
    EXPECT_EQ(p.height, height);
    EXPECT_TRUE(SamePixels(Host().lastPixels, p.pixels, p.width));
    EXPECT_TRUE(p.palette == ToRgb(Host().lastPalette));
    EXPECT_EQ(p.palette[3 * 200], 100);  // 200 - 100: the fade shows
}

TEST_F(Capture, PictureInFullScreenIsTheDisplay) {
    OpenColours(1);
    CheckPicture(320, 240);
}

TEST_F(Capture, PictureWindowedIsTheWindowsPartOfTheDesktop) {
    Host().windowRect = {100, 50, 100 + 326, 50 + 264};
    OpenColours(0);
    CheckPicture(326, 264);
    // The display's picture lies inside it at the window offset.
    EXPECT_EQ(Host().lastPixels[size_t(71 - 50) * 326 + (103 - 100)], Pixel(1, 0, 0));
}

TEST_F(Capture, RecordingTakesWhatIsShownAtEachTickThroughAFade) {
    // Frames of their own at 60 Hz, a frame shown twice, a frame replaced in
    // the same millisecond, then a fade out and in (every step a palette of
    // its own, shown at once, a few milliseconds apart).
    OpenColours();
    seam::UseFakeClock(100000);
    Host().keepShown = true;
    Frame(0);
    const DWORD start = seam::Clock();
    const std::string path = Path("rec.gif");
    ASSERT_EQ(StartScreenRecordingA(path.c_str()), TRUE);
    const DWORD steps[] = {16, 17, 17, 16, 17, 17, 16, 17, 17, 33};
    int n = 1;
    for (DWORD step : steps) {
        seam::SetClock(seam::Clock() + step);
        Frame(n++);
    }
    seam::SetClock(seam::Clock() + 40);
    Frame(n - 1);  // the same picture again
    seam::SetClock(seam::Clock() + 20);
    Frame(n++);
    Frame(n++);  // replaces the one before at once
    seam::SetClock(seam::Clock() + 30);
    seam::OnClockRead([](DWORD now) { seam::SetClock(now + 1); });
    pal.FadeDown(0, -255, 32, 16);
    pal.FadeUp(-255, 0, 64, 16);
    seam::OnClockRead(nullptr);
    seam::SetClock(seam::Clock() + 50);
    const DWORD end = seam::Clock();
    ASSERT_EQ(StopScreenRecording(), TRUE);

    Animation a;
    std::string why;
    ASSERT_TRUE(image_files::ReadGif(path, &a, &why)) << why;
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 240);
    EXPECT_TRUE(a.loops);
    EXPECT_TRUE(a.global == ToRgb(Host().shown[0].palette));
    ExpectTicks(a, Host().shown, start, end);
    // Fewer images than frames: some came faster than the ticks.
    EXPECT_LT(a.pictures.size(), Host().shown.size());
    // Faded steps carry tables of their own; the square moving on an unchanged
    // background is only its rectangle.
    EXPECT_GE(a.localTables, 2);
    EXPECT_GE(a.partialImages, 5);
}

TEST_F(Capture, RecordsFiftyTimesASecondAtAnyFrameRate) {
    // One second at each frame rate: every image is a frame shown, none is
    // shown twice, and a frame rate above 50 records at 50 (at 60, one frame
    // in six is left out).
    struct Case {
        int fps;
        size_t images;
    };
    const Case cases[] = {{60, 50}, {50, 50}, {144, 50}, {30, 30}, {24, 24}};
    OpenColours();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " frames a second");
        seam::UseFakeClock(5000);
        Host().shown.clear();
        Host().keepShown = true;
        Frame(0);
        const std::string path = Path(("rate-" + std::to_string(c.fps) + ".gif").c_str());
        ASSERT_EQ(StartScreenRecordingA(path.c_str()), TRUE);
        for (int i = 1; i < c.fps; ++i) {
            seam::SetClock(DWORD(5000 + (i * 1000 + c.fps / 2) / c.fps));
            Frame(i);
        }
        seam::SetClock(6000);
        ASSERT_EQ(StopScreenRecording(), TRUE);
        Animation a;
        std::string why;
        ASSERT_TRUE(image_files::ReadGif(path, &a, &why)) << why;
        EXPECT_EQ(a.pictures.size(), c.images);
        ExpectTicks(a, Host().shown, 5000, 6000);
    }
}

TEST_F(Capture, RecordingStartedBeforeAnythingIsShownBeginsWithTheFirstFrame) {
    seam::UseFakeClock(0);
    const std::string path = Path("early.gif");
    ASSERT_EQ(StartScreenRecordingA(path.c_str()), TRUE);
    seam::SetClock(30);
    OpenColours();  // shows its cleared picture
    Frame(1);
    seam::SetClock(80);
    ASSERT_EQ(StopScreenRecording(), TRUE);
    Animation a;
    std::string why;
    ASSERT_TRUE(image_files::ReadGif(path, &a, &why)) << why;
    ASSERT_FALSE(a.pictures.empty());
    EXPECT_EQ(Total(a), 5);  // from the first frame (30 ms) to the end
    EXPECT_TRUE(SamePixels(Host().lastPixels, a.pictures.back().pixels, 320));
}

TEST_F(Capture, FailuresAreReportedWithoutAFileLeft) {
    OpenColours();
    Frame(1);
    const std::string dirAsFile = Path("");
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"no such directory", Path("missing/shot")},
        {"a directory", dirAsFile},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* ext : {".png", ".gif"}) {
            const std::string path = c.path.empty() || c.path == dirAsFile ? c.path : c.path + ext;
            testing::internal::CaptureStderr();
            const BOOL ok = ext[1] == 'p' ? SaveScreenPictureA(path.c_str()) : StartScreenRecordingA(path.c_str());
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(ok, FALSE) << ext;
            EXPECT_NE(err.find("qz: cannot write"), std::string::npos) << err;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(SaveScreenPictureA(nullptr), FALSE);
    EXPECT_EQ(StartScreenRecordingA(nullptr), FALSE);

    // Out of turn: stop with none running, a second start, a picture before
    // anything is shown.
    testing::internal::CaptureStderr();
    EXPECT_EQ(StopScreenRecording(), FALSE);
    const std::string one = Path("one.gif"), two = Path("two.gif");
    EXPECT_EQ(StartScreenRecordingA(one.c_str()), TRUE);
    EXPECT_EQ(StartScreenRecordingA(two.c_str()), FALSE);
    EXPECT_FALSE(fs::exists(two));
    EXPECT_EQ(StopScreenRecording(), TRUE);
    host::Use(std::make_unique<host::NullHost>());
    EXPECT_EQ(SaveScreenPictureA(Path("none.png").c_str()), FALSE);
    EXPECT_FALSE(fs::exists(Path("none.png")));
    testing::internal::GetCapturedStderr();
}

// Records noise with files limited to 20 kB: the recording fails part way,
// the picture at once; neither leaves a file. Ends with status 0 when so.
void Capture::RecordWithLimitedFiles(const std::string& gif, const std::string& png) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20000, 20000};
    setrlimit(RLIMIT_FSIZE, &limit);
    OpenColours();
    seam::UseFakeClock(0);
    std::srand(7);
    const BOOL started = StartScreenRecordingA(gif.c_str());
    for (int n = 0; n < 20; ++n) {
        seam::SetClock(DWORD(n * 20));
        screen.Lock(1);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) lockedBits[1][y * lockedPitch[1] + x] = BYTE(std::rand());
        screen.Unlock(1);
        screen.Present();
    }
    const BOOL stopped = StopScreenRecording();
    const BOOL saved = SaveScreenPictureA(png.c_str());
    const bool gone = !fs::exists(gif) && !fs::exists(png);
    std::exit(started == TRUE && stopped == FALSE && saved == FALSE && gone ? 0 : 3);
}

TEST_F(Capture, WriteFailingMidwayRemovesThePartialFile) {
    const std::string gif = Path("big.gif"), png = Path("big.png");
    EXPECT_EXIT(RecordWithLimitedFiles(gif, png), testing::ExitedWithCode(0), "qz: cannot write .*big.gif");
}

TEST_F(Capture, RecordingOpenAtTheEndIsFinished) {
    // Every end of the program is a process exit; the recording is whole.
    struct Case {
        const char* what;
        void (*end)();
    };
    const Case cases[] = {
        {"Quit", [] { Quit(); }},
        {"ErrorExit", [] { ErrorExit("\x82\xa0"); }},
        {"quit message",
         [] {
             PostQuitMessage(0);
             WaitFor(10);
         }},
        {"closed window",
         [] {
             host::Null()->Script(WM_CLOSE, 0, 0);
             WaitFor(10);
         }},
    };
    // The child of a death test runs the test again up to its own case: each
    // case has a file of its own, at a path the child shares with us.
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / ("capture-end-" + std::to_string(paths.size()) + ".gif");
        paths.push_back(path);
        EXPECT_EXIT(
            {
                HINSTANCE prev = nullptr;
                int show = SW_SHOWDEFAULT;
                if (CreateMainWindow(&prev, &show) != 1) std::exit(3);
                OpenColours();
                seam::UseFakeClock(0);
                StartScreenRecordingA(path.c_str());
                for (int n = 0; n < 5; ++n) {
                    seam::SetClock(DWORD(n * 17));
                    Frame(n);
                }
                seam::SetClock(100);
                c.end();
            },
            testing::ExitedWithCode(1), "");
        Animation a;
        std::string why;
        EXPECT_TRUE(image_files::ReadGif(path, &a, &why)) << why;
        // The five frames, then what the end shows (the display cleared by
        // Quit and ErrorExit) for no time.
        EXPECT_EQ(a.pictures.size(), 5u);
        EXPECT_EQ(Total(a), 10);
    }
    for (const std::string& path : paths) fs::remove(path);
}

TEST_F(Capture, KeysWriteNewlyNamedFiles) {
    OpenColours();
    Frame(2);
    const fs::path was = fs::current_path();
    fs::current_path(dir_);
    host::Capture& capture = Host().capture;
    testing::internal::CaptureStderr();
    capture.Key(false);
    seam::UseFakeClock(0);
    capture.Key(true);
    seam::SetClock(100);
    Frame(3);
    seam::SetClock(150);
    capture.Key(true);
    const std::string err = testing::internal::GetCapturedStderr();
    fs::current_path(was);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u) << err;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // qz-YYYYMMDD-HHMMSS.gif / .png
        EXPECT_EQ(name.size(), 22u);
        EXPECT_EQ(name.rfind("qz-20", 0), 0u);
        EXPECT_EQ(name[11], '-');
        EXPECT_NE(err.find("qz: wrote " + name), std::string::npos) << err;
    }
    Picture p;
    std::string why;
    EXPECT_TRUE(image_files::ReadPng(dir_ + "/" + names[1], &p, &why)) << why;
    Animation a;
    ASSERT_TRUE(image_files::ReadGif(dir_ + "/" + names[0], &a, &why)) << why;
    EXPECT_EQ(a.pictures.size(), 2u);
    EXPECT_EQ(Total(a), 15);

    // A name that is taken gets -1, -2, ...
    const std::time_t when = 1700000000;  // a second no other file of this test has
    std::vector<std::string> made;
    fs::current_path(dir_);
    for (int i = 0; i < 3; ++i) {
        std::string name;
        const int fd = host::CreateNamedFile("png", when, &name);
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
        made.push_back(name);
    }
    fs::current_path(was);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1], made[0].substr(0, 18) + "-1.png");
    EXPECT_EQ(made[2], made[0].substr(0, 18) + "-2.png");
}

}  // namespace
