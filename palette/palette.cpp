// Placeholder palette store.
#include "palette/palette.h"

Palette pal;
