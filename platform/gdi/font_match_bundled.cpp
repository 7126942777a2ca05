// Where there is no fontconfig (the browser build), faces come from the table
// of bundled faces, in the folder where a program's files are preloaded.
#include <cstdlib>

#include "platform/gdi/font_match.h"

namespace gdi {

std::unique_ptr<FaceMatcher> DefaultMatcher() {
    const char* folder = std::getenv("QZ_FONT_DIR");
    return TableMatcher({folder && *folder ? folder : "/fonts"});
}

}  // namespace gdi
