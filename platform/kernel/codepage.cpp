// The active code page, and the one decoder of bytes to characters: every
// code page, every character set.
#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/kernel/cp932_table.h"

namespace {

struct State {
    UINT active = CP_932;
    bool frozen = false;  // a window exists or existed: the choice is made
};

State& S() {
    static State state;
    return state;
}

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t k1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

namespace seam {
// Back to code page 932, free to be chosen again.
void ResetCodePage() { S() = State{}; }
}  // namespace seam

BOOL SetActiveCodePage(UINT codePage) {
    if (S().frozen) return FALSE;
    if (codePage != CP_932 && codePage != CP_1252 && codePage != CP_UTF8) return FALSE;
    S().active = codePage;
    return TRUE;
}

UINT GetACP() { return S().active; }

LPSTR CharNextA(LPCSTR text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t step = 0;
    if (!s || !*s) {
        // the end: no character after it
    } else if (S().active == CP_932) {
        const bool lead = (s[0] >= 0x81 && s[0] <= 0x9F) || (s[0] >= 0xE0 && s[0] <= 0xFC);
        step = lead && s[1] ? 2 : 1;
    } else if (S().active == CP_UTF8) {
        // A lead byte and the continuation bytes after it (at most three).
        step = 1;
        while (step < 4 && (s[step] & 0xC0) == 0x80) ++step;
    } else {
        step = 1;
    }
    return const_cast<LPSTR>(text + step);
}

std::string Cp932ToActiveCodePage(const char* text) {
    if (!text) return {};
    if (S().active == CP_932) return text;
    std::vector<char32_t> points;
    codepage::Decode(CP_932, text, std::strlen(text), points, U'\uFFFD');
    std::string out;
    for (char32_t c : points) {
        char bytes[4];
        const std::size_t count = codepage::Encode(CP_ACP, c, bytes);
        if (count == 0) out += '?';  // the active code page has no such character
        out.append(bytes, count);
    }
    return out;
}

namespace codepage {

UINT OfCharSet(DWORD charSet) {
    switch (charSet & 0xFF) {
        case ANSI_CHARSET: return CP_1252;
        case DEFAULT_CHARSET: return S().active;
        case 2: return CP_SYMBOL;  // SYMBOL_CHARSET
        case 77: return 10000;     // MAC_CHARSET
        case SHIFTJIS_CHARSET: return CP_932;
        case 129: return 949;   // HANGUL_CHARSET
        case 130: return 1361;  // JOHAB_CHARSET
        case 134: return 936;   // GB2312_CHARSET
        case 136: return 950;   // CHINESEBIG5_CHARSET
        case 161: return 1253;  // GREEK_CHARSET
        case 162: return 1254;  // TURKISH_CHARSET
        case 163: return 1258;  // VIETNAMESE_CHARSET
        case 177: return 1255;  // HEBREW_CHARSET
        case 178: return 1256;  // ARABIC_CHARSET
        case 186: return 1257;  // BALTIC_CHARSET
        case 204: return 1251;  // RUSSIAN_CHARSET
        case 222: return 874;   // THAI_CHARSET
        case 238: return 1250;  // EASTEUROPE_CHARSET
        case 255: return 437;   // OEM_CHARSET
        default: return CP_932;
    }
}

namespace {

// The C library's converter from a code page to UTF-32LE, opened once and
// kept; iconv_t(-1) where the library has none.
iconv_t Converter(UINT codePage) {
    static auto* converters = new std::unordered_map<UINT, iconv_t>;
    auto it = converters->find(codePage);
    if (it != converters->end()) return it->second;
    char name[16];
    switch (codePage) {
        case 10000: std::strcpy(name, "MACINTOSH"); break;
        case 1361: std::strcpy(name, "JOHAB"); break;
        default: std::snprintf(name, sizeof name, "CP%u", codePage); break;
    }
    iconv_t cd = iconv_open("UTF-32LE", name);
    converters->emplace(codePage, cd);
    return cd;
}

void DecodeWith(iconv_t cd, const char* text, std::size_t length, std::vector<char32_t>& out, char32_t bad) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    std::size_t inLeft = length;
    unsigned char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int failure = errno;
        const std::size_t produced = std::size_t(outPtr - reinterpret_cast<char*>(buffer)) / 4;
        for (std::size_t i = 0; i < produced; ++i)
            out.push_back(char32_t(buffer[4 * i]) | char32_t(buffer[4 * i + 1]) << 8 |
                          char32_t(buffer[4 * i + 2]) << 16 | char32_t(buffer[4 * i + 3]) << 24);
        if (result == std::size_t(-1) && failure != E2BIG) {
            // A byte that starts no character (or a lead byte whose trail is
            // missing): it alone is lost, since a broken pair may hide a good byte.
            out.push_back(bad);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace

void Decode(UINT codePage, const char* text, std::size_t length, std::vector<char32_t>& out, char32_t bad) {
    if (!text || length == 0) return;
    if (codePage == CP_ACP) codePage = S().active;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i) ascii = bytes[i] < 0x80;
    if (ascii || codePage == CP_SYMBOL) {
        for (std::size_t i = 0; i < length; ++i) out.push_back(bytes[i]);
        return;
    }
    if (codePage == CP_UTF8) return DecodeUtf8(text, length, out, bad);
    if (codePage == CP_1252) {
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char b = bytes[i];
            out.push_back((b >= 0x80 && b < 0xA0) ? (k1252High[b - 0x80] ? char32_t(k1252High[b - 0x80]) : bad) : b);
        }
        return;
    }
    iconv_t cd = Converter(codePage);
    if (cd != iconv_t(-1)) return DecodeWith(cd, text, length, out, bad);
    // A C library without the Windows table (musl, in the browser build): the
    // table made from the desktop's converter.
    if (codePage == CP_932) return cp932::DecodeByTable(text, length, out, bad);
    for (std::size_t i = 0; i < length; ++i) out.push_back(bytes[i] < 0x80 ? char32_t(bytes[i]) : bad);
}

std::size_t Encode(UINT codePage, char32_t c, char out[4]) {
    if (codePage == CP_ACP) codePage = S().active;
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    switch (codePage) {
        case CP_UTF8: {
            std::string bytes;
            AppendUtf8(bytes, c);
            std::memcpy(out, bytes.data(), bytes.size());
            return bytes.size();
        }
        case CP_SYMBOL:
            if (c > 0xFF) return 0;
            out[0] = char(c);
            return 1;
        case CP_1252:
            if (c >= 0xA0 && c <= 0xFF) {
                out[0] = char(c);
                return 1;
            }
            for (int i = 0; i < 32; ++i)
                if (k1252High[i] && char32_t(k1252High[i]) == c) {
                    out[0] = char(0x80 + i);
                    return 1;
                }
            return 0;
        default: break;
    }
    // The C library's converter the other way, opened once and kept.
    static auto* encoders = new std::unordered_map<UINT, iconv_t>;
    auto it = encoders->find(codePage);
    if (it == encoders->end()) {
        char name[16];
        std::snprintf(name, sizeof name, codePage == 10000 ? "MACINTOSH" : "CP%u", codePage);
        iconv_t cd = iconv_open(name, "UTF-32LE");
        if (cd == iconv_t(-1) && codePage == CP_932) cd = iconv_open("SHIFT_JIS", "UTF-32LE");
        it = encoders->emplace(codePage, cd).first;
    }
    iconv_t cd = it->second;
    if (cd == iconv_t(-1)) return 0;
    const unsigned char in[4] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24)};
    char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
    std::size_t inLeft = 4, outLeft = 4;
    char* outPtr = out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1)) return 0;
    return 4 - outLeft;
}

std::string ToUtf8(const char* text, std::ptrdiff_t length) {
    if (!text) return {};
    const std::size_t n = length < 0 ? std::strlen(text) : std::size_t(length);
    std::vector<char32_t> points;
    Decode(CP_ACP, text, n, points, U'\uFFFD');
    std::string out;
    for (char32_t c : points) AppendUtf8(out, c);
    return out;
}

void FreezeChoice() { S().frozen = true; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace codepage
