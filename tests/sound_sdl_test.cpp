// The SDL host's audio device, with SDL's own drivers: the disk driver writes
// every frame the device plays to a file, where a program's samples must be
// found exactly, soon after the call; with no driver the calls fail softly and
// quietly.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/host/sdl/sdl_host.h"
#include "platform/sound/wav.h"
#include "support/sound.h"

namespace {

class SdlSound : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        sound::Reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        path_ = testing::TempDir() + "qz_sound_" + std::to_string(getpid()) + ".raw";
    }
    void TearDown() override {
        host::Use(std::make_unique<host::NullHost>());  // closes SDL
        sound::Reset();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(path_.c_str());
        QzTest::TearDown();
    }
    std::string path_;
};

TEST_F(SdlSound, TheDiskDriverGetsTheSamplesExactlyAndSoon) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    host::Use(host::CreateSdlHost());

    // A distinctive sound, 100 ms at the output rate.
    std::vector<int> samples(4800);
    std::uint32_t x = 99;
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        x = x * 1103515245u + 12345u;
        samples[i] = int(std::int16_t(x >> 16)) | 1;  // never silent inside
    }
    const std::vector<std::uint8_t> wav = WavImage(48000, 1, 16, samples);
    // The device opens with the first call; the sound comes once it runs.
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    SDL_Delay(50);
    std::uint64_t atCall;
    {
        std::lock_guard<std::recursive_mutex> lock(sound::Mixer::Get().Mutex());
        atCall = sound::Mixer::Get().FramesRendered();
        ASSERT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), nullptr, SND_MEMORY | SND_ASYNC));
    }
    ds->Release();
    // Until it has played and the device has moved on a little.
    for (int i = 0; i < 500 && sound::Mixer::Get().FramesRendered() < atCall + 4800 + 2048; ++i) SDL_Delay(10);
    host::Use(std::make_unique<host::NullHost>());  // closes the device: the file is complete

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(sound::ReadFileBytes(path_.c_str(), &bytes));
    const auto* file = reinterpret_cast<const std::int16_t*>(bytes.data());
    const std::size_t frames = bytes.size() / 4;
    ASSERT_GT(frames, atCall + 4800);
    std::size_t start = 0;
    while (start < frames && file[2 * start] == 0) ++start;
    ASSERT_LT(start, frames) << "the sound never reached the device";
    --start;  // its first frame is silent
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(file[2 * (start + i)], samples[i]) << "left, frame " << i;
        ASSERT_EQ(file[2 * (start + i) + 1], samples[i]) << "right, frame " << i;
    }
    // From the call to the sound: it starts at the next block the device pulls.
    const std::int64_t latency = std::int64_t(start) - std::int64_t(atCall);
    RecordProperty("latency_frames", int(latency));
    EXPECT_GE(latency, 0);
    EXPECT_LE(latency, 25 * 48) << "more than 25 ms from the call to the sound";
}

TEST_F(SdlSound, WithoutADriverTheCallsFailQuietly) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    host::Use(host::CreateSdlHost());
    testing::internal::CaptureStderr();
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    const std::vector<std::uint8_t> wav = WavImage(48000, 1, 16, {0, 100, 200, 0});
    EXPECT_FALSE(PlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), nullptr, SND_MEMORY | SND_ASYNC));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
