/*
 * Decodes a whole Ogg Vorbis stream in memory with stb_vorbis into a Wave of 16-bit little-endian
 * interleaved samples. It refuses anything other than one or two channels and 1..200,000 frames a
 * second.
 */
#include "platform/sound/ogg.h"

#include <climits>
#include <cstdlib>

// The decoder is Debian's stb_vorbis: from libstb, or compiled into the build
// where there is none (stb_vorbis_build.cpp, the browser's).
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace sound {

bool ReadOgg(const std::uint8_t* bytes, std::size_t size, Wave* out) {
    // The decoder takes an int length, so sizes above INT_MAX are refused rather than cut down by
    // the cast.
    if (!bytes || size < 4 || size > std::size_t(INT_MAX)) return false;
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes, int(size), &channels, &rate, &samples);
    if (frames < 0 || !samples) return false;
    const bool ok = (channels == 1 || channels == 2) && rate >= 1 && rate <= 200000;
    if (ok) {
        Wave w;
        w.rate = rate;
        w.channels = channels;
        w.bits = 16;
        w.data.resize(std::size_t(frames) * std::size_t(channels) * 2);
        for (std::size_t i = 0; i < std::size_t(frames) * std::size_t(channels); ++i) {
            w.data[2 * i] = std::uint8_t(std::uint16_t(samples[i]) & 0xFF);
            w.data[2 * i + 1] = std::uint8_t(std::uint16_t(samples[i]) >> 8);
        }
        *out = std::move(w);
    }
    // The decoder's buffer is freed on both paths, so a refused stream leaves nothing allocated
    // and leaves *out untouched.
    std::free(samples);
    return ok;
}

}  // namespace sound
