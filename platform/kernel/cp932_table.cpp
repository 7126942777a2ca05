// The table itself: cp932_table.inc, written by scripts/cp932_table.py into
// the build tree.
#include "platform/kernel/cp932_table.h"

namespace cp932 {
namespace {
#include "cp932_table.inc"

constexpr char16_t kNone = 0xFFFF;
}  // namespace

char32_t TableChar(unsigned char b) { return kSingle[b] == kNone ? 0 : kSingle[b]; }

char32_t TableChar(unsigned char lead, unsigned char trail) {
    if (!IsLead(lead) || trail < 0x40 || trail > 0xFC) return 0;
    const char16_t c = kDouble[lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31][trail - 0x40];
    return c == kNone ? 0 : c;
}

}  // namespace cp932
