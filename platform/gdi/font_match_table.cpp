// Face matching from a table of bundled faces, for builds without fontconfig.
//
// The order follows what fontconfig gives for the same request over the same
// files: a family asked for by name first (case and spaces ignored), then faces
// of the request's language, then the generic family's faces in their order of
// preference, the rest after them; within a family the nearest slant, then the
// nearest weight.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/gdi/font_match.h"

namespace gdi {
namespace {

// Kind values index the rows of kGenericLatin and kGenericJapanese, so the enum order must stay
// sans, serif, mono to match the row order.
enum Kind { kSans, kSerif, kMono };

// One bundled face file. Sort reports it as face 0 of its file, and `japanese` decides its byLang
// rank for CJK text.
struct TableFace {
    const char* family;
    const char* file;
    int weight;
    bool italic;
    bool japanese;
    Kind kind;
};

// A face's position here is the last key of the sort score, so reordering rows changes the order
// among faces that tie on every other key.
constexpr TableFace kFaces[] = {
    {"DejaVu Sans", "DejaVuSans.ttf", 400, false, false, kSans},
    {"DejaVu Sans", "DejaVuSans-Bold.ttf", 700, false, false, kSans},
    {"DejaVu Sans", "DejaVuSans-Oblique.ttf", 400, true, false, kSans},
    {"DejaVu Sans", "DejaVuSans-BoldOblique.ttf", 700, true, false, kSans},
    {"DejaVu Serif", "DejaVuSerif.ttf", 400, false, false, kSerif},
    {"DejaVu Serif", "DejaVuSerif-Bold.ttf", 700, false, false, kSerif},
    {"DejaVu Serif", "DejaVuSerif-Italic.ttf", 400, true, false, kSerif},
    {"DejaVu Serif", "DejaVuSerif-BoldItalic.ttf", 700, true, false, kSerif},
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf", 400, false, false, kMono},
    {"DejaVu Sans Mono", "DejaVuSansMono-Bold.ttf", 700, false, false, kMono},
    {"DejaVu Sans Mono", "DejaVuSansMono-Oblique.ttf", 400, true, false, kMono},
    {"DejaVu Sans Mono", "DejaVuSansMono-BoldOblique.ttf", 700, true, false, kMono},
    {"Liberation Sans", "LiberationSans-Regular.ttf", 400, false, false, kSans},
    {"Liberation Sans", "LiberationSans-Bold.ttf", 700, false, false, kSans},
    {"Liberation Sans", "LiberationSans-Italic.ttf", 400, true, false, kSans},
    {"Liberation Sans", "LiberationSans-BoldItalic.ttf", 700, true, false, kSans},
    {"Liberation Serif", "LiberationSerif-Regular.ttf", 400, false, false, kSerif},
    {"Liberation Serif", "LiberationSerif-Bold.ttf", 700, false, false, kSerif},
    {"Liberation Serif", "LiberationSerif-Italic.ttf", 400, true, false, kSerif},
    {"Liberation Serif", "LiberationSerif-BoldItalic.ttf", 700, true, false, kSerif},
    {"Liberation Mono", "LiberationMono-Regular.ttf", 400, false, false, kMono},
    {"Liberation Mono", "LiberationMono-Bold.ttf", 700, false, false, kMono},
    {"Liberation Mono", "LiberationMono-Italic.ttf", 400, true, false, kMono},
    {"Liberation Mono", "LiberationMono-BoldItalic.ttf", 700, true, false, kMono},
    {"IPAGothic", "ipag.ttf", 400, false, true, kMono},
    {"IPAPGothic", "ipagp.ttf", 400, false, true, kSans},
    {"IPAMincho", "ipam.ttf", 400, false, true, kSerif},
    {"IPAPMincho", "ipamp.ttf", 400, false, true, kSerif},
};

// Each generic family's faces, best first: for Latin text, and for Japanese.
const char* const kGenericLatin[3][4] = {
    {"DejaVu Sans", "Liberation Sans", "IPAPGothic", "IPAGothic"},
    {"DejaVu Serif", "Liberation Serif", "IPAPMincho", "IPAMincho"},
    {"DejaVu Sans Mono", "Liberation Mono", "IPAGothic", nullptr},
};
// Each row holds up to four family names, padded with null. A family missing from the active row
// keeps byGeneric at `none` and sorts after the listed ones.
const char* const kGenericJapanese[3][4] = {
    {"IPAGothic", "IPAPGothic", "DejaVu Sans", "Liberation Sans"},
    {"IPAMincho", "IPAPMincho", "DejaVu Serif", "Liberation Serif"},
    {"IPAGothic", "DejaVu Sans Mono", "Liberation Mono", nullptr},
};

// Both the query's names and the table's are folded, so "Liberation SANS" and "liberationsans"
// match. Bytes outside A-Z, including non-ASCII, pass through unchanged.
std::string Fold(const std::string& s) {  // lower-case ASCII, no spaces
    std::string out;
    for (char c : s)
        if (c != ' ') out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

// Only a regular file counts. A missing path, a directory or a failing stat leaves the face out.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// MayCover keeps the base class's answer of true, so every listed face stays a candidate for every
// code point until it is opened.
class TableList final : public FaceList {
public:
    explicit TableList(std::vector<FaceEntry> entries) : entries_(std::move(entries)) {}
    int Count() const override { return int(entries_.size()); }
    FaceEntry Entry(int i) const override { return entries_[size_t(i)]; }

private:
    std::vector<FaceEntry> entries_;
};

class Table final : public FaceMatcher {
public:
    // Folders are probed once, here. For each face the first folder holding its file wins, and
    // later folders are not tried. Files that appear after construction are never seen.
    explicit Table(std::vector<std::string> folders) {
        for (size_t i = 0; i < std::size(kFaces); ++i)
            for (const std::string& folder : folders) {
                std::string path = folder + "/" + kFaces[i].file;
                if (IsFile(path)) {
                    present_.push_back({i, std::move(path)});
                    break;
                }
            }
    }

    // Each present face gets a tuple that std::sort compares key by key: name rank, language,
    // generic rank, slant mismatch, weight distance, table index.
    std::unique_ptr<FaceList> Sort(const FaceQuery& q) override {
        // An exact "ja" or "ko", or any lang beginning with "zh", selects the Japanese ordering.
        // Everything else, including "ja-JP", is treated as Latin.
        const bool japaneseText =
            std::strcmp(q.lang, "ja") == 0 || std::strncmp(q.lang, "zh", 2) == 0 || std::strcmp(q.lang, "ko") == 0;
        // Any generic other than "serif" or "monospace" falls back to sans.
        const int kind = std::strcmp(q.generic, "serif") == 0       ? kSerif
                         : std::strcmp(q.generic, "monospace") == 0 ? kMono
                                                                    : kSans;
        const auto& generic = japaneseText ? kGenericJapanese[kind] : kGenericLatin[kind];
        std::vector<std::string> asked;
        for (const std::string& family : q.families) asked.push_back(Fold(family));
        // `none` is larger than any real rank, so unmatched faces sort after all matched ones.
        const int none = 1 << 20;
        using Score = std::tuple<int, int, int, int, int, size_t>;
        std::vector<std::pair<Score, size_t>> scored;
        for (size_t p = 0; p < present_.size(); ++p) {
            const TableFace& face = kFaces[present_[p].first];
            const std::string family = Fold(face.family);
            int byName = none;
            // The first matching position wins. For families {"Arial", "DejaVu Sans"}, DejaVu Sans
            // faces get byName 1 and every other face gets none.
            for (size_t i = 0; i < asked.size() && byName == none; ++i)
                if (asked[i] == family) byName = int(i);
            // For CJK text, non-Japanese faces get 1 and sort after Japanese faces of equal name
            // rank. For Latin text every face gets 0.
            const int byLang = japaneseText && !face.japanese ? 1 : 0;
            int byGeneric = none;
            for (int i = 0; i < 4 && byGeneric == none; ++i)
                if (generic[i] && std::strcmp(generic[i], face.family) == 0) byGeneric = i;
            // Slant outranks weight. For weight 700 upright, DejaVuSans.ttf scores (..., 0, 300)
            // and DejaVuSans-BoldOblique.ttf scores (..., 1, 0), so the regular upright face comes
            // first.
            scored.push_back({{byName, byLang, byGeneric, face.italic != q.italic ? 1 : 0,
                               std::abs(face.weight - q.weight), present_[p].first},
                              p});
        }
        // The table index is unique per face, so no two scores are equal and the order is fully
        // determined.
        std::sort(scored.begin(), scored.end());
        std::vector<FaceEntry> entries;
        for (const auto& [score, p] : scored) {
            const TableFace& face = kFaces[present_[p].first];
            entries.push_back({present_[p].second, 0, face.weight, face.italic});
        }
        return std::make_unique<TableList>(std::move(entries));
    }

private:
    // Pairs are kept in kFaces order, each holding the table row and the path found for it.
    std::vector<std::pair<size_t, std::string>> present_;  // table index, path found
};

}  // namespace

// The folders are probed inside this call, when the Table is constructed.
std::unique_ptr<FaceMatcher> TableMatcher(std::vector<std::string> folders) {
    return std::make_unique<Table>(std::move(folders));
}

}  // namespace gdi
