// Ogg Vorbis files, decoded whole by stb_vorbis (Debian's libstb-dev) into
// 16-bit samples, mono or stereo.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sound/wav.h"

namespace sound {

// False for anything that is not an Ogg Vorbis stream of one or two channels.
bool ReadOgg(const std::uint8_t* bytes, std::size_t size, Wave* out);

}  // namespace sound
