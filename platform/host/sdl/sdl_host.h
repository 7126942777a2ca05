// The SDL2 host: a real window.
#pragma once

#include <memory>

#include "platform/host/host.h"

namespace host {
std::unique_ptr<Host> CreateSdlHost();
}
