// Code page 932 (Shift-JIS, as Windows extends it): the program's texts are
// stored in it. These helpers decode it for the machine around us, which speaks
// UTF-8 (window titles, message boxes, standard error) and Unicode code points
// (glyph lookup).
//
// Bytes that are not valid code page 932 become U+FFFD, one per bad byte; the
// rest of the text still decodes. Nothing here fails or reads past the end.
#pragma once

#include <cstddef>
#include <string>

namespace cp932 {

// `length` bytes of text (length < 0: up to the terminating NUL; a null text
// is empty) as UTF-8.
std::string ToUtf8(const char* text, std::ptrdiff_t length = -1);

// The same text as Unicode code points.
std::u32string ToUtf32(const char* text, std::ptrdiff_t length = -1);

}  // namespace cp932
