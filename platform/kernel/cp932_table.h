// Code page 932 by a table, for a C library without a CP932 converter (musl,
// in the browser build). The table is made at build time from the C library's
// converter on the desktop (scripts/cp932_table.py), so the text decodes to
// the same characters there and here, the NEC and IBM extensions included,
// and the same bytes are bad.
#pragma once

#include <cstddef>

namespace cp932 {

// Lead bytes of two-byte characters.
inline bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The character of a one-byte code, or of a lead and a trail byte; 0 when the
// code has none (byte 0 itself is U+0000).
char32_t TableChar(unsigned char b);
char32_t TableChar(unsigned char lead, unsigned char trail);

// `length` bytes to code points appended to `out`, as the converter takes them
// one character at a time: a byte that starts no character, or a lead byte
// whose pair is no character, becomes one `bad` and decoding goes on after it.
template <class Out>
void DecodeByTable(const char* text, std::size_t length, Out& out, char32_t bad) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        char32_t c;
        if (IsLead(s[i])) {
            c = i + 1 < length ? TableChar(s[i], s[i + 1]) : 0;
            if (c) {
                out.push_back(c);
                i += 2;
                continue;
            }
        } else {
            c = TableChar(s[i]);
            if (c || s[i] == 0) {
                out.push_back(c);
                ++i;
                continue;
            }
        }
        out.push_back(bad);
        ++i;
    }
}

}  // namespace cp932
