// Placeholder until the SDL window lands: behaves as the null host.
#include "platform/host/sdl/sdl_host.h"

#include "platform/host/null/null_host.h"

namespace host {
std::unique_ptr<Host> CreateSdlHost() { return std::make_unique<NullHost>(); }
}  // namespace host
