// Code page 932 decoding through the C library's iconv ("CP932"), or where it
// has none, through the table made from it (cp932_table.h).
#include "platform/kernel/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/kernel/codepage.h"
#include "platform/kernel/cp932_table.h"

namespace cp932 {
namespace {

// Bytes a lead byte of code page 932 takes: 2 for the lead bytes of double-byte
// characters, 1 otherwise.
int CharLength(unsigned char lead) { return IsLead(lead) ? 2 : 1; }

// Decodes into UTF-32 (host order). One iconv descriptor per call: these texts
// are titles and messages, never per-frame work.
std::u32string Decode(const char* text, std::ptrdiff_t length) {
    std::u32string out;
    if (!text) return out;
    const size_t n = length < 0 ? std::strlen(text) : size_t(length);
    if (n == 0) return out;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == iconv_t(-1)) {
        // A C library without the Windows table (musl, in the browser build).
        DecodeByTable(text, n, out, U'\uFFFD');
        return out;
    }
    size_t i = 0;
    while (i < n) {
        // One character at a time, so that a bad byte costs only itself.
        const size_t take = std::min<size_t>(size_t(CharLength((unsigned char)text[i])), n - i);
        char* in = const_cast<char*>(text + i);
        size_t inLeft = take;
        unsigned char buf[16];
        char* outPtr = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        if (r == size_t(-1) || inLeft != 0) {
            out.push_back(U'\uFFFD');
            ++i;  // skip only the bad lead byte: a broken pair may hide a valid byte
            continue;
        }
        for (unsigned char* p = buf; p + 4 <= reinterpret_cast<unsigned char*>(outPtr); p += 4)
            out.push_back(char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24);
        i += take;
    }
    iconv_close(cd);
    return out;
}

using codepage::AppendUtf8;

}  // namespace

std::u32string ToUtf32(const char* text, std::ptrdiff_t length) { return Decode(text, length); }

std::string ToUtf8(const char* text, std::ptrdiff_t length) {
    std::string out;
    for (char32_t c : Decode(text, length)) AppendUtf8(out, c);
    return out;
}

}  // namespace cp932
