// Our own reader of WAV files (RIFF WAVE): PCM of 8 bits (unsigned) and 16
// bits (signed), IMA ADPCM and Microsoft ADPCM (both decoded to 16 bits), mono
// or stereo, 1..200,000 frames a second. Any other encoding, a missing or
// truncated chunk, or sizes that do not add up are refused with a reason;
// nothing is read outside the bytes given.
//
// The samples are the data chunk's whole frames (a partial frame at its end is
// left out); an ADPCM block cut short decodes the samples it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

struct Wave {
    int rate = 0;
    int channels = 0;
    int bits = 0;                    // 8 or 16 (after decoding)
    std::vector<std::uint8_t> data;  // interleaved frames, 16 bits little-endian
    std::uint32_t Frames() const { return std::uint32_t(data.size() / std::size_t(channels * bits / 8)); }
};

enum class WavError { None, NotRiff, NoFormat, NoData, BadFormat, Unsupported, Truncated };

// Reads a whole WAV image. The size of the image is taken from `size`; a
// RIFF size beyond it counts as truncated only when a needed chunk is cut.
WavError ReadWav(const std::uint8_t* bytes, std::size_t size, Wave* out);
// The length of a WAV image in memory from its RIFF header (8 + the RIFF size),
// 0 when it does not start like one.
std::size_t WavImageSize(const std::uint8_t* bytes);
const char* WavErrorText(WavError e);

// A whole file's bytes; false when it cannot be read or is longer than 256 MiB.
bool ReadFileBytes(const char* path, std::vector<std::uint8_t>* out);

}  // namespace sound
