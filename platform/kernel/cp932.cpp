// Code page 932 text for the machine around us, through the one decoder.
#include "platform/kernel/cp932.h"

#include <cstring>
#include <vector>

#include "platform/kernel/codepage.h"

namespace cp932 {

std::u32string ToUtf32(const char* text, std::ptrdiff_t length) {
    if (!text) return {};
    std::vector<char32_t> points;
    codepage::Decode(CP_932, text, length < 0 ? std::strlen(text) : std::size_t(length), points, U'\uFFFD');
    return std::u32string(points.begin(), points.end());
}

std::string ToUtf8(const char* text, std::ptrdiff_t length) {
    std::string out;
    for (char32_t c : ToUtf32(text, length)) codepage::AppendUtf8(out, c);
    return out;
}

}  // namespace cp932
