/*
 * Parses RIFF WAVE images into a Wave. ReadWav walks the chunks to find the first fmt and data
 * chunks and checks the format. It then copies PCM frames, or decodes IMA or DecodeMs ADPCM blocks
 * into 16-bit little-endian samples. All multi-byte fields go through U16, S16 and U32, and all
 * output samples go through Put16. WavImageSize gives a caller who holds only a pointer the length
 * to pass, and ReadFileBytes loads a file for the same parser.
 */
#include "platform/sound/wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sound {

namespace {

constexpr int kPcm = 1, kMsAdpcm = 2, kImaAdpcm = 0x11, kExtensible = 0xFFFE;

// Little-endian whatever the host's order: bytes 0x34, 0x12 read as 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
// The same bits taken as signed, so bytes 0xFF, 0xFF read as -1.
std::int16_t S16(const std::uint8_t* p) { return std::int16_t(U16(p)); }
std::uint32_t U32(const std::uint8_t* p) { return std::uint32_t(U16(p)) | (std::uint32_t(U16(p + 2)) << 16); }

// Appends s low byte first; callers pass values already clamped to 16 bits.
void Put16(std::vector<std::uint8_t>& out, int s) {
    out.push_back(std::uint8_t(s & 0xFF));
    out.push_back(std::uint8_t((s >> 8) & 0xFF));
}

int Clamp16(int s) { return std::clamp(s, -32768, 32767); }

// ---- IMA ADPCM ----------------------------------------------------------------
const int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                           25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                           88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                           307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                           1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                           3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                           12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How far the step index moves for each nibble. The sign bit (8) does not matter: small magnitudes
// shrink the step and large ones grow it.
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
    int sample;
    int index;
    // The three magnitude bits add step/4, step/2 and step on top of step/8. For example, with
    // step 7 and nibble 5 the diff is 0 + 1 + 7 = 8, and the index moves up by 4.
    int Next(int nibble) {
        const int step = kImaSteps[index];
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        if (nibble & 8) diff = -diff;
        // Sample and index are both held in range, so no nibble sequence can overflow the sample
        // or read past the 89-entry table.
        sample = Clamp16(sample + diff);
        index = std::clamp(index + kImaIndex[nibble], 0, 88);
        return sample;
    }
};

// Each block starts with a 4-byte header per channel (first sample, step index), followed by whole
// 4-byte groups per channel. A blockAlign that does not fit that shape is refused. For example,
// stereo with blockAlign 2048 has an 8-byte header and 2040 bytes holding 255 groups of 8 bytes;
// that gives 1 + 255*8 = 2041 frames.
bool DecodeIma(const std::uint8_t* p, std::size_t size, int channels, int blockAlign, std::vector<std::uint8_t>& out) {
    const std::size_t header = std::size_t(4 * channels);
    if (blockAlign <= int(header) || (blockAlign - int(header)) % (4 * channels) != 0) return false;
    std::vector<int> frame(std::size_t(channels) * 8);
    // The last block may be shorter than blockAlign; a remnant too short for its header is
    // dropped.
    while (size >= header) {
        const std::size_t block = std::min<std::size_t>(size, std::size_t(blockAlign));
        // Each block's header restarts the predictor, so the state is fresh for every block; the
        // caller has already limited channels to 2.
        ImaState state[2];
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t* h = p + 4 * c;
            state[c].sample = S16(h);
            state[c].index = h[2];
            // An index beyond 88 would read past the step table, so the stream is refused.
            if (state[c].index > 88) return false;
        }
        for (int c = 0; c < channels; ++c) Put16(out, state[c].sample);
        // Then groups of 4 bytes (8 samples) per channel, in turn.
        const std::size_t groups = (block - header) / std::size_t(4 * channels);
        const std::uint8_t* d = p + header;
        // Integer division drops a partial group at the end of a short last block.
        for (std::size_t g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < 4; ++i) {
                    const std::uint8_t b = d[4 * c + i];
                    // Low nibble first within each byte. Each channel's 8 samples are gathered in
                    // frame and then written interleaved below.
                    frame[std::size_t(c) * 8 + std::size_t(2 * i)] = state[c].Next(b & 0x0F);
                    frame[std::size_t(c) * 8 + std::size_t(2 * i + 1)] = state[c].Next(b >> 4);
                }
            }
            for (int s = 0; s < 8; ++s)
                for (int c = 0; c < channels; ++c) Put16(out, frame[std::size_t(c) * 8 + std::size_t(s)]);
            d += 4 * channels;
        }
        p += block;
        size -= block;
    }
    return true;
}

// ---- Microsoft ADPCM ------------------------------------------------------------
const int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Per-channel predictor: c1 and c2 weight the last two samples s1 and s2 (scaled by 256), and
// delta is the adaptive step.
struct MsState {
    int c1, c2, delta, s1, s2;
    int Next(int nibble) {
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        // For example, c1 512, c2 -256, s1 100 and s2 90 predict (51200 - 23040)/256 = 110. Nibble
        // 5 with delta 16 then gives 190, and delta becomes 409*16/256 = 25.
        const int predict = (s1 * c1 + s2 * c2) / 256;
        const int s = Clamp16(predict + signedNibble * delta);
        s2 = s1;
        s1 = s;
        // A made-up header's step can grow without end: held where the
        // arithmetic stays in range (no real encoder comes near).
        delta = std::min((kMsAdapt[nibble] * delta) / 256, 1 << 21);
        // The floor of 16 keeps the step from shrinking to nothing after a run of small nibbles.
        if (delta < 16) delta = 16;
        return s;
    }
};

// The 7-byte-per-channel header is laid out field by field across channels: predictor indexes,
// then deltas, then s1, then s2.
bool DecodeMs(const std::uint8_t* p, std::size_t size, int channels, int blockAlign, int samplesPerBlock,
              const std::vector<int>& coef, std::vector<std::uint8_t>& out) {
    const std::size_t header = std::size_t(7 * channels);
    if (blockAlign < int(header)) return false;
    // Two samples per channel come from the header, and each data byte holds two nibbles. For
    // example, stereo with blockAlign 1024 has a 14-byte header and allows at most 2 + 1010*2/2 =
    // 1012 samples per block.
    const int maxSamples = 2 + (blockAlign - int(header)) * 2 / channels;
    if (samplesPerBlock < 2 || samplesPerBlock > maxSamples) return false;
    while (size >= header) {
        const std::size_t block = std::min<std::size_t>(size, std::size_t(blockAlign));
        MsState st[2];
        for (int c = 0; c < channels; ++c) {
            const int predictor = p[c];
            // The predictor picks a coefficient pair; an index beyond the format's table is
            // refused.
            if (predictor >= int(coef.size() / 2)) return false;
            st[c].c1 = coef[std::size_t(2 * predictor)];
            st[c].c2 = coef[std::size_t(2 * predictor + 1)];
            st[c].delta = S16(p + channels + 2 * c);
            st[c].s1 = S16(p + 3 * channels + 2 * c);
            st[c].s2 = S16(p + 5 * channels + 2 * c);
        }
        // The older sample s2 is written before s1, so the output runs in time order.
        for (int c = 0; c < channels; ++c) Put16(out, st[c].s2);
        for (int c = 0; c < channels; ++c) Put16(out, st[c].s1);
        // Nibbles, high first, channel by channel in turn.
        const std::size_t nibbles =
            std::min<std::size_t>((block - header) * 2, std::size_t(samplesPerBlock - 2) * channels);
        // samplesPerBlock limits the count even where blockAlign leaves padding; a short last
        // block gives only the nibbles it holds.
        for (std::size_t i = 0; i < nibbles; ++i) {
            const std::uint8_t b = p[header + i / 2];
            const int nibble = (i & 1) ? (b & 0x0F) : (b >> 4);
            // i modulo channels alternates channels, so in stereo each byte's high nibble is left
            // and its low nibble right.
            Put16(out, st[i % std::size_t(channels)].Next(nibble));
        }
        p += block;
        size -= block;
    }
    return true;
}

}  // namespace

// Adds the 8 header bytes that the RIFF size leaves out: a RIFF size of 36 gives 44.
std::size_t WavImageSize(const std::uint8_t* bytes) {
    if (!bytes || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    return std::size_t(U32(bytes + 4)) + 8;
}

WavError ReadWav(const std::uint8_t* bytes, std::size_t size, Wave* out) {
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return WavError::NotRiff;
    // Chunks are walked only up to the smaller of the given size and the RIFF's own claim, so a
    // RIFF size that is too large cannot lead past the bytes given.
    const std::size_t riffEnd = std::min<std::size_t>(size, std::size_t(U32(bytes + 4)) + 8);
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    bool dataCut = false;
    // Each chunk header needs 8 bytes inside riffEnd. Bodies are padded to an even length, so an
    // odd chunk size skips one byte more.
    for (std::size_t at = 12; at + 8 <= riffEnd;) {
        const std::uint32_t chunk = U32(bytes + at + 4);
        const std::uint8_t* body = bytes + at + 8;
        const std::size_t room = riffEnd - (at + 8);
        // Only the first fmt and data chunks count. A fmt chunk that is cut short is an error,
        // because its fields are read below.
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && !fmt) {
            if (chunk > room) return WavError::Truncated;
            fmt = body;
            fmtSize = chunk;
        } else if (std::memcmp(bytes + at, "data", 4) == 0 && !data) {
            data = body;
            dataSize = std::min<std::size_t>(chunk, room);  // a cut data chunk plays what it holds
            dataCut = chunk > room;
        }
        // A chunk running past riffEnd is the last one looked at, since the next header would lie
        // beyond it.
        if (chunk > room) break;
        at += 8 + std::size_t(chunk) + (chunk & 1);
    }
    (void)dataCut;
    if (!fmt) return WavError::NoFormat;
    if (!data) return WavError::NoData;
    // The first 16 bytes hold the common fields: tag, channels, rate, byte rate, block align and
    // bits.
    if (fmtSize < 16) return WavError::BadFormat;
    int tag = U16(fmt);
    const int channels = U16(fmt + 2);
    const std::uint32_t rate = U32(fmt + 4);
    const int blockAlign = U16(fmt + 12);
    const int bits = U16(fmt + 14);
    // For the extensible form, the encoding is taken from the sub-format, whose other 14 bytes
    // must equal a fixed tail; only PCM is then accepted.
    if (tag == kExtensible) {
        if (fmtSize < 40) return WavError::BadFormat;
        tag = U16(fmt + 24);  // the sub-format's first two bytes
        static const std::uint8_t kTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        if (std::memcmp(fmt + 26, kTail, sizeof kTail) != 0 || tag != kPcm) return WavError::Unsupported;
    }
    if (channels < 1 || channels > 2 || rate < 1 || rate > 200000) return WavError::Unsupported;
    Wave w;
    w.rate = int(rate);
    w.channels = channels;
    switch (tag) {
        case kPcm: {
            if (bits != 8 && bits != 16) return WavError::Unsupported;
            // Block align must equal one frame's size, e.g. 4 for 16-bit stereo. The copy then
            // keeps only whole frames, so 10 data bytes give 2 frames.
            if (blockAlign != channels * bits / 8) return WavError::BadFormat;
            w.bits = bits;
            w.data.assign(data, data + dataSize / std::size_t(blockAlign) * std::size_t(blockAlign));
            break;
        }
        case kImaAdpcm: {
            if (bits != 4) return WavError::Unsupported;
            // ADPCM is decoded to 16-bit samples, so bits describes the output, not the 4-bit
            // input.
            w.bits = 16;
            if (!DecodeIma(data, dataSize, channels, blockAlign, w.data)) return WavError::BadFormat;
            break;
        }
        case kMsAdpcm: {
            // After the extra size: samples per block, the coefficient count,
            // then the pairs.
            if (bits != 4 || fmtSize < 22) return WavError::BadFormat;
            const int samplesPerBlock = U16(fmt + 18);
            const int count = U16(fmt + 20);
            // The coefficient pairs must fit inside the fmt chunk: 7 pairs need 22 + 28 = 50
            // bytes.
            if (count < 1 || count > 256 || fmtSize < std::size_t(22 + 4 * count)) return WavError::BadFormat;
            std::vector<int> coef(std::size_t(2 * count));
            for (int i = 0; i < 2 * count; ++i) coef[std::size_t(i)] = S16(fmt + 22 + 2 * i);
            w.bits = 16;
            if (!DecodeMs(data, dataSize, channels, blockAlign, samplesPerBlock, coef, w.data))
                return WavError::BadFormat;
            break;
        }
        default: return WavError::Unsupported;
    }
    *out = std::move(w);
    return WavError::None;
}

const char* WavErrorText(WavError e) {
    switch (e) {
        case WavError::None: return "no error";
        case WavError::NotRiff: return "not a RIFF WAVE file";
        case WavError::NoFormat: return "no format chunk";
        case WavError::NoData: return "no data chunk";
        case WavError::BadFormat: return "a format that does not add up";
        case WavError::Unsupported: return "an encoding that is not read (PCM 8/16, IMA or Microsoft ADPCM)";
        case WavError::Truncated: return "a chunk cut short";
    }
    // Reached only for a value outside the enum's named cases.
    return "?";
}

constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

// Reads in 64 KiB pieces and stops once the total passes the 256 MiB cap, so an endless source
// cannot grow the buffer without limit. A read error also fails the call, and out may then hold
// part of the file.
bool ReadFileBytes(const char* path, std::vector<std::uint8_t>* out) {
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    out->clear();
    std::uint8_t buffer[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out->insert(out->end(), buffer, buffer + n);
        ok = out->size() <= kMaxFileBytes;  // no sound file is this long (nor /dev/zero)
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace sound
