// Face matching through fontconfig: the machine's own fonts and its rules.
#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "platform/gdi/font_match.h"

namespace gdi {
namespace {

FcConfig*& Config() {
    static FcConfig* config = [] {
        FcConfig* c = FcInitLoadConfigAndFonts();
        // fontconfig links the blocks of its configuration and caches by
        // offsets, which a leak checker cannot follow: the configuration is
        // released at exit, so that the sanitizer build sees every byte
        // accounted for. Lists sorted before keep working (their patterns hold
        // their own references); a new sort after this finds nothing.
        std::atexit([] {
            if (Config()) FcConfigDestroy(Config());
            Config() = nullptr;
        });
        return c;
    }();
    return config;
}

double WeightOf(FcPattern* font) {
    FcValue v;
    if (FcPatternGet(font, FC_WEIGHT, 0, &v) != FcResultMatch) return FC_WEIGHT_REGULAR;
    if (v.type == FcTypeInteger) return v.u.i;
    if (v.type == FcTypeDouble) return v.u.d;
    if (v.type == FcTypeRange) {
        double begin = FC_WEIGHT_REGULAR, end = FC_WEIGHT_REGULAR;
        FcRangeGetDouble(v.u.r, &begin, &end);
        return begin;  // a variable face is opened at its default (lightest listed) instance
    }
    return FC_WEIGHT_REGULAR;
}

class FcList final : public FaceList {
public:
    explicit FcList(FcFontSet* set) : set_(set) {}
    ~FcList() override { FcFontSetDestroy(set_); }
    int Count() const override { return set_->nfont; }
    FaceEntry Entry(int i) const override {
        FaceEntry e;
        FcPattern* font = set_->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) e.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &e.index);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        e.italic = slant != FC_SLANT_ROMAN;
        e.weight = int(FcWeightToOpenTypeDouble(WeightOf(font)));
        return e;
    }
    bool MayCover(int i, char32_t cp) const override {
        FcCharSet* coverage = nullptr;
        return FcPatternGetCharSet(set_->fonts[i], FC_CHARSET, 0, &coverage) == FcResultMatch &&
               FcCharSetHasChar(coverage, cp);
    }

private:
    FcFontSet* set_;
};

class FcMatcher final : public FaceMatcher {
public:
    std::unique_ptr<FaceList> Sort(const FaceQuery& q) override {
        FcConfig* config = Config();
        if (!config) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        for (const std::string& family : q.families)
            if (!family.empty())
                FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(q.generic));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(q.lang));
        FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(q.weight));
        FcPatternAddInteger(pattern, FC_SLANT, q.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (!set) return nullptr;
        return std::make_unique<FcList>(set);
    }
};

}  // namespace

std::unique_ptr<FaceMatcher> FontconfigMatcher() { return std::make_unique<FcMatcher>(); }

std::unique_ptr<FaceMatcher> DefaultMatcher() { return FontconfigMatcher(); }

}  // namespace gdi
