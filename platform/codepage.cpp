// The active code page and text in it for the host.
#include "platform/codepage.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/gdi.h"

namespace {

// Starts at code page 932 and unfixed. Once `fixed` is set by Fix(), SetActiveCodePage refuses
// every change until seam::ResetCodePage.
struct State {
    UINT active = CP_932;
    bool fixed = false;  // a window exists or existed: the choice is made
};

// A function-local static, so the state is built on first use whatever the order in which other
// statics start.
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

// Refused once fixed. Only 932, 1252 and UTF-8 are taken; any other value leaves the active page
// as it was.
BOOL SetActiveCodePage(UINT codePage) {
    if (S().fixed) return FALSE;
    if (codePage != CP_932 && codePage != CP_1252 && codePage != CP_UTF8) return FALSE;
    S().active = codePage;
    return TRUE;
}

UINT GetACP() { return S().active; }

// A null or empty string steps 0 and returns `text` itself. In 932, a lead byte takes the next
// byte as its trail unless that byte ends the string: "\x82\xA0" steps 2, "\x82" alone steps 1. In
// UTF-8 the NUL ends the count, because its top bits are not 10.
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

// In 932 the text comes back unchanged. In 1252, code points below 0x80 and from 0xA0 to 0xFF are
// their own byte, and others are looked up in k1252High. U+20AC becomes 0x80, and U+3042, with no
// entry, becomes '?'.
std::string Cp932ToActiveCodePage(const char* text) {
    if (!text) return {};
    switch (S().active) {
        case CP_UTF8: return cp932::ToUtf8(text);
        case CP_1252: {
            std::string out;
            for (char32_t c : cp932::ToUtf32(text)) {
                if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                    out += char(c);
                    continue;
                }
                char byte = '?';
                for (int i = 0; i < 32; ++i)
                    if (k1252High[i] && k1252High[i] == c) byte = char(0x80 + i);
                out += byte;
            }
            return out;
        }
        default: return text;
    }
}

namespace codepage {

// Only the low byte of `charSet` counts. DEFAULT_CHARSET follows the active page, and an unknown
// set gives 0.
UINT OfCharSet(DWORD charSet) {
    switch (charSet & 0xFF) {
        case ANSI_CHARSET: return CP_1252;
        case DEFAULT_CHARSET: return S().active;
        case SHIFTJIS_CHARSET: return CP_932;
        default: return 0;
    }
}

// A negative `length` means the text ends at its NUL. In UTF-8 the bytes are decoded and
// re-encoded, so bad sequences become U+FFFD. In 1252, byte 0x80 becomes U+20AC (E2 82 AC) and
// 0x81, which has no character, becomes U+FFFD.
std::string ToUtf8(const char* text, std::ptrdiff_t length) {
    if (!text) return {};
    const std::size_t n = length < 0 ? std::strlen(text) : std::size_t(length);
    switch (S().active) {
        case CP_UTF8: {
            std::u32string points;
            DecodeUtf8(text, n, points, U'\uFFFD');
            std::string out;
            for (char32_t c : points) AppendUtf8(out, c);
            return out;
        }
        case CP_1252: {
            std::string out;
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char b = (unsigned char)text[i];
                const char32_t c =
                    (b >= 0x80 && b < 0xA0) ? (k1252High[b - 0x80] ? k1252High[b - 0x80] : U'\uFFFD') : b;
                AppendUtf8(out, c);
            }
            return out;
        }
        default: return cp932::ToUtf8(text, std::ptrdiff_t(n));
    }
}

void Fix() { S().fixed = true; }

// Takes one to four bytes by range: U+00E9 gives C3 A9. A value of 0x110000 or above appends
// nothing.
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
