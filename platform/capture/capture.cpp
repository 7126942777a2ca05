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

// ---- the recording's clock ---------------------------------------------------------
// Pictures come in as they are shown; the clock takes one at each tick, lazily:
// the ticks before a new picture's time all saw the picture before it. An
// image is written once the image after it has lasted a whole tick, so that
// an image begun at the last tick before the end, too short to be shown, can
// still be left out.
class Recorder {
public:
    static constexpr std::int64_t kTickNs = 20000000;  // 50 ticks a second
    static constexpr std::int64_t kTickCs = 2;
    static constexpr std::int64_t kCentisecondNs = 10000000;

    explicit Recorder(std::unique_ptr<GifWriter> gif) : path_(gif->path()), gif_(std::move(gif)) {}

    const std::string& path() const { return path_; }

    // The picture shown from `nowNs` on; the first one starts the clock.
    void Shown(const Frame& frame, std::int64_t nowNs) {
        if (!started_) {
            started_ = true;
            startNs_ = nowNs;
            width_ = frame.width;
            height_ = frame.height;
            shown_.pixels.assign(size_t(width_) * size_t(height_), 0);
        } else {
            Advance(nowNs);
        }
        shown_.Keep(frame, width_, height_);
    }

    // Takes the ticks up to `nowNs` and writes what is left. False (the file
    // removed, one line said) when nothing was shown or it could not be written.
    bool Finish(std::int64_t nowNs, int* frames, std::int64_t* centiseconds) {
        if (!started_) {
            Complain(path().c_str(), "nothing was shown");
            gif_.reset();
            return false;
        }
        Advance(nowNs);
        if (!hasImage_) Tick(0);  // shorter than a tick: the one picture
        const std::int64_t total = std::max<std::int64_t>(0, (nowNs - startNs_ + kCentisecondNs / 2) / kCentisecondNs);
        // The image begun at the last tick stays when it lasts a tick's time.
        if (hasNext_ && total - nextTick_ * kTickCs >= kTickCs) Promote();
        ok_ = ok_ && Write(image_, std::max(kTickCs, total - imageTick_ * kTickCs));
        ok_ = gif_->Finish() && ok_;
        *frames = images_;
        *centiseconds = centiseconds_;
        return ok_;
    }

private:
    struct Picture {
        std::vector<BYTE> pixels;  // the recording's size, pitch = width
        PALETTEENTRY palette[256] = {};

        // The frame, cut or filled to width x height; the palette's colours.
        void Keep(const Frame& frame, int width, int height) {
            const int w = std::min(width, frame.width), h = std::min(height, frame.height);
            if (w != width || h != height) std::fill(pixels.begin(), pixels.end(), BYTE(0));
            for (int y = 0; y < h; ++y)
                std::memcpy(pixels.data() + size_t(y) * size_t(width), frame.pixels + std::ptrdiff_t(y) * frame.pitch,
                            size_t(w));
            for (int i = 0; i < 256; ++i)
                palette[i] = {frame.palette[i].peRed, frame.palette[i].peGreen, frame.palette[i].peBlue, 0};
        }
        bool operator==(const Picture& other) const {
            return pixels == other.pixels && std::memcmp(palette, other.palette, sizeof palette) == 0;
        }
    };

    // The ticks before `nowNs` not taken yet, each seeing the picture shown.
    void Advance(std::int64_t nowNs) {
        const std::int64_t end = (nowNs - startNs_ + kTickNs - 1) / kTickNs;  // ticks before now
        if (end <= ticks_) return;
        Tick(ticks_);
        // A second tick may write the image before; the rest only lengthen.
        if (end - ticks_ >= 2) Tick(ticks_ + 1);
        ticks_ = end;
    }

    void Tick(std::int64_t tick) {
        if (hasNext_) Promote();
        if (!hasImage_) {
            image_ = shown_;
            imageTick_ = tick;
            hasImage_ = true;
        } else if (!(shown_ == image_)) {
            next_ = shown_;
            nextTick_ = tick;
            hasNext_ = true;
        }
    }

    // The image begun at the tick before has lasted a tick: the one before it
    // is written, and it takes its place.
    void Promote() {
        ok_ = ok_ && Write(image_, (nextTick_ - imageTick_) * kTickCs);
        std::swap(image_, next_);
        imageTick_ = nextTick_;
        hasNext_ = false;
    }

    bool Write(const Picture& picture, std::int64_t delay) {
        if (!gif_->Write({picture.pixels.data(), width_, width_, height_, picture.palette}, delay)) return false;
        ++images_;
        centiseconds_ += delay;
        return true;
    }

    std::string path_;
    std::unique_ptr<GifWriter> gif_;
    bool ok_ = true;
    bool started_ = false;
    std::int64_t startNs_ = 0;
    std::int64_t ticks_ = 0;  // ticks taken
    int width_ = 0, height_ = 0;
    Picture shown_, image_, next_;
    bool hasImage_ = false, hasNext_ = false;
    std::int64_t imageTick_ = 0, nextTick_ = 0;
    int images_ = 0;
    std::int64_t centiseconds_ = 0;  // written
};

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
    if (recording_) recording_->Shown(Last(), clock_());
}

bool Capture::SavePicture(const char* path) {
    const bool ok = WritePng(path, Last());
    if (ok && written_) written_(path);
    return ok;
}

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
    std::unique_ptr<GifWriter> gif = StartGif(path, fd);
    if (!gif) return false;
    recording_ = std::make_unique<Recorder>(std::move(gif));
    static const bool registered = std::atexit(FinishAll) == 0;
    (void)registered;
    Open().push_back(this);
    if (width_ > 0) recording_->Shown(Last(), clock_());
    return true;
}

bool Capture::StopRecording() {
    if (!recording_) return false;
    std::unique_ptr<Recorder> recording = std::move(recording_);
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
    if (ok && written_) written_(recording->path());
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
            if (written_) written_(name);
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
