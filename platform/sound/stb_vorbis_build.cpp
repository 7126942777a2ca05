// Debian's stb_vorbis compiled into a build that has no libstb (the browser's).
#include <stb/stb_vorbis.h>
