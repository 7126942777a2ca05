#include "platform/host/host.h"

#include <algorithm>

#include "platform/host/null/null_host.h"

namespace host {
namespace {
std::unique_ptr<Host>& Slot() {
    static std::unique_ptr<Host> current;
    return current;
}
}  // namespace

Frame WindowPart(const Frame& desktop, const RECT& window) {
    const int left = std::max<int>(window.left, 0), top = std::max<int>(window.top, 0);
    const int right = std::min<int>(window.right, desktop.width), bottom = std::min<int>(window.bottom, desktop.height);
    if (right <= left || bottom <= top) return {desktop.pixels, desktop.pitch, 0, 0, desktop.palette};
    return {desktop.pixels + std::ptrdiff_t(top) * desktop.pitch + left, desktop.pitch, right - left, bottom - top,
            desktop.palette};
}

Host& Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<NullHost>();
    return *slot;
}

void Use(std::unique_ptr<Host> next) { Slot() = std::move(next); }

NullHost* Null() { return dynamic_cast<NullHost*>(&Current()); }

}  // namespace host
