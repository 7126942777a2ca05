// The capture: keeps what is shown, answers the capture keys and names the
// files; the encoders (encoders.h) write them.
#include "platform/capture/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/capture/encoders.h"

namespace host {
namespace {

// ---- open recordings, finished at exit ---------------------------------------------
// Never destroyed: the exit handler that finishes them runs after static
// objects made later than its registration are gone.
std::vector<Capture*>& Open() {
    static auto* open = new std::vector<Capture*>;
    return *open;
}

void Forget(Capture* capture) {
    auto& open = Open();
    open.erase(std::remove(open.begin(), open.end(), capture), open.end());
}

}  // namespace

// Removes a file we were writing; never anything but a regular file (a path
// such as /dev/full opens and takes writes too).
void RemovePartial(const char* path) {
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path);
}

void Complain(const char* path, const char* why) {
    std::fprintf(stderr, "qz: cannot write %s: %s\n", path, why);
    std::fflush(stderr);
}

bool Valid(const Frame& frame) {
    return frame.pixels && frame.palette && frame.width > 0 && frame.height > 0 && frame.pitch >= frame.width;
}

bool WritePng(const char* path, const Frame& frame) {
    if (!path || !*path) {
        Complain("\"\"", "no file name");
        return false;
    }
    if (!Valid(frame)) {
        Complain(path, "nothing is shown");
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        Complain(path, std::strerror(errno));
        return false;
    }
    return PngToPath(file, path, frame);
}

int CreateNamedFile(const char* ext, std::time_t when, std::string* name) {
    std::tm local{};
    localtime_r(&when, &local);
    char stem[64];
    std::strftime(stem, sizeof stem, "qz-%Y%m%d-%H%M%S", &local);
    for (int n = 0; n < 10000; ++n) {
        char candidate[96];
        if (n == 0)
            std::snprintf(candidate, sizeof candidate, "%s.%s", stem, ext);
        else
            std::snprintf(candidate, sizeof candidate, "%s-%d.%s", stem, n, ext);
        const int fd = ::open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            Complain(candidate, std::strerror(errno));
            return -1;
        }
    }
    Complain(stem, "every name is taken");
    return -1;
}

// ---- Capture -------------------------------------------------------------------
Capture::Capture(std::function<std::int64_t()> clock) : clock_(std::move(clock)) {}

Capture::~Capture() {
    if (recording_) StopRecording();
    Forget(this);
}

Frame Capture::Last() const { return {pixels_.data(), width_, width_, height_, palette_}; }

void Capture::Shown(const Frame& frame) {
    if (!Valid(frame)) return;
    const size_t size = size_t(frame.width) * size_t(frame.height);
    if (pixels_.size() != size) pixels_.resize(size);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(pixels_.data() + size_t(y) * size_t(frame.width), frame.pixels + std::ptrdiff_t(y) * frame.pitch,
                    size_t(frame.width));
    width_ = frame.width;
    height_ = frame.height;
    std::memcpy(palette_, frame.palette, sizeof palette_);
    if (recording_) recording_->Add(Last(), clock_());
}

bool Capture::SavePicture(const char* path) { return WritePng(path, Last()); }

bool Capture::StartRecording(const char* path) {
    if (!path || !*path) {
        Complain("\"\"", "no file name");
        return false;
    }
    if (recording_) {
        Complain(path, "a recording runs already");
        return false;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        Complain(path, std::strerror(errno));
        return false;
    }
    recording_ = StartGif(path, fd, clock_());
    if (!recording_) return false;
    static const bool registered = std::atexit(FinishAll) == 0;
    (void)registered;
    Open().push_back(this);
    if (width_ > 0) recording_->Add(Last(), clock_());
    return true;
}

bool Capture::StopRecording() {
    if (!recording_) return false;
    std::unique_ptr<GifRecording> recording = std::move(recording_);
    Forget(this);
    int frames = 0;
    std::int64_t centiseconds = 0;
    const bool ok = recording->Finish(clock_(), &frames, &centiseconds);
    if (ok && recording->path() == keyRecordingName_) {
        std::fprintf(stderr, "qz: wrote %s (%d frames, %lld.%02lld s)\n", keyRecordingName_.c_str(), frames,
                     static_cast<long long>(centiseconds / 100), static_cast<long long>(centiseconds % 100));
        std::fflush(stderr);
    }
    keyRecordingName_.clear();
    return ok;
}

bool Capture::Recording() const { return recording_ != nullptr; }

void Capture::Key(bool shift) {
    const std::time_t now = std::time(nullptr);
    std::string name;
    if (!shift) {
        if (width_ == 0) {
            Complain("a picture", "nothing is shown");
            return;
        }
        const int fd = CreateNamedFile("png", now, &name);
        if (fd < 0) return;
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            RemovePartial(name.c_str());
            Complain(name.c_str(), std::strerror(errno));
            return;
        }
        if (PngToPath(file, name.c_str(), Last())) {
            std::fprintf(stderr, "qz: wrote %s (%d x %d)\n", name.c_str(), width_, height_);
            std::fflush(stderr);
        }
        return;
    }
    if (recording_) {
        StopRecording();
        return;
    }
    const int fd = CreateNamedFile("gif", now, &name);
    if (fd < 0) return;
    ::close(fd);
    // The name is ours now (created empty); the recording writes it anew.
    if (StartRecording(name.c_str()))
        keyRecordingName_ = name;
    else
        RemovePartial(name.c_str());
}

void Capture::FinishAll() {
    while (!Open().empty()) Open().back()->StopRecording();
}

}  // namespace host
