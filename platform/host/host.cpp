#include "platform/host/host.h"

#include "platform/host/null/null_host.h"

namespace host {
namespace {
std::unique_ptr<Host>& Slot() {
    static std::unique_ptr<Host> current;
    return current;
}
}  // namespace

Host& Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<NullHost>();
    return *slot;
}

void Use(std::unique_ptr<Host> next) { Slot() = std::move(next); }

NullHost* Null() { return dynamic_cast<NullHost*>(&Current()); }

}  // namespace host
