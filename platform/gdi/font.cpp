// The font mapper: GDI fonts from the machine's real fonts.
//
// A font request (face name, height, width, weight, italic, escapement,
// character set) becomes a face file through a face matcher (font_match.h:
// fontconfig on the desktop, a table of bundled faces elsewhere) and glyphs
// through FreeType, rendered without anti-aliasing. As a font mapper does, it keeps
// what it found across calls:
//   Choice    face name + weight + italic + character set -> the face file, the
//             bold/italic synthesis it needs and the fallback list for glyphs
//             the face lacks (the matcher's sorted list);
//   Realized  Choice + height + width + escapement -> pixel size, cell metrics,
//             transform and the rendered glyphs.
// FreeType and the matcher are initialised once. Fonts created and deleted on
// every call therefore cost a hash look-up after the first.
//
// Sizes follow GDI: a negative height is the character height (the em), a
// positive one the cell height (ascent + descent from the OS/2 table's
// Windows metrics), 0 a 16-pixel cell; a width is the average character width
// (0: natural). Pixel sizes are capped to 1..1000.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H
#include FT_GLYPH_H

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/gdi/font_match.h"
#include "platform/gdi/internal.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/cp932_table.h"
#include "platform/seams.h"

namespace gdi {
namespace {

constexpr char32_t kNoGlyph = 0xFFFFFFFF;  // an undecodable byte: drawn as the face's missing-glyph shape
constexpr int kMaxPixels = 1000;
constexpr int kDefaultCell = 16;
constexpr size_t kMaxGlyphs = 4096;            // per realized font; the cache starts over when full
constexpr size_t kMaxSpans = size_t(4) << 20;  // rendered rows of all fonts (about 48 MiB), then all start over
constexpr size_t kMaxRealized = 64;            // unused realized fonts beyond this are dropped
constexpr int kFaceNameBytes = 31;             // a face name holds at most 31 bytes, as GDI's does
constexpr FT_Fixed kObliqueShear = 0x0366A;    // synthesised italic: about 12 degrees

// ---- faces ----
struct FaceFile {
    FT_Face face = nullptr;
    bool symbol = false;  // a symbol font: characters sit at U+F000 + byte
    double upem = 1000;
    double ascent = 800, descent = 200;  // font units
    double avgWidth = 500;               // font units
};

struct Choice {
    FaceFile* primary = nullptr;
    bool synthBold = false, synthItalic = false;
    std::unique_ptr<FaceList> fallbacks;  // sorted by the matcher, best first
    std::vector<FaceFile*> opened;        // fallbacks[i] opened on demand (null: not yet or unusable)
    std::vector<bool> tried;
};

struct GlyphSpan {
    int row, x0, x1;  // row from the bitmap's top, columns from its left; x1 exclusive
};

struct Glyph {
    int advance = 0;          // pixels along the baseline
    FT_Vector step = {0, 0};  // the advance, rotated (26.6, y up)
    int left = 0, top = 0;    // bitmap position from the pen (top: upwards)
    std::vector<GlyphSpan> spans;
};

struct RealKey {
    Choice* choice;
    int height, width, escapement;
    bool operator==(const RealKey&) const = default;
};
struct RealKeyHash {
    size_t operator()(const RealKey& k) const {
        size_t h = std::hash<const void*>()(k.choice);
        for (int v : {k.height, k.width, k.escapement}) h = h * 1000003u ^ std::hash<int>()(v);
        return h;
    }
};

}  // namespace

struct Realized {
    RealKey key{};
    Choice* choice = nullptr;
    DWORD charSet = DEFAULT_CHARSET;
    FT_F26Dot6 sizeX = 64, sizeY = 64;
    int ascent = 0, descent = 0;  // pixels
    int boldPixels = 0;           // synthesised bold: strokes and advances grow by this much
    bool transformed = false;     // italic synthesis or escapement
    bool rotated = false;
    FT_Matrix matrix{};  // shear, then rotation
    FT_Matrix rotation{};
    double sinA = 0, cosA = 1;
    int refs = 0;
    std::unordered_map<FaceFile*, FT_Size> sizes;
    std::unordered_map<char32_t, Glyph> glyphs;
    size_t spans = 0;  // held by `glyphs`
};

namespace {

struct Fonts {
    FT_Library ft = nullptr;
    std::unique_ptr<FaceMatcher> matcher;
    int generation = 0;                                      // of the matcher: choices made by another are kept apart
    std::map<std::pair<std::string, int>, FaceFile*> files;  // null: could not be used
    std::unordered_map<std::string, Choice*> choices;        // null: nothing found
    std::unordered_map<RealKey, Realized*, RealKeyHash> realized;
    std::unordered_map<std::string, iconv_t> decoders;
    size_t spans = 0;  // held by every realized font's glyphs
};

Fonts& F();

// Never torn down: text may still be drawn while static objects go.
Fonts& F() {
    static Fonts* fonts = [] {
        auto* f = new Fonts;
        if (FT_Init_FreeType(&f->ft) != 0) f->ft = nullptr;
        f->matcher = DefaultMatcher();
        return f;
    }();
    return *fonts;
}

// ---- text decoding ----
constexpr char kUtf8[] = "UTF-8";  // decoded here rather than by iconv: one missing glyph per bad sequence

const char* CodePage(DWORD charSet) {
    switch (charSet & 0xFF) {
        case 0: return "CP1252";  // ANSI_CHARSET
        case 1:                   // DEFAULT_CHARSET: the active code page
            switch (GetACP()) {
                case CP_UTF8: return kUtf8;
                case CP_1252: return "CP1252";
                default: return "CP932";
            }
        case 2: return nullptr;  // SYMBOL_CHARSET: bytes as they are
        case 77: return "MACINTOSH";
        case 129: return "CP949";
        case 130: return "JOHAB";
        case 134: return "CP936";
        case 136: return "CP950";
        case 161: return "CP1253";
        case 162: return "CP1254";
        case 163: return "CP1258";
        case 177: return "CP1255";
        case 178: return "CP1256";
        case 186: return "CP1257";
        case 204: return "CP1251";
        case 222: return "CP874";
        case 238: return "CP1250";
        case 255: return "CP437";  // OEM_CHARSET
        default: return "CP932";   // SHIFTJIS_CHARSET and the rest: the program's own code page
    }
}

iconv_t Decoder(const char* codePage) {
    auto& decoders = F().decoders;
    auto it = decoders.find(codePage);
    if (it != decoders.end()) return it->second;
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    decoders.emplace(codePage, cd);
    return cd;
}

// Bytes to code points. A byte that does not decode (a lone lead byte, an
// unassigned code) becomes kNoGlyph and decoding goes on after it.
void Decode(DWORD charSet, const char* text, int length, std::vector<char32_t>& out) {
    out.clear();
    if (length <= 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) ascii = bytes[i] < 0x80;
    const char* codePage = CodePage(charSet);
    if (!ascii && codePage == kUtf8) {
        codepage::DecodeUtf8(text, size_t(length), out, kNoGlyph);
        return;
    }
    iconv_t cd = (ascii || !codePage) ? iconv_t(-1) : Decoder(codePage);
    if (cd == iconv_t(-1) && !ascii && codePage && std::strcmp(codePage, "CP932") == 0) {
        // A C library without the Windows table (musl, in the browser build):
        // the table made from the desktop's.
        cp932::DecodeByTable(text, size_t(length), out, kNoGlyph);
        return;
    }
    if (cd == iconv_t(-1)) {
        for (int i = 0; i < length; ++i) out.push_back(bytes[i]);
        return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    size_t inLeft = size_t(length);
    unsigned char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int failure = errno;
        const size_t produced = size_t(outPtr - reinterpret_cast<char*>(buffer)) / 4;
        for (size_t i = 0; i < produced; ++i)
            out.push_back(char32_t(buffer[4 * i]) | char32_t(buffer[4 * i + 1]) << 8 |
                          char32_t(buffer[4 * i + 2]) << 16 | char32_t(buffer[4 * i + 3]) << 24);
        if (result == size_t(-1) && failure != E2BIG) {
            out.push_back(kNoGlyph);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

using codepage::AppendUtf8;

// ---- face look-up ----
FaceFile* OpenFace(const std::string& path, int index) {
    Fonts& f = F();
    auto key = std::make_pair(path, index);
    auto it = f.files.find(key);
    if (it != f.files.end()) return it->second;
    FaceFile* file = nullptr;
    FT_Face face = nullptr;
    if (f.ft && FT_New_Face(f.ft, path.c_str(), index, &face) == 0) {
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
        } else {
            file = new FaceFile;
            file->face = face;
            if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
                file->symbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
            file->upem = face->units_per_EM;
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
                file->ascent = os2->usWinAscent;
                file->descent = os2->usWinDescent;
            } else if (face->ascender - face->descender > 0) {
                file->ascent = face->ascender;
                file->descent = -face->descender;
            } else {
                file->ascent = file->upem * 0.8;
                file->descent = file->upem * 0.2;
            }
            // The average width of a Japanese face is that of its half-width
            // characters, as GDI gives for such faces.
            if (FT_Get_Char_Index(face, 0x3042) != 0)
                file->avgWidth = file->upem / 2;
            else if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
                file->avgWidth = os2->xAvgCharWidth;
            else
                file->avgWidth = file->upem / 2;
        }
    }
    f.files.emplace(key, file);
    return file;
}

std::string Fold(const std::string& s) {  // lower-case ASCII, no spaces
    std::string out;
    for (char c : s)
        if (c != ' ') out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Faces that programs of this kind ask for by name, and the free faces of the
// same kind that stand in for them.
const char* StandIn(const std::string& folded) {
    static const std::pair<const char*, const char*> table[] = {
        {"msgothic", "IPAGothic"},
        {"ms\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "IPAGothic"},
        {"mspgothic", "IPAPGothic"},
        {"msp\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "IPAPGothic"},
        {"msuigothic", "IPAPGothic"},
        {"msmincho", "IPAMincho"},
        {"ms\xe6\x98\x8e\xe6\x9c\x9d", "IPAMincho"},
        {"mspmincho", "IPAPMincho"},
        {"msp\xe6\x98\x8e\xe6\x9c\x9d", "IPAPMincho"},
        {"meiryo", "IPAPGothic"},
        {"\xe3\x83\xa1\xe3\x82\xa4\xe3\x83\xaa\xe3\x82\xaa", "IPAPGothic"},
        {"yugothic", "IPAPGothic"},
        {"\xe6\xb8\xb8\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "IPAPGothic"},
        {"yumincho", "IPAPMincho"},
        {"\xe6\xb8\xb8\xe6\x98\x8e\xe6\x9c\x9d", "IPAPMincho"},
        // Faces with the same advance widths as the Windows core fonts, so that
        // a layout measured in them holds (fonts-liberation2).
        {"arial", "Liberation Sans"},
        {"timesnewroman", "Liberation Serif"},
        {"couriernew", "Liberation Mono"},
    };
    for (const auto& [name, face] : table)
        if (folded == name) return face;
    return nullptr;
}

// The generic family of the same kind as a face name.
const char* Generic(const std::string& folded) {
    if (Has(folded, "mincho") || Has(folded, "\xe6\x98\x8e\xe6\x9c\x9d") || Has(folded, "times") ||
        Has(folded, "roman") || Has(folded, "century") || Has(folded, "georgia") ||
        (Has(folded, "serif") && !Has(folded, "sans")))
        return "serif";
    if (Has(folded, "mono") || Has(folded, "courier") || Has(folded, "consol") || Has(folded, "fixed") ||
        Has(folded, "terminal"))
        return "monospace";
    return "sans-serif";
}

const char* Language(DWORD charSet) {
    switch (charSet & 0xFF) {
        case 0:
        case 2:
        case 77:
        case 255: return "en";
        case 129:
        case 130: return "ko";
        case 134: return "zh-cn";
        case 136: return "zh-tw";
        case 161: return "el";
        case 162: return "tr";
        case 163: return "vi";
        case 177: return "he";
        case 178: return "ar";
        case 186: return "lt";
        case 204: return "ru";
        case 222: return "th";
        case 238: return "pl";
        default: return "ja";
    }
}

FaceFile* OpenFallback(Choice* c, int i) {
    if (!c->tried[size_t(i)]) {
        c->tried[size_t(i)] = true;
        const FaceEntry entry = c->fallbacks->Entry(i);
        if (!entry.file.empty()) c->opened[size_t(i)] = OpenFace(entry.file, entry.index);
    }
    return c->opened[size_t(i)];
}

Choice* Choose(const std::string& faceBytes, int weight, bool italic, DWORD charSet) {
    Fonts& f = F();
    // The key is built in a kept buffer: looking up a known choice allocates nothing.
    static std::string& key = *new std::string;
    key.assign(faceBytes);
    key += '\0';
    key += std::to_string(weight);
    key += italic ? 'i' : 'r';
    key += std::to_string(charSet);
    key += '/';
    key += std::to_string(GetACP());
    key += '/';
    key += std::to_string(f.generation);
    auto it = f.choices.find(key);
    if (it != f.choices.end()) return it->second;

    Choice* choice = nullptr;
    if (f.matcher && f.ft) {
        // Face names are in the active code page, whatever the font's
        // character set; full-width Latin letters fold to ASCII for the look-up.
        std::vector<char32_t> points;
        Decode(DEFAULT_CHARSET, faceBytes.data(), int(faceBytes.size()), points);
        std::string name, narrow;
        bool japanese = false;
        for (char32_t c : points) {
            if (c == kNoGlyph) continue;
            AppendUtf8(name, c);
            if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
            if (c == 0x3000) c = ' ';
            japanese |= c >= 0x3000;
            AppendUtf8(narrow, c);
        }
        const std::string folded = Fold(narrow);
        FaceQuery query;
        query.families.push_back(name);
        if (narrow != name) query.families.push_back(narrow);
        if (const char* standIn = StandIn(folded)) query.families.push_back(standIn);
        query.generic = Generic(folded);
        query.lang = japanese && Language(charSet)[0] == 'e' ? "ja" : Language(charSet);
        query.weight = weight;
        query.italic = italic;
        std::unique_ptr<FaceList> list = f.matcher->Sort(query);
        if (list && list->Count() > 0) {
            choice = new Choice;
            const int count = list->Count();
            choice->fallbacks = std::move(list);
            choice->opened.assign(size_t(count), nullptr);
            choice->tried.assign(size_t(count), false);
            for (int i = 0; i < count && !choice->primary; ++i) {
                if (!(choice->primary = OpenFallback(choice, i))) continue;
                const FaceEntry entry = choice->fallbacks->Entry(i);
                choice->synthBold = weight >= 600 && entry.weight < 600;
                choice->synthItalic = italic && !entry.italic;
            }
            if (!choice->primary) {
                delete choice;
                choice = nullptr;
            }
        }
    }
    f.choices.emplace(key, choice);
    return choice;
}

// The face that draws code point c: the chosen face, else the first face of
// the fallback list that has it, else the chosen face's missing-glyph shape.
FaceFile* Locate(Choice* c, char32_t cp, FT_UInt* index) {
    auto lookup = [cp](FaceFile* file) -> FT_UInt {
        FT_UInt gi = FT_Get_Char_Index(file->face, cp);
        if (!gi && file->symbol && cp < 0x100) gi = FT_Get_Char_Index(file->face, 0xF000 | cp);
        return gi;
    };
    *index = 0;
    if (cp == kNoGlyph) return c->primary;
    if ((*index = lookup(c->primary)) != 0) return c->primary;
    for (int i = 0; i < c->fallbacks->Count(); ++i) {
        if (!c->fallbacks->MayCover(i, cp)) continue;
        FaceFile* file = OpenFallback(c, i);
        if (file && (*index = lookup(file)) != 0) return file;
    }
    return c->primary;
}

// ---- glyphs ----
FT_Face Sized(Realized* r, FaceFile* file) {
    FT_Size& size = r->sizes[file];
    if (!size) {
        if (FT_New_Size(file->face, &size) != 0) {
            size = nullptr;
            r->sizes.erase(file);
            return nullptr;
        }
        FT_Activate_Size(size);
        FT_Set_Char_Size(file->face, r->sizeX, r->sizeY, 72, 72);
    } else {
        FT_Activate_Size(size);
    }
    return file->face;
}

void Rasterise(Glyph& g, const FT_Bitmap& bitmap) {
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned stored = bitmap.pitch < 0 ? bitmap.rows - 1 - row : row;
        const unsigned char* line = bitmap.buffer + size_t(stored) * size_t(pitch);
        int start = -1;
        for (unsigned x = 0; x <= bitmap.width; ++x) {
            const bool on = x < bitmap.width && (line[x >> 3] >> (7 - (x & 7)) & 1);
            if (on && start < 0) start = int(x);
            if (!on && start >= 0) {
                g.spans.push_back({int(row), start, int(x)});
                start = -1;
            }
        }
    }
}

void ForgetGlyphs(Realized* r) {
    F().spans -= r->spans;
    r->spans = 0;
    r->glyphs.clear();
}

const Glyph& GlyphOf(Realized* r, char32_t cp) {
    auto it = r->glyphs.find(cp);
    if (it != r->glyphs.end()) return it->second;
    Fonts& f = F();
    if (r->glyphs.size() >= kMaxGlyphs) ForgetGlyphs(r);
    if (f.spans >= kMaxSpans)
        for (auto& [key, font] : f.realized) ForgetGlyphs(font);
    Glyph& g = r->glyphs[cp];

    FT_UInt index = 0;
    FaceFile* file = Locate(r->choice, cp, &index);
    FT_Face face = Sized(r, file);
    if (!face) return g;
    FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
    if (error) error = FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    if (error) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = int((slot->advance.x + 32) >> 6) + r->boldPixels;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (r->boldPixels) {
            // Strokes grow to the right, as a second strike one pixel over does.
            FT_Outline_EmboldenXY(&slot->outline, r->boldPixels * 64, 0);
            FT_Outline_Translate(&slot->outline, r->boldPixels * 32, 0);
        }
        if (r->transformed) FT_Outline_Transform(&slot->outline, &r->matrix);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            Rasterise(g, slot->bitmap);
            r->spans += g.spans.size();
            f.spans += g.spans.size();
        }
    }
    g.step = {FT_Pos(g.advance) * 64, 0};
    if (r->rotated) FT_Vector_Transform(&g.step, &r->rotation);
    return g;
}

void Drop(Realized* r) {
    ForgetGlyphs(r);
    for (auto& [file, size] : r->sizes) FT_Done_Size(size);
    delete r;
}

// Keeps the cache of realized fonts bounded: unused ones go first.
void Trim() {
    auto& map = F().realized;
    if (map.size() < kMaxRealized) return;
    for (auto it = map.begin(); it != map.end();) {
        if (it->second->refs == 0) {
            Drop(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// Code points of the text being drawn. Room for a line of the usual length is
// made once, so that drawing a line every frame takes no heap memory.
std::vector<char32_t>& Scratch() {
    static auto* points = [] {
        auto* v = new std::vector<char32_t>;
        v->reserve(256);
        return v;
    }();
    return *points;
}

// Fills the pixels whose centres lie inside a convex quadrilateral.
void FillQuad(const Canvas& canvas, const double (&px)[4], const double (&py)[4], Ink ink) {
    double top = py[0], bottom = py[0];
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, py[i]);
        bottom = std::max(bottom, py[i]);
    }
    const std::int64_t y0 = std::max<std::int64_t>(0, std::int64_t(std::floor(top)));
    const std::int64_t y1 = std::min<std::int64_t>(canvas.height, std::int64_t(std::ceil(bottom)) + 1);
    for (std::int64_t y = y0; y < y1; ++y) {
        const double yc = double(y) + 0.5;
        double lo = 0, hi = 0;
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) & 3;
            if ((py[i] <= yc) == (py[j] <= yc)) continue;  // edge does not cross this row's centre line
            const double x = px[i] + (yc - py[i]) * (px[j] - px[i]) / (py[j] - py[i]);
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
        if (!any) continue;
        // Pixels x with lo <= x + 0.5 < hi.
        const double from = std::ceil(lo - 0.5), to = std::ceil(hi - 0.5);
        if (to <= 0 || from >= canvas.width) continue;
        canvas.Span(y, std::int64_t(std::max(from, -1.0)), std::int64_t(std::min(to, double(canvas.width))), ink);
    }
}

}  // namespace

// ---- the mapper's interface ----------------------------------------------------------

Realized* Realize(const FontRequest& request) {
    const int weight = request.weight <= 0 ? FW_NORMAL : std::min(request.weight, 1000);
    const DWORD charSet = request.charSet & 0xFF;
    static std::string& face = *new std::string;  // kept: no allocation per font
    face.assign(request.face, 0, kFaceNameBytes);
    Choice* choice = Choose(face, weight, request.italic, charSet);
    if (!choice) return nullptr;

    // Heights: 0 asks for the default cell; both signs capped.
    std::int64_t height = request.height == 0 ? kDefaultCell : request.height;
    height = std::clamp<std::int64_t>(height, -kMaxPixels, kMaxPixels);
    std::int64_t width = request.width < 0 ? -std::int64_t(request.width) : request.width;
    width = std::min<std::int64_t>(width, kMaxPixels);
    int escapement = request.escapement % 3600;
    if (escapement < 0) escapement += 3600;

    // The choice is made per character set, so the key covers the decoding too.
    const RealKey key{choice, int(height), int(width), escapement};
    Fonts& f = F();
    auto it = f.realized.find(key);
    if (it != f.realized.end()) return it->second;
    Trim();

    auto* r = new Realized;
    r->key = key;
    r->choice = choice;
    r->charSet = charSet;
    const FaceFile* primary = choice->primary;
    const double cellUnits = primary->ascent + primary->descent;
    double ppem;
    if (height > 0) {
        ppem = double(height) * primary->upem / cellUnits;
        r->ascent = int(std::lround(primary->ascent * ppem / primary->upem));
        r->ascent = std::clamp(r->ascent, 0, int(height));
        r->descent = int(height) - r->ascent;
    } else {
        ppem = double(-height);
        r->ascent = int(std::lround(primary->ascent * ppem / primary->upem));
        r->descent = int(std::lround(primary->descent * ppem / primary->upem));
        if (r->ascent + r->descent < 1) r->ascent = 1;
    }
    ppem = std::clamp(ppem, 1.0, double(2 * kMaxPixels));
    double ppemX = width ? double(width) * primary->upem / primary->avgWidth : ppem;
    ppemX = std::clamp(ppemX, 1.0, double(2 * kMaxPixels));
    r->sizeY = FT_F26Dot6(std::lround(ppem * 64));
    r->sizeX = FT_F26Dot6(std::lround(ppemX * 64));
    r->boldPixels = choice->synthBold ? std::max(1, int(std::lround(ppem / 16))) : 0;

    // Escapement turns the baseline counter-clockwise about the start point.
    r->rotated = escapement != 0;
    if (escapement % 900 == 0) {
        static const int sines[] = {0, 1, 0, -1};
        r->sinA = sines[escapement / 900];
        r->cosA = sines[(escapement / 900 + 1) % 4];
    } else {
        const double angle = escapement * 3.14159265358979323846 / 1800.0;
        r->sinA = std::sin(angle);
        r->cosA = std::cos(angle);
    }
    const FT_Fixed c = FT_Fixed(std::lround(r->cosA * 65536)), s = FT_Fixed(std::lround(r->sinA * 65536));
    r->rotation = {c, -s, s, c};
    r->matrix = {0x10000, choice->synthItalic ? kObliqueShear : 0, 0, 0x10000};
    FT_Matrix_Multiply(&r->rotation, &r->matrix);
    r->transformed = r->rotated || choice->synthItalic;

    f.realized.emplace(key, r);
    return r;
}

void Retain(Realized* font) {
    if (font) ++font->refs;
}

void Release(Realized* font) {
    if (!font || --font->refs > 0) return;
    // Unused: it stays cached unless it was pushed out of the table.
    auto it = F().realized.find(font->key);
    if (it == F().realized.end() || it->second != font) Drop(font);
}

Realized* StockFont(int index) {
    static Realized* stock[2];
    const bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
    Realized*& slot = stock[fixed ? 1 : 0];
    if (!slot) {
        FontRequest request;
        request.height = kDefaultCell;
        request.weight = FW_BOLD;
        request.charSet = DEFAULT_CHARSET;
        request.face = fixed ? "DejaVu Sans Mono" : "DejaVu Sans";
        slot = Realize(request);
        Retain(slot);  // for good
    }
    return slot;
}

SIZE TextExtent(Realized* font, const char* text, int length) {
    auto& points = Scratch();
    Decode(font->charSet, text, length, points);
    std::int64_t width = 0;
    for (char32_t cp : points) width += GlyphOf(font, cp).advance;
    return {LONG(std::min<std::int64_t>(width, 0x7FFFFFFF)), LONG(font->ascent + font->descent)};
}

void DrawText(const Canvas& canvas, Realized* font, std::int64_t x, std::int64_t y, const char* text, int length,
              Ink foreground, const Ink* background) {
    if (canvas.width <= 0 || canvas.height <= 0) return;
    auto& points = Scratch();
    Decode(font->charSet, text, length, points);
    const int cell = font->ascent + font->descent;

    if (!font->rotated) {
        // Nothing of the text can reach the canvas: skip it.
        if (y + 2 * std::int64_t(cell) < 0 || y - cell >= canvas.height || x - cell >= canvas.width) return;
        if (background) {
            std::int64_t width = 0;
            for (char32_t cp : points) width += GlyphOf(font, cp).advance;
            for (std::int64_t row = y; row < y + cell; ++row) canvas.Span(row, x, x + width, *background);
        }
        std::int64_t penX = x;
        const std::int64_t baseline = y + font->ascent;
        for (char32_t cp : points) {
            if (penX >= canvas.width + 2 * std::int64_t(cell)) break;  // the rest lies right of the canvas
            const Glyph& g = GlyphOf(font, cp);
            const std::int64_t left = penX + g.left, top = baseline - g.top;
            for (const GlyphSpan& s : g.spans) canvas.Span(top + s.row, left + s.x0, left + s.x1, foreground);
            penX += g.advance;
        }
        return;
    }

    // Rotated: the cell's top-left corner stays at (x, y); the baseline starts
    // `ascent` below it, measured across the turned baseline.
    const double ox = double(x) + font->ascent * font->sinA;
    const double oy = double(y) + font->ascent * font->cosA;
    if (background) {
        std::int64_t width = 0;
        for (char32_t cp : points) width += GlyphOf(font, cp).advance;
        const double w = double(width), h = cell;
        const double dx = font->cosA, dy = -font->sinA;  // along the baseline
        const double nx = font->sinA, ny = font->cosA;   // down the cell
        const double px[4] = {double(x), x + w * dx, x + w * dx + h * nx, x + h * nx};
        const double py[4] = {double(y), y + w * dy, y + w * dy + h * ny, y + h * ny};
        FillQuad(canvas, px, py, *background);
    }
    FT_Vector pen = {0, 0};
    for (char32_t cp : points) {
        const Glyph& g = GlyphOf(font, cp);
        const std::int64_t gx = std::llround(ox + double(pen.x) / 64.0);
        const std::int64_t gy = std::llround(oy - double(pen.y) / 64.0);
        const std::int64_t left = gx + g.left, top = gy - g.top;
        for (const GlyphSpan& s : g.spans) canvas.Span(top + s.row, left + s.x0, left + s.x1, foreground);
        pen.x += g.step.x;
        pen.y += g.step.y;
    }
}

void UseFaceMatcher(std::unique_ptr<FaceMatcher> matcher) {
    Fonts& f = F();
    f.matcher = matcher ? std::move(matcher) : DefaultMatcher();
    ++f.generation;
}

}  // namespace gdi

// ---- the platform calls ---------------------------------------------------------------

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
    seam::Record("CreateFontA", nullptr, "%d, %d, %d, %d, %d, %u, %u, \"%s\"", height, width, escapement, orientation,
                 weight, italic, charSet, faceName ? faceName : "");
    HRESULT ignored;
    if (seam::Refused("CreateFontA", nullptr, &ignored)) return nullptr;
    if (weight < 0 || weight > 1000) return nullptr;  // GDI refuses weights outside 0..1000
    // Kept between calls, so that a long face name costs no allocation once seen.
    static gdi::FontRequest& request = *new gdi::FontRequest;
    request.face.clear();
    request.height = height;
    request.width = width;
    request.escapement = escapement;
    request.weight = weight;
    request.italic = BYTE(italic) != 0;  // the flag is a byte in GDI's font description
    request.charSet = BYTE(charSet);
    if (faceName) request.face.assign(faceName, strnlen(faceName, 32));
    gdi::Realized* realized = gdi::Realize(request);
    if (!realized) return nullptr;
    auto* font = gdi::NewObject<FontObject>();
    font->realized = realized;
    gdi::Retain(realized);
    return gdi::Register(font);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    seam::Record("GetTextExtentPoint32A", dc, "\"%.*s\", %d", text && length > 0 ? std::min(length, 200) : 0,
                 text ? text : "", length);
    if (!size) return FALSE;
    *size = {0, 0};
    HRESULT ignored;
    if (!gdi::IsLiveDC(dc) || length < 0 || (!text && length > 0) ||
        seam::Refused("GetTextExtentPoint32A", dc, &ignored))
        return FALSE;
    gdi::Realized* font = gdi::FontOf(dc);
    if (!font) return FALSE;
    *size = gdi::TextExtent(font, text, length);
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    seam::Record("TextOutA", dc, "%d, %d, \"%.*s\", %d", x, y, text && length > 0 ? std::min(length, 200) : 0,
                 text ? text : "", length);
    HRESULT ignored;
    if (!gdi::IsLiveDC(dc) || length < 0 || (!text && length > 0) || seam::Refused("TextOutA", dc, &ignored))
        return FALSE;
    gdi::Realized* font = gdi::FontOf(dc);
    if (!font) return FALSE;
    const gdi::Canvas canvas = gdi::CanvasOf(dc);
    const gdi::Ink foreground = canvas.InkFor(dc->textColour);
    const gdi::Ink background = canvas.InkFor(dc->bkColour);
    gdi::DrawText(canvas, font, x, y, text, length, foreground, dc->bkMode == OPAQUE ? &background : nullptr);
    return TRUE;
}
