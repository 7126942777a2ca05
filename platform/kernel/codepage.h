// The active code page: the code page in which the `...A` calls read text where
// no character set says otherwise.
//
// A program starts with code page 932, the code page its texts were written
// in. A program written today may opt into UTF-8, as a program on a recent
// version of the platform does through its manifest, by calling
// SetActiveCodePage(CP_UTF8) before it creates its window. From then on these
// calls read UTF-8:
//   - TextOutA and GetTextExtentPoint32A in a font of DEFAULT_CHARSET and in a
//     DC's default font (character set 128 stays code page 932, 0 stays
//     Windows-1252, whatever the active code page);
//   - CreateFontA face names;
//   - window titles (CreateWindowExA) and MessageBoxA texts and captions.
//
// Text that does not decode (a broken or overlong UTF-8 sequence, a surrogate,
// a byte no character has) is one missing character per bad sequence: the
// face's missing-glyph shape when drawn, U+FFFD in titles and boxes. Nothing
// reads past the given length or the terminating NUL.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"

constexpr UINT CP_ACP = 0;      // "the active code page", where a call takes a code page
constexpr UINT CP_SYMBOL = 42;  // symbol fonts: each byte is its own character
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_932 = 932;
constexpr UINT CP_UTF8 = 65001;

// Makes codePage (932, 1252 or CP_UTF8) the active code page. FALSE, and
// nothing changed, for any other code page or once a window has been created.
BOOL SetActiveCodePage(UINT codePage);
// The active code page in force: 932 unless the program chose another.
UINT GetACP();
// The character after the one at `text` in the active code page (a double-byte
// character of code page 932, a whole UTF-8 sequence); `text` itself at the
// terminating NUL.
LPSTR CharNextA(LPCSTR text);

// Not a call of the platform: text written in code page 932, as the
// framework's own texts are, in the active code page, for the `...A` calls to
// read as written. The same bytes under code page 932; UTF-8 under CP_UTF8;
// under Windows-1252, which has no Japanese, a character it lacks is '?'.
std::string Cp932ToActiveCodePage(const char* text);

// ---- for the stand-in's own calls: every bytes-to-characters decision ----
namespace codepage {

// The code page of text in a font's character set: the active code page for
// DEFAULT_CHARSET (1), CP_SYMBOL for SYMBOL_CHARSET (2), 1252 for ANSI_CHARSET
// (0), 932 for SHIFTJIS_CHARSET (128), the platform's code page of every other
// set (949 Hangul, 936 GB2312, 950 Big5, 1250..1258, 874 Thai, 437 OEM, 10000
// Mac, 1361 Johab), and 932, the program's own, for a set that has none.
UINT OfCharSet(DWORD charSet);

// `length` bytes of text in `codePage` (CP_ACP: the active one) as code
// points, appended to `out`: UTF-8 and Windows-1252 by their own rules, every
// other code page through the C library's converter (code page 932 through a
// table made from the desktop's converter where the library has none), CP_SYMBOL byte
// for byte. What does not decode (a bad UTF-8 sequence, a byte no character
// has, a lead byte without its trail) becomes one `bad` and decoding goes on
// after it; without any converter, bytes above 0x7F are each `bad`. Nothing is
// read past `length`; once warm, nothing is allocated but `out`'s growth.
void Decode(UINT codePage, const char* text, std::size_t length, std::vector<char32_t>& out, char32_t bad);

// UTF-8 bytes to code points, appended to `out`. Every maximal piece of a
// sequence that cannot be completed (a lone continuation byte, a lead byte
// without its continuations, an overlong form, a surrogate, anything above
// U+10FFFF) becomes one `bad`, and decoding goes on after it.
template <class Out>
void DecodeUtf8(const char* text, std::size_t length, Out& out, char32_t bad);

// Code point `c` in `codePage` (CP_ACP: the active one) as its bytes, written
// to `out`: their count (1..4), or 0 where the code page has no such character.
std::size_t Encode(UINT codePage, char32_t c, char out[4]);

// Text in the active code page (length < 0: up to the NUL; a null text is
// empty) as UTF-8, for the host. Bad sequences become U+FFFD.
std::string ToUtf8(const char* text, std::ptrdiff_t length = -1);

// Called when a window is created: the choice of the active code page is
// frozen from then on.
void FreezeChoice();

// Appends code point c as UTF-8 (nothing for a value past U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace codepage

// ---- the decoder, inline: the font mapper runs it on every text it draws ----
template <class Out>
void codepage::DecodeUtf8(const char* text, std::size_t length, Out& out, char32_t bad) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(char32_t(b));
            ++i;
            continue;
        }
        // The lead byte gives the length and the range of the second byte
        // (which rules out overlong forms, surrogates and values past U+10FFFF).
        int need;
        unsigned char low = 0x80, high = 0xBF;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, c = b & 0x0F;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, c = b & 0x07;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            out.push_back(bad);  // a continuation byte or a byte no sequence starts with
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= length || s[j] < low || s[j] > high) break;
            c = (c << 6) | (s[j] & 0x3F);
            low = 0x80, high = 0xBF;
        }
        if (j - i == std::size_t(need) + 1)
            out.push_back(c);
        else
            out.push_back(bad);  // the bytes read so far are one bad sequence
        i = j;
    }
}
