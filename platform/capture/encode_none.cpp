// No encoders on this platform: the capture keeps what is shown (tests and
// programs read it back), but every picture or recording fails with one line
// on standard error.
#include <unistd.h>

#include "platform/capture/encoders.h"

namespace host {

bool PngToPath(std::FILE* file, const char* path, const Frame&) {
    std::fclose(file);
    RemovePartial(path);
    Complain(path, "no PNG encoder in this build");
    return false;
}

std::unique_ptr<GifWriter> StartGif(const std::string& path, int fd) {
    ::close(fd);
    RemovePartial(path.c_str());
    Complain(path.c_str(), "no GIF encoder in this build");
    return nullptr;
}

}  // namespace host
