/*
 * Sets up the sound tests' shared fixture and a WAV builder. SetUp starts the fake clock at 1000,
 * resets the sound module, registers a bare window class and creates a popup window whose handle
 * goes to a new DirectSound object at normal cooperative level. Buffer makes and fills secondary
 * buffers through that object, and Render pulls mixer output by hand. TearDown releases the object
 * before the live-object check. WavImage builds a whole WAV file in memory without the fixture.
 */
#include "support/sound.h"

#include <cstring>

namespace {
// Hands every message to the default handler; the window only supplies a handle for
// SetCooperativeLevel.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Appends the low `bytes` bytes of v, least significant first, e.g. Put(out, 0x1234, 2) appends
// 0x34 then 0x12.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
}  // namespace

void SoundTest::SetUp() {
    QzTest::SetUp();
    seam::UseFakeClock(1000);
    sound::Reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "sound";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, "sound", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(window, DSSCL_NORMAL), DS_OK);
}

void SoundTest::TearDown() {
    // Releasing the fixture's own reference first means only objects the test kept alive can make
    // the count below non-zero.
    if (ds) ds->Release();
    sound::Reset();
    EXPECT_EQ(sound::LiveDsObjects(), 0) << "DirectSound objects left alive";
    QzTest::TearDown();
}

IDirectSoundBuffer* SoundTest::Buffer(DWORD flags, DWORD rate, int channels, int bits,
                                      const std::vector<int>& samples) {
    // Block align is channels * bits / 8 and bytes per second is rate times that, e.g. 22050 Hz
    // 16-bit stereo gives 4 and 88200.
    WAVEFORMATEX f{WAVE_FORMAT_PCM,           WORD(channels), rate, rate * DWORD(channels * bits / 8),
                   WORD(channels * bits / 8), WORD(bits),     0};
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    // One sample slot per element, so `samples` holds every channel's values interleaved: four
    // 16-bit values make 8 bytes.
    d.dwBufferBytes = DWORD(samples.size() * std::size_t(bits / 8));
    d.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    // The failed EXPECT is already recorded; a null return lets the caller stop.
    if (!b) return nullptr;
    void* p;
    DWORD n;
    // DSBLOCK_ENTIREBUFFER ignores offset and size and returns the whole buffer in p and n.
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* bytes = static_cast<std::uint8_t*>(p);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (bits == 8) {
            bytes[i] = std::uint8_t(samples[i]);
        } else {
            // Little-endian; -2 is stored as 0xFE, 0xFF.
            bytes[2 * i] = std::uint8_t(samples[i] & 0xFF);
            bytes[2 * i + 1] = std::uint8_t((samples[i] >> 8) & 0xFF);
        }
    }
    EXPECT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    return b;
}

std::vector<std::int16_t> SoundTest::Render(int frames) {
    // Two values per frame, left then right.
    std::vector<std::int16_t> out(2 * std::size_t(frames));
    sound::Mixer::Get().Render(out.data(), frames);
    return out;
}

std::vector<std::uint8_t> WavImage(int rate, int channels, int bits, const std::vector<int>& samples) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * std::size_t(bits / 8));
    std::vector<std::uint8_t> w;
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after itself: "WAVE" (4), the fmt chunk header and body (24)
    // and the data header (8) make 36, plus the samples.
    Put(w, 36 + dataBytes, 4);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(w, 16, 4);
    Put(w, 1, 2);
    Put(w, std::uint32_t(channels), 2);
    Put(w, std::uint32_t(rate), 4);
    Put(w, std::uint32_t(rate * channels * bits / 8), 4);
    Put(w, std::uint32_t(channels * bits / 8), 2);
    Put(w, std::uint32_t(bits), 2);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    Put(w, dataBytes, 4);
    // Each sample takes bits / 8 little-endian bytes, so a negative 16-bit value keeps its
    // two's-complement low bytes.
    for (int s : samples) Put(w, std::uint32_t(s), bits / 8);
    return w;
}
