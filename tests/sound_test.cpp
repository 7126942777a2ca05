// DirectSound buffers and PlaySoundA on the one mixer, sample for sample: the
// gain law, saturation, resampling, loops, cursors, ramps, fades, duplicates,
// status, locks and every refusal. The null host's clock stands still, so
// only the test renders.
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "support/sound.h"

namespace {

// A waveform that starts and ends silent (so that no fade applies).
std::vector<int> Wave16(int count, int channels, int seed = 7) {
    // The vector starts all zero and the loop covers only indices from one frame in to one frame
    // before the end, so the first and last frames stay silent; for 500 stereo frames it fills
    // indices 2 to 997 of 1000.
    std::vector<int> s(std::size_t(count * channels));
    std::uint32_t x = std::uint32_t(seed);
    for (std::size_t i = std::size_t(channels); i + std::size_t(channels) < s.size(); ++i) {
        // A linear congruential step: the top 16 bits, taken as int16_t, span -32768 to 32767, and
        // one seed always gives the same waveform, which the resampling test relies on when it
        // builds a second buffer.
        x = x * 1103515245u + 12345u;
        s[i] = int(std::int16_t(x >> 16));
    }
    return s;
}

std::vector<int> Constant(int count, int value) {
    std::vector<int> s(std::size_t(count), value);
    // Only the first frame is zeroed: the last frame keeps the value, so a one-shot made from this
    // still ends on a non-silent frame.
    s[0] = 0;  // starts silent: no fade-in
    return s;
}

// Buffers made without these flags answer SetVolume, SetPan and SetFrequency, and their getters,
// with DSERR_CONTROLUNAVAIL, as the refusal test checks.
constexpr DWORD kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

DWORD Status(IDirectSoundBuffer* b) {
    // The sentinel keeps a call that writes nothing from passing as the status 0 that several
    // tests expect.
    DWORD s = 0xDEAD;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
}

DWORD PlayCursor(IDirectSoundBuffer* b) {
    DWORD play = 0xDEAD;
    // A null write-cursor pointer is accepted; the value is the play cursor in bytes, not frames.
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    return play;
}

// ---- samples ----------------------------------------------------------------------

TEST_F(SoundTest, AtTheOutputRateVolumeZeroPanZeroIsBitExact) {
    // 500 stereo frames are 1000 samples; Render(600) gives 600 interleaved frames, so the last
    // 200 samples must be silence after the one-shot ends.
    const std::vector<int> stereo = Wave16(500, 2);
    IDirectSoundBuffer* a = Buffer(0, 48000, 2, 16, stereo);
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    std::vector<std::int16_t> out = Render(600);
    // The rate equals the output rate and volume 0 is unity gain, so every sample must match
    // exactly, with no interpolation or rounding.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[std::size_t(i)], stereo[std::size_t(i)]) << "sample " << i;
    for (int i = 1000; i < 1200; ++i) ASSERT_EQ(out[std::size_t(i)], 0) << "after the end, sample " << i;
    a->Release();

    // 8-bit mono: (s - 128) * 256 on both sides.
    std::vector<int> bytes(300);
    // Entry 0 is 128, the silent value of unsigned 8-bit audio, so no fade-in applies; for i = 1
    // the byte is 37 and the expected output is (37 - 128) * 256 = -23296 on both channels.
    for (int i = 0; i < 300; ++i) bytes[std::size_t(i)] = i == 0 ? 128 : (i * 37) & 0xFF;
    IDirectSoundBuffer* b = Buffer(0, 48000, 1, 8, bytes);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Render(300);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(out[std::size_t(2 * i)], (bytes[std::size_t(i)] - 128) * 256) << "frame " << i;
        ASSERT_EQ(out[std::size_t(2 * i + 1)], (bytes[std::size_t(i)] - 128) * 256) << "frame " << i;
    }
    b->Release();
}

TEST_F(SoundTest, GainsFollowTheLawWithinOneUnit) {
    struct Case {
        LONG volume, pan;
        int sample;
    };
    // Volume is in hundredths of a decibel from 0 down to -10000, and pan runs from -10000 (left)
    // to 10000 (right); the cases include both limits and values one step inside them.
    const Case cases[] = {{0, 0, 32767},       {-1, 0, 32767},        {-600, 0, -32768},  {-2000, 0, 20000},
                          {-4321, 0, -12345},  {-10000, 0, 32767},    {0, -10000, 32767}, {0, 10000, -32768},
                          {-300, -700, 25000}, {-300, 700, -25000},   {-9999, 1, 1},      {-1234, -5678, 30001},
                          {0, 1, 32767},       {-5000, -5000, 32767}, {-50, 50, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " sample " << c.sample);
        IDirectSoundBuffer* b = Buffer(kAllControls, 48000, 1, 16, Constant(64, c.sample));
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        const std::vector<std::int16_t> out = Render(32);
        // The expected gain is 10^((volume - attenuation) / 2000), where a positive pan attenuates
        // only the left side and a negative pan only the right; for volume -300 and pan 700 with
        // -25000, left is -25000 * 10^-0.5, about -7906, and right is -25000 * 10^-0.15, about
        // -17699.
        const double left = c.sample * std::pow(10.0, (c.volume - std::max<LONG>(c.pan, 0)) / 2000.0);
        const double right = c.sample * std::pow(10.0, (c.volume - std::max<LONG>(-c.pan, 0)) / 2000.0);
        // Frame 0 is skipped because Constant makes it silent.
        for (int i = 1; i < 32; ++i) {
            ASSERT_LE(std::abs(out[std::size_t(2 * i)] - left), 1.0) << "left, frame " << i;
            ASSERT_LE(std::abs(out[std::size_t(2 * i + 1)] - right), 1.0) << "right, frame " << i;
        }
        b->Release();
    }
}

TEST_F(SoundTest, VoicesSumAndSaturate) {
    struct Case {
        int a, b, expected;
    };
    // Voices are added and the sum is clamped to the int16_t range rather than wrapped: 30000 +
    // 30000 gives 32767, and opposite values cancel to exactly 0.
    const Case cases[] = {{30000, 30000, 32767}, {-30000, -30000, -32768}, {30000, -30000, 0}, {1000, 2345, 3345}};
    for (const Case& c : cases) {
        IDirectSoundBuffer* x = Buffer(0, 48000, 1, 16, Constant(16, c.a));
        IDirectSoundBuffer* y = Buffer(0, 48000, 1, 16, Constant(16, c.b));
        x->Play(0, 0, 0);
        y->Play(0, 0, 0);
        const std::vector<std::int16_t> out = Render(8);
        // Starting at index 2 skips frame 0, which both sources leave silent; mono goes to both
        // channels, so every later sample holds the same sum.
        for (int i = 2; i < 16; ++i) EXPECT_EQ(out[std::size_t(i)], c.expected) << c.a << " + " << c.b;
        x->Release();
        y->Release();
    }
}

TEST_F(SoundTest, ResamplingCarriesThePositionAcrossBlocks) {
    // Whatever the blocks the host pulls, the same samples and the same cursor:
    // after n output frames the play cursor is floor(n * f / 48000) frames.
    const DWORD rates[] = {100, 8000, 11025, 22050, 44100, 48000, 96000, 123457, 200000};
    // The 24 pulls go through these sizes four times each, 19804 frames in all, so position
    // carry-over is tested at both tiny and large block edges.
    const int blocks[] = {1, 7, 512, 333, 4096, 2};
    for (DWORD rate : rates) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const int frames = 40000;
        IDirectSoundBuffer* b = Buffer(0, rate, 1, 16, Wave16(frames, 1));
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        std::vector<std::int16_t> pieces;
        std::uint64_t rendered = 0;
        for (int i = 0; i < 24; ++i) {
            const int n = blocks[i % 6];
            const std::vector<std::int16_t> part = Render(n);
            pieces.insert(pieces.end(), part.begin(), part.end());
            rendered += std::uint64_t(n);
            // The expected byte cursor is floor(rendered * rate / 48000) wrapped to the loop and
            // doubled for 16-bit mono; at 44100 Hz after the first two blocks (8 frames), 8 *
            // 44100 / 48000 = 7.35 gives frame 7, or byte 14.
            ASSERT_EQ(PlayCursor(b), DWORD(rendered * rate / 48000 % frames) * 2) << "after " << rendered;
        }
        b->Release();
        // The same seed makes the same samples, so rendering everything in one pull must equal the
        // pieces joined together: block boundaries must not change the output.
        IDirectSoundBuffer* again = Buffer(0, rate, 1, 16, Wave16(frames, 1));
        ASSERT_EQ(again->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<std::int16_t> whole = Render(int(rendered));
        ASSERT_EQ(whole, pieces);
        again->Release();
    }
}

TEST_F(SoundTest, HalfRateInterpolatesBetweenFrames) {
    const std::vector<int> s = {0, 1000, -1000, 20000, -32768, 32767, 0, 5};
    // At 24000 Hz each source frame lasts two output frames; out[4k] is the left sample of output
    // frame 2k and out[4k + 2] that of frame 2k + 1.
    IDirectSoundBuffer* b = Buffer(0, 24000, 1, 16, s);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<std::int16_t> out = Render(16);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(out[std::size_t(4 * k)], s[std::size_t(k)]) << "frame " << 2 * k << " is the source frame";
        if (k + 1 < 8) {
            // The frame in between is linearly interpolated: for k = 2 it is (-1000 + 20000) / 2 =
            // 9500, within one unit for rounding.
            const double mid = (s[std::size_t(k)] + s[std::size_t(k + 1)]) / 2.0;
            EXPECT_LE(std::abs(out[std::size_t(4 * k + 2)] - mid), 1.0) << "frame " << 2 * k + 1 << " between";
        }
    }
    b->Release();
}

TEST_F(SoundTest, LoopsWithoutAGap) {
    // 100 stereo frames are 200 samples, so output sample i must equal source sample i % 200 with
    // no gap or repeat at the seam.
    const std::vector<int> s = Wave16(100, 2);
    IDirectSoundBuffer* b = Buffer(0, 48000, 2, 16, s);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<std::int16_t> out = Render(1000);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(out[std::size_t(i)], s[std::size_t(i % 200)]) << "sample " << i;
    // 1000 output frames are exactly ten passes, so the looping buffer is still playing and its
    // cursor is back at 0.
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(PlayCursor(b), 0u);
    b->Release();
}

// ---- play, stop, cursors, status -------------------------------------------------------

TEST_F(SoundTest, PlayStopAndCursors) {
    const std::vector<int> s = Wave16(1000, 1);
    IDirectSoundBuffer* b = Buffer(0, 48000, 1, 16, s);
    // A new buffer reports status 0 until Play.
    EXPECT_EQ(Status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING) << "playing from the Play call on, before any sample";
    Render(300);
    DWORD play, write;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // 300 frames of 16-bit mono are 600 bytes; the write cursor leads by 257 frames, 514 bytes,
    // giving 1114.
    EXPECT_EQ(play, 600u);
    EXPECT_EQ(write, 600u + (256 + 1) * 2) << "the write cursor leads by a block and a frame";

    // Stop keeps the play cursor; Play resumes there.
    ASSERT_EQ(b->Stop(), DS_OK);
    // Stop takes effect at once: status is 0 before any rendering, and the next Render(100) leaves
    // the cursor at 600.
    EXPECT_EQ(Status(b), 0u) << "not playing once Stop returns";
    Render(100);
    EXPECT_EQ(PlayCursor(b), 600u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<std::int16_t> out = Render(10);
    // Ten more frames after resuming add 20 bytes, from 600 to 620.
    EXPECT_EQ(PlayCursor(b), 620u);

    // Play on a playing buffer keeps its place; the newest flags win.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(PlayCursor(b), 620u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);

    // A one-shot that plays out stops with its cursor at 0 and plays again
    // from the start.
    Render(690);
    EXPECT_EQ(Status(b), 0u);
    EXPECT_EQ(PlayCursor(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Render(3);
    // out[2] and out[4] are the left samples of frames 1 and 2: playing again restarts from the
    // first frame.
    EXPECT_EQ(out[2], s[1]);
    EXPECT_EQ(out[4], s[2]);

    // SetCurrentPosition: in bytes, down to a whole frame.
    ASSERT_EQ(b->SetCurrentPosition(1001), DS_OK);
    EXPECT_EQ(PlayCursor(b), 1000u);
    EXPECT_EQ(b->SetCurrentPosition(2000), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(SoundTest, LocksWrapAtTheEnd) {
    // 400 samples of 16-bit stereo are 200 frames of 4 bytes, 800 bytes in all.
    IDirectSoundBuffer* b = Buffer(0, 48000, 2, 16, std::vector<int>(400));  // 800 bytes
    std::uint8_t* base = b->memory();
    struct Case {
        DWORD offset, bytes, flags;
        HRESULT result;
        long first;  // offset of the first pointer
        DWORD n1, n2;
    };
    // A lock past the end wraps: 300 bytes at 700 give 100 at the end and 200 from the start;
    // DSBLOCK_ENTIREBUFFER ignores the size and splits all 800 bytes at the offset, 760 + 40;
    // DSBLOCK_FROMWRITECURSOR ignores the offset and starts at the write cursor, 257 frames * 4
    // bytes = 1028, or 228 after wrapping; an offset of 800 or more, a size over 800 or a size of
    // 0 is refused.
    const Case cases[] = {
        {0, 800, 0, DS_OK, 0, 800, 0},
        {100, 200, 0, DS_OK, 100, 200, 0},
        {700, 300, 0, DS_OK, 700, 100, 200},
        {799, 800, 0, DS_OK, 799, 1, 799},
        {40, 5, DSBLOCK_ENTIREBUFFER, DS_OK, 40, 760, 40},
        {0, 16, DSBLOCK_FROMWRITECURSOR, DS_OK, 228, 16, 0},
        {800, 4, 0, DSERR_INVALIDPARAM, -1, 0, 0},
        {0, 801, 0, DSERR_INVALIDPARAM, -1, 0, 0},
        {0, 0, 0, DSERR_INVALIDPARAM, -1, 0, 0},
    };
    // A looping buffer played 0 frames: the write cursor is 257 frames in.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes << " flags " << c.flags);
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.result);
        if (c.result != DS_OK) continue;
        EXPECT_EQ(static_cast<std::uint8_t*>(p1) - base, c.first);
        EXPECT_EQ(n1, c.n1);
        EXPECT_EQ(n2, c.n2);
        // The second pointer is the buffer's start only when the lock wraps, otherwise null.
        EXPECT_EQ(p2, c.n2 ? static_cast<void*>(base) : nullptr);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }
    void* p;
    DWORD n;
    // A null first pointer is refused, as is an Unlock whose pointer lies outside the buffer.
    EXPECT_EQ(b->Lock(0, 4, nullptr, &n, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(base + 801, 4, nullptr, 0), DSERR_INVALIDPARAM);
    // While marked lost, Lock and Play return DSERR_BUFFERLOST and the status shows it; Restore is
    // needed before the memory can be locked again.
    b->MarkLost();
    EXPECT_EQ(b->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(Status(b), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DS_OK);
    EXPECT_EQ(b->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DS_OK);
    b->Release();
}

TEST_F(SoundTest, DuplicatesShareMemoryAndKeepTheirOwnState) {
    // 200 frames of 10000, with frame 0 silent, in 400 bytes; the volume is set before duplicating
    // so the copy's starting volume can be checked.
    IDirectSoundBuffer* a = Buffer(kAllControls, 48000, 1, 16, Constant(200, 10000));
    ASSERT_EQ(a->SetVolume(-600), DS_OK);
    IDirectSoundBuffer* d = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(a, &d), DS_OK);
    LONG volume;
    ASSERT_EQ(d->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -600) << "starts with the original's volume";
    ASSERT_EQ(d->SetVolume(0), DS_OK);
    ASSERT_EQ(d->SetPan(DSBPAN_LEFT), DS_OK);
    ASSERT_EQ(a->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -600) << "the original keeps its own";

    // Memory written through the original plays from the duplicate.
    void* p;
    DWORD n;
    // Byte offset 20 is frame 10; the bytes 0x39, 0x30 read little-endian are 0x3039 = 12345.
    ASSERT_EQ(a->Lock(20, 2, &p, &n, nullptr, nullptr, 0), DS_OK);
    static_cast<std::uint8_t*>(p)[0] = 0x39;
    static_cast<std::uint8_t*>(p)[1] = 0x30;  // 12345
    a->Unlock(p, n, nullptr, 0);
    ASSERT_EQ(d->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(a), 0u) << "own play state";
    std::vector<std::int16_t> out = Render(20);
    EXPECT_EQ(out[2 * 10], 12345);
    // DSBPAN_LEFT attenuates the right side by 10000 hundredths of a decibel, and 12345 * 10^-5
    // rounds to 0.
    EXPECT_EQ(out[2 * 10 + 1], 0) << "panned hard left";
    EXPECT_EQ(out[2 * 11], 10000);

    // Both at once: two voices of one sample.
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    // The duplicate has played 20 frames and is on its frame 20, while the original begins at its
    // silent frame 0, so frame 0 holds the duplicate alone.
    out = Render(2);
    // 10000 at -600 is 10000 * 10^-0.3, about 5012; on frame 1 the left side is the two voices
    // added and the right side the original alone, since the duplicate is panned hard left.
    const double a600 = 10000 * std::pow(10.0, -600 / 2000.0);
    EXPECT_EQ(out[0], 10000) << "the original starts silent";
    EXPECT_LE(std::abs(out[2] - (10000 + a600)), 1.0);
    EXPECT_LE(std::abs(out[3] - a600), 1.0);
    a->Release();
    // Releasing the original leaves the duplicate playing the shared memory.
    EXPECT_EQ(Status(d), DSBSTATUS_PLAYING) << "the duplicate outlives the original";
    d->Release();
    IDirectSoundBuffer* none = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(nullptr, &none), DSERR_INVALIDPARAM);
}

TEST_F(SoundTest, VolumeAndPanChangesRampWithoutAJump) {
    IDirectSoundBuffer* b = Buffer(kAllControls, 48000, 1, 16, Constant(2000, 20000));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Ten frames pass the silent first frame, so the changes below start from full level.
    Render(10);
    // Right ends at 20000 * 10^-1 = 2000; the pan of 3000 takes left to 20000 * 10^(-5000 / 2000),
    // which rounds to 63.
    ASSERT_EQ(b->SetVolume(-2000), DS_OK);  // to 2000
    ASSERT_EQ(b->SetPan(3000), DS_OK);      // left further down
    const std::vector<std::int16_t> out = Render(400);
    for (int i = 1; i < 400; ++i) {
        ASSERT_LE(out[std::size_t(2 * i)], out[std::size_t(2 * i - 2)]) << "left falls steadily, frame " << i;
        // No frame may fall by more than 20000 / 256 + 2 = 80, so the drop of nearly 20000 is
        // spread over at least about 250 frames rather than made at once.
        ASSERT_LE(std::abs(out[std::size_t(2 * i)] - out[std::size_t(2 * i - 2)]), 20000 / 256 + 2) << "frame " << i;
    }
    // From sound::kRampFrames on, the gains have settled and the output must equal the law
    // exactly.
    for (int i = sound::kRampFrames; i < 400; ++i) {
        EXPECT_EQ(out[std::size_t(2 * i)], std::lround(20000 * std::pow(10.0, -5000 / 2000.0))) << "frame " << i;
        EXPECT_EQ(out[std::size_t(2 * i + 1)], 2000) << "frame " << i;
    }
    b->Release();
}

TEST_F(SoundTest, StartsAndStopsMidWaveFadeWithinFiveMilliseconds) {
    // Every frame is 16000, frame 0 included, so a fade-in applies here.
    std::vector<int> s(4000, 16000);  // not silent from its first frame
    IDirectSoundBuffer* b = Buffer(0, 48000, 1, 16, s);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<std::int16_t> out = Render(1000);
    // The first output frame is below 16000 / 64 = 250; the left samples then rise without ever
    // falling.
    EXPECT_LT(out[0], 16000 / 64) << "fades in";
    for (int i = 1; i < 1000; ++i) ASSERT_GE(out[std::size_t(2 * i)], out[std::size_t(2 * i - 2)]);
    // 240 frames at 48000 Hz are 5 ms, after which the output is the source exactly.
    for (int i = 240; i < 1000; ++i) ASSERT_EQ(out[std::size_t(2 * i)], 16000) << "exact after 5 ms, frame " << i;

    ASSERT_EQ(b->Stop(), DS_OK);
    // 1000 frames of 16-bit mono give a cursor of 2000 bytes, and the fade-out that follows Stop
    // leaves it there.
    EXPECT_EQ(PlayCursor(b), 2000u);
    out = Render(300);
    // The fade starts from the level that was playing, above 15750, and never rises.
    EXPECT_GT(out[0], 16000 - 16000 / 64) << "fades out from where it was";
    for (int i = 1; i < 300; ++i) ASSERT_LE(out[std::size_t(2 * i)], out[std::size_t(2 * i - 2)]);
    for (int i = 240; i < 300; ++i) ASSERT_EQ(out[std::size_t(2 * i)], 0) << "silent after 5 ms, frame " << i;
    EXPECT_EQ(PlayCursor(b), 2000u) << "the fade moves no cursor";
    b->Release();

    // A one-shot whose last frame is not silent fades out after it.
    IDirectSoundBuffer* shot = Buffer(0, 48000, 1, 16, std::vector<int>(500, -16000));
    ASSERT_EQ(shot->Play(0, 0, 0), DS_OK);
    out = Render(500);
    EXPECT_EQ(out[2 * 499], -16000);
    EXPECT_EQ(Status(shot), 0u);
    out = Render(300);
    for (int i = 1; i < 300; ++i) ASSERT_GE(out[std::size_t(2 * i)], out[std::size_t(2 * i - 2)]);
    for (int i = 240; i < 300; ++i) ASSERT_EQ(out[std::size_t(2 * i)], 0) << "silent after 5 ms, frame " << i;
    shot->Release();
}

// ---- refusals -----------------------------------------------------------------------

TEST_F(SoundTest, BufferDescriptionsAndControlsAreChecked) {
    struct Case {
        const char* what;
        // Each case gives the format fields, the byte size and the flags, with the result
        // CreateSoundBuffer must return.
        WORD tag, channels, bits, align;
        DWORD rate, bytes, flags;
        HRESULT result;
    };
    const Case cases[] = {
        {"PCM 16 stereo", 1, 2, 16, 4, 44100, 4096, 0, DS_OK},
        {"PCM 8 mono 100 Hz", 1, 1, 8, 1, 100, 4, 0, DS_OK},
        {"200,000 Hz", 1, 1, 16, 2, 200000, 64, 0, DS_OK},
        {"99 Hz", 1, 1, 16, 2, 99, 64, 0, DSERR_INVALIDPARAM},
        {"200,001 Hz", 1, 1, 16, 2, 200001, 64, 0, DSERR_INVALIDPARAM},
        {"not PCM", 3, 1, 32, 4, 44100, 64, 0, DSERR_BADFORMAT},
        {"24 bits", 1, 1, 24, 3, 44100, 60, 0, DSERR_BADFORMAT},
        {"3 channels", 1, 3, 16, 6, 44100, 60, 0, DSERR_BADFORMAT},
        {"wrong block", 1, 2, 16, 2, 44100, 64, 0, DSERR_INVALIDPARAM},
        {"3 bytes", 1, 1, 8, 1, 44100, 3, 0, DSERR_INVALIDPARAM},
        {"too big", 1, 1, 8, 1, 44100, DSBSIZE_MAX + 1, 0, DSERR_INVALIDPARAM},
        {"hardware and software", 1, 1, 8, 1, 44100, 64, DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE, DSERR_INVALIDPARAM},
        {"3D in stereo", 1, 2, 16, 4, 44100, 64, DSBCAPS_CTRL3D, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The average byte rate is always computed as rate * align, so only the fields a case sets
        // on purpose can be wrong.
        WAVEFORMATEX f{c.tag, c.channels, c.rate, c.rate * c.align, c.align, c.bits, 0};
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &f, GUID_NULL};
        // b starts non-null so that each refusal shows it writes null.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), c.result);
        if (c.result != DS_OK) {
            EXPECT_EQ(b, nullptr);
        }
        if (b) b->Release();
    }
    WAVEFORMATEX f{1, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 64, 0, &f, GUID_NULL};
    IDirectSoundBuffer* b = nullptr;
    // A non-null outer pointer is refused with DSERR_NOAGGREGATION.
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, reinterpret_cast<void*>(1)), DSERR_NOAGGREGATION);
    EXPECT_EQ(ds->CreateSoundBuffer(nullptr, &b, nullptr), DSERR_INVALIDPARAM);
    // A size of 12 matches neither description layout; the older, shorter DSBUFFERDESC1 size is
    // accepted.
    d.dwSize = 12;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
    d.dwSize = sizeof(DSBUFFERDESC1);
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK) << "the older, shorter description";

    // Controls that were not asked for, and values out of range.
    LONG l;
    DWORD w;
    // This buffer was created with no control flags, so each control call and its getter is
    // refused.
    EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->GetVolume(&l), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->GetPan(&l), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->GetFrequency(&w), DSERR_CONTROLUNAVAIL);
    b->Release();
    IDirectSoundBuffer* c = Buffer(kAllControls, 22050, 1, 16, std::vector<int>(64));
    // Volume must lie within -10000..0, pan within -10000..10000 and frequency within 100..200000.
    EXPECT_EQ(c->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(c->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(c->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(c->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(c->SetFrequency(200001), DSERR_INVALIDPARAM);
    EXPECT_EQ(c->SetFrequency(11025), DS_OK);
    EXPECT_EQ(c->GetFrequency(&w), DS_OK);
    EXPECT_EQ(w, 11025u);
    // DSBFREQUENCY_ORIGINAL returns the buffer to its creation rate, 22050.
    EXPECT_EQ(c->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(c->GetFrequency(&w), DS_OK);
    EXPECT_EQ(w, 22050u);
    // Play's first argument must be 0.
    EXPECT_EQ(c->Play(1, 0, 0), DSERR_INVALIDPARAM);
    WAVEFORMATEX got{};
    DWORD written = 0;
    EXPECT_EQ(c->GetFormat(&got, sizeof got, &written), DS_OK);
    // 18 bytes is the full WAVEFORMATEX, cbSize included.
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(got.nSamplesPerSec, 22050u);
    EXPECT_EQ(got.nAvgBytesPerSec, 44100u);
    c->Release();
}

TEST_F(SoundTest, CooperativeLevelsAndThePrimaryBuffer) {
    // A second device object, separate from the fixture's, starts with no cooperative level, so
    // buffer creation is refused until SetCooperativeLevel succeeds.
    IDirectSound* other = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DS_OK);
    WAVEFORMATEX f{1, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 64, 0, &f, GUID_NULL};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(other->CreateSoundBuffer(&d, &b, nullptr), DSERR_PRIOLEVELNEEDED) << "no level set";
    EXPECT_EQ(other->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    // Level 5 is not a known level, and a null window is refused.
    EXPECT_EQ(other->SetCooperativeLevel(window, 5), DSERR_INVALIDPARAM);
    ASSERT_EQ(other->SetCooperativeLevel(window, DSSCL_NORMAL), DS_OK);

    // A primary buffer is described with no size and no format.
    DSBUFFERDESC pd{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(other->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
    WAVEFORMATEX got{};
    ASSERT_EQ(primary->GetFormat(&got, sizeof got, nullptr), DS_OK);
    // Before SetFormat the primary reports 22050 Hz, 8-bit.
    EXPECT_EQ(got.nSamplesPerSec, 22050u);
    EXPECT_EQ(got.wBitsPerSample, 8);
    WAVEFORMATEX want{1, 2, 44100, 176400, 4, 16, 0};
    // Changing the primary's format needs DSSCL_PRIORITY; at DSSCL_NORMAL the same call is
    // refused.
    EXPECT_EQ(primary->SetFormat(&want), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(other->SetCooperativeLevel(window, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(primary->SetFormat(&want), DS_OK);
    ASSERT_EQ(primary->GetFormat(&got, sizeof got, nullptr), DS_OK);
    EXPECT_EQ(got.nSamplesPerSec, 44100u);
    EXPECT_EQ(got.nChannels, 2);
    // The primary only plays looping, and even at DSSCL_PRIORITY it refuses Lock and duplication.
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM) << "the primary plays looping";
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(primary), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    void* p;
    DWORD n;
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
    IDirectSoundBuffer* dup = nullptr;
    EXPECT_EQ(other->DuplicateSoundBuffer(primary, &dup), DSERR_INVALIDCALL);
    // A primary description with a non-zero size is refused.
    pd.dwBufferBytes = 64;
    IDirectSoundBuffer* bad = nullptr;
    EXPECT_EQ(other->CreateSoundBuffer(&pd, &bad, nullptr), DSERR_INVALIDPARAM);

    DSCAPS caps{};
    // GetCaps checks dwSize before filling the structure.
    EXPECT_EQ(other->GetCaps(&caps), DSERR_INVALIDPARAM);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(other->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 200000u);
    // Releasing the object releases the buffers it made (the primary too).
    ASSERT_EQ(other->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    // AddRef and Release return the new counts; the last Release drops the object, the secondary
    // buffer and the primary, three live objects in all.
    EXPECT_EQ(other->AddRef(), 2u);
    EXPECT_EQ(other->Release(), 1u);
    const int before = sound::LiveDsObjects();
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(sound::LiveDsObjects(), before - 3);
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheCallsFailSoftly) {
    // With no device, DirectSoundCreate writes null over the preset pointer and both PlaySoundA
    // and sndPlaySoundA return FALSE.
    Host().hasAudio = false;
    Host().audioOpen = false;
    IDirectSound* none = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &none, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(none, nullptr);
    const std::vector<std::uint8_t> wav = WavImage(48000, 1, 16, {0, 1, 2, 3});
    EXPECT_EQ(PlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), nullptr, SND_MEMORY | SND_ASYNC), FALSE);
    EXPECT_EQ(sndPlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), SND_MEMORY | SND_ASYNC), FALSE);
}

// ---- PlaySoundA ----------------------------------------------------------------------

TEST_F(SoundTest, PlaySoundPlaysOneSoundAtATime) {
    // Different seeds give two waveforms that can be told apart in the output.
    const std::vector<int> first = Wave16(300, 1, 1), second = Wave16(300, 1, 2);
    const std::vector<std::uint8_t> a = WavImage(48000, 1, 16, first), b = WavImage(48000, 1, 16, second);
    const LPCSTR wa = reinterpret_cast<LPCSTR>(a.data()), wb = reinterpret_cast<LPCSTR>(b.data());
    ASSERT_TRUE(PlaySoundA(wa, nullptr, SND_MEMORY | SND_ASYNC));
    std::vector<std::int16_t> out = Render(100);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[std::size_t(2 * i)], first[std::size_t(i)]);
    // SND_NOSTOP refuses while a sound plays; without it the new sound replaces the old one from
    // its first frame.
    EXPECT_FALSE(PlaySoundA(wb, nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP)) << "one is playing";
    ASSERT_TRUE(PlaySoundA(wb, nullptr, SND_MEMORY | SND_ASYNC)) << "replaces it";
    out = Render(300);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(out[std::size_t(2 * i)], second[std::size_t(i)]);
    // All 300 frames of the second sound have rendered, so SND_NOSTOP now finds nothing playing.
    EXPECT_TRUE(PlaySoundA(wa, nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP)) << "the last one has ended";
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0)) << "a null sound stops it";
    out = Render(10);
    for (std::int16_t v : out) ASSERT_EQ(v, 0);

    // Looping: until the next call.
    ASSERT_TRUE(sndPlaySoundA(wa, SND_MEMORY | SND_ASYNC | SND_LOOP));
    // 700 frames with SND_LOOP repeat the 300-frame sound, so frame i matches first[i % 300].
    out = Render(700);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(out[std::size_t(2 * i)], first[std::size_t(i % 300)]);
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, SND_PURGE));
    // SND_LOOP without SND_ASYNC is refused.
    EXPECT_FALSE(PlaySoundA(wa, nullptr, SND_MEMORY | SND_LOOP)) << "a loop needs SND_ASYNC";
}

TEST_F(SoundTest, PlaySoundFromFilesAndWhatItRefuses) {
    const std::string file = DataPath("wav/pcm16_mono.wav");
    // With no source flag the name is read as a file name; a missing file fails with or without
    // SND_NODEFAULT, and a float file is refused.
    EXPECT_TRUE(PlaySoundA(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(PlaySoundA(file.c_str(), nullptr, SND_ASYNC)) << "a name without flags is a file name";
    const std::string missing = DataPath("wav/missing.wav"), refused = DataPath("wav/float32.wav");
    EXPECT_FALSE(PlaySoundA(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(PlaySoundA(refused.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    // Aliases are refused, as is a memory image that is not a WAV image.
    EXPECT_FALSE(PlaySoundA("SystemAsterisk", nullptr, SND_ALIAS | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA("garbage", nullptr, SND_MEMORY | SND_ASYNC));

    // Synchronous: returns when the sound has played, on the host's clock.
    const std::vector<std::uint8_t> wav = WavImage(48000, 1, 16, Constant(4800, 1000));  // 100 ms
    // keepAudio keeps what the device renders in Host().audio, so the played samples can be read
    // back.
    Host().keepAudio = true;
    // SND_SYNC returns only after the sound has played on the host's clock: 4800 frames at 48000
    // Hz are 100 ms, and up to 2 ms more is allowed.
    const DWORD start = seam::Clock();
    ASSERT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), nullptr, SND_MEMORY | SND_SYNC));
    EXPECT_GE(seam::Clock() - start, 100u);
    EXPECT_LE(seam::Clock() - start, 102u);
    ASSERT_GE(Host().audio.size(), 2u * 4800);
    // The left sample of the last frame, 4799, must be the sound's value.
    EXPECT_EQ(Host().audio[2 * 4799], 1000);
}

// ---- threads -------------------------------------------------------------------------

TEST_F(SoundTest, CallsAreSafeAgainstTheAudioThread) {
    std::atomic<bool> done{false};
    // This thread pulls 512-frame blocks from the mixer, as a device's thread would, while the
    // main thread changes buffers under it; the test asserts nothing and passes only if the run
    // completes.
    std::thread audio([&] {
        std::int16_t block[2 * 512];
        while (!done) {
            sound::Mixer::Get().Render(block, 512);
            std::this_thread::yield();  // as a device's thread waits between blocks, the lock goes round
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Each pass uses a different rate and seed and plays looping on odd passes, so the mixer
        // sees buffers of many rates start and stop.
        IDirectSoundBuffer* b = Buffer(kAllControls, 22050 + DWORD(i), 2, 16, Wave16(256, 2, i));
        b->Play(0, 0, i % 2 ? DSBPLAY_LOOPING : 0);
        IDirectSoundBuffer* d = nullptr;
        ds->DuplicateSoundBuffer(b, &d);
        d->Play(0, 0, DSBPLAY_LOOPING);
        void *p1, *p2;
        DWORD n1, n2;
        // With both flags the lock covers the whole buffer from the write cursor and may wrap, so
        // the second part is filled when present.
        if (b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER) == DS_OK) {
            std::memset(p1, i, n1);
            if (p2) std::memset(p2, i, n2);
            b->Unlock(p1, n1, p2, n2);
        }
        // The buffer is released while its duplicate still plays, and the duplicate is stopped and
        // released after it.
        b->SetVolume(-i);
        b->SetFrequency(44100);
        b->Release();
        d->Stop();
        d->Release();
    }
    // The flag is set only after all 200 passes, and join waits for the thread's last block to
    // finish.
    done = true;
    audio.join();
}

}  // namespace
