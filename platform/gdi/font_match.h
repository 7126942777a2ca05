// Face matching for the font mapper, apart from its rasteriser (gdi_font.cpp).
//
// A matcher turns a request (family names in order of preference, a generic
// family, a language, weight, italic) into a list of face files sorted best
// first: the first usable one draws the text, the rest lend glyphs it lacks.
// Two exist: fontconfig over the machine's fonts (the desktop), and a table of
// the faces a program may bundle, looked up in a few folders (builds without
// fontconfig, such as the browser's; tests run it over the desktop's files).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gdi {

struct FaceQuery {
    std::vector<std::string> families;   // best first (UTF-8): asked for by name, or stand-ins
    const char* generic = "sans-serif";  // "sans-serif", "serif" or "monospace"
    const char* lang = "en";             // the language of the character set ("ja", "en", ...)
    int weight = 400;                    // OpenType weight (FW_*)
    bool italic = false;
};

struct FaceEntry {
    std::string file;
    int index = 0;     // face within the file
    int weight = 400;  // OpenType weight of the face
    bool italic = false;
};

class FaceList {
public:
    virtual ~FaceList() = default;
    virtual int Count() const = 0;
    virtual FaceEntry Entry(int i) const = 0;
    // False when face i surely lacks code point cp (it is not even opened).
    virtual bool MayCover(int i, char32_t cp) const { return true; }
};

class FaceMatcher {
public:
    virtual ~FaceMatcher() = default;
    // Null or an empty list when no face fits at all.
    virtual std::unique_ptr<FaceList> Sort(const FaceQuery& query) = 0;
};

// Fontconfig's matching, where the build has fontconfig (the desktop).
std::unique_ptr<FaceMatcher> FontconfigMatcher();
// The bundled faces (IPAGothic, IPAMincho and their proportional forms, DejaVu,
// Liberation) looked up by file name in `folders`, in order; faces whose file
// is in none of them are left out.
std::unique_ptr<FaceMatcher> TableMatcher(std::vector<std::string> folders);
// The matcher a build uses when none was chosen: fontconfig's where the build
// has it (font_match_fc.cpp), else the table over the folder QZ_FONT_DIR or
// /fonts, where a program's files are preloaded (font_match_bundled.cpp).
std::unique_ptr<FaceMatcher> DefaultMatcher();

// Makes the font mapper match faces with `matcher` from now on (null: the
// default one). Fonts realized before keep the faces they found.
void UseFaceMatcher(std::unique_ptr<FaceMatcher> matcher);

}  // namespace gdi
