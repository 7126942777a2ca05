/*
 * Turns a browser key event's key code and key place into a virtual-key code and an extended-set
 * flag: the code passes through unchanged, and the place is looked up in a fixed list.
 */
#include "platform/host/web/web_keys.h"

#include <cstring>

namespace host {
namespace {

// The places of the keys of the extended set.
constexpr const char* kExtended[] = {"ArrowLeft",   "ArrowRight",   "ArrowUp",      "ArrowDown", "Insert",
                                     "Delete",      "Home",         "End",          "PageUp",    "PageDown",
                                     "NumpadEnter", "NumpadDivide", "ControlRight", "AltRight",  "MetaLeft",
                                     "MetaRight",   "ContextMenu",  "PrintScreen",  "NumLock"};

}  // namespace

bool WebVirtualKey(unsigned keyCode, const char* code, WPARAM* vk, bool* extended) {
    if (keyCode == 0 || keyCode > 0xFE) return false;
    if (keyCode == 0x5B || keyCode == 0x5C || keyCode == 0x5D) return false;  // the system's own keys
    *vk = keyCode;
    *extended = false;
    // A null code matches nothing, so the key is then never extended; the whole list is scanned
    // even after a match.
    for (const char* place : kExtended)
        if (code && std::strcmp(code, place) == 0) *extended = true;
    return true;
}

}  // namespace host
