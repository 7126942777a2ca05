// The capture's encoders with libpng and giflib: an 8-bit indexed PNG of a
// picture, and GIF recordings of what is shown.
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/capture/encoders.h"

namespace host {
namespace {

constexpr std::int64_t kCentisecondNs = 10000000;
constexpr int kMaxDelay = 65535;  // a GIF delay is 16 bits of centiseconds

// Red, green, blue of the 256 entries.
void Rgb(const PALETTEENTRY* palette, BYTE out[768]) {
    for (int i = 0; i < 256; ++i) {
        out[3 * i] = palette[i].peRed;
        out[3 * i + 1] = palette[i].peGreen;
        out[3 * i + 2] = palette[i].peBlue;
    }
}

// ---- PNG ------------------------------------------------------------------------
struct PngError {
    std::jmp_buf jump;
    char message[200];
};

void PngFail(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    std::longjmp(error->jump, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// Writes the frame to an open file; false (and the reason) on failure.
bool PngToFile(std::FILE* file, const Frame& frame, PngError* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, PngFail, PngWarn);
    if (!png) {
        std::snprintf(error->message, sizeof error->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Nothing below may own memory that the long jump would skip.
    if (setjmp(error->jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (!info) png_error(png, "out of memory");
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {frame.palette[i].peRed, frame.palette[i].peGreen, frame.palette[i].peBlue};
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) png_write_row(png, frame.pixels + std::ptrdiff_t(y) * frame.pitch);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PngToPath(std::FILE* file, const char* path, const Frame& frame) {
    PngError error{};
    bool ok = PngToFile(file, frame, &error);
    if (ok && std::fflush(file) != 0) {
        ok = false;
        std::snprintf(error.message, sizeof error.message, "%s", std::strerror(errno));
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        std::snprintf(error.message, sizeof error.message, "%s", std::strerror(errno));
    }
    if (!ok) {
        RemovePartial(path);
        Complain(path, error.message);
    }
    return ok;
}

// ---- GIF recording ----------------------------------------------------------------
// Pictures come in as they are shown; each one is written when the next one
// arrives (or the recording ends), since only then is its delay known.
class GiflibRecording final : public GifRecording {
public:
    GiflibRecording(std::string path, std::int64_t startNs) : path_(std::move(path)), startNs_(startNs) {}
    ~GiflibRecording() override { Abandon(); }

    // Takes over an open descriptor of the (new, empty) file.
    bool Open(int fd) {
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        if (!gif_) {
            ::close(fd);
            return Fail(GifErrorString(error));
        }
        EGifSetGifVersion(gif_, true);
        return true;
    }

    void Add(const Frame& frame, std::int64_t nowNs) override {
        if (!gif_) return;
        if (width_ == 0) Begin(frame);
        if (!gif_) return;
        BYTE rgb[768];
        Rgb(frame.palette, rgb);
        const std::int64_t cs = Centiseconds(nowNs);
        if (hasPending_) {
            if (SameAsPending(frame, rgb)) return;  // the picture shown goes on
            if (cs > pendingStart_) {
                if (!Emit(cs - pendingStart_)) return;
                pendingStart_ = cs;
            }
            // Else the pending picture had no time of its own: replaced.
        } else {
            pendingStart_ = cs;
        }
        Keep(frame, rgb);
    }

    // Writes the last picture and closes the file. False (file removed) when
    // nothing was shown or it could not be written.
    bool Finish(std::int64_t nowNs, int* frames, std::int64_t* centiseconds) override {
        if (!gif_) return Abandon();
        if (!hasPending_ && images_ == 0) {
            Fail("nothing was shown");
            return false;
        }
        if (hasPending_) {
            std::int64_t delay = Centiseconds(nowNs) - pendingStart_;
            if (delay > 0 || images_ == 0) {
                if (!Emit(std::max<std::int64_t>(delay, 1))) return false;
            }
        }
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (result != GIF_OK) {
            Fail(GifErrorString(error));
            return false;
        }
        removed_ = true;  // finished: the file stays
        *frames = images_;
        *centiseconds = total_;
        return true;
    }

    const std::string& path() const override { return path_; }

private:
    std::int64_t Centiseconds(std::int64_t nowNs) const {
        return std::max<std::int64_t>(0, (nowNs - startNs_ + kCentisecondNs / 2) / kCentisecondNs);
    }

    // The screen: the first picture's size, its palette as the global table,
    // looping for ever.
    void Begin(const Frame& frame) {
        width_ = frame.width;
        height_ = frame.height;
        pending_.assign(size_t(width_) * size_t(height_), 0);
        written_.assign(pending_.size(), 0);
        Rgb(frame.palette, global_);
        ColorMapObject* map = Map(global_);
        bool ok = map && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType kLoop[] = {1, 0, 0};  // repeat for ever
        ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) == GIF_OK &&
             EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
        if (!ok) Fail(GifErrorString(gif_ ? gif_->Error : 0));
    }

    static ColorMapObject* Map(const BYTE rgb[768]) {
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        return GifMakeMapObject(256, colours);
    }

    bool SameAsPending(const Frame& frame, const BYTE rgb[768]) const {
        if (std::memcmp(rgb, pendingRgb_, 768) != 0) return false;
        const int w = std::min(width_, frame.width), h = std::min(height_, frame.height);
        if (w != width_ || h != height_) return false;  // a smaller picture: compared on the next one
        for (int y = 0; y < h; ++y)
            if (std::memcmp(pending_.data() + size_t(y) * size_t(width_),
                            frame.pixels + std::ptrdiff_t(y) * frame.pitch, size_t(w)) != 0)
                return false;
        return true;
    }

    // The picture, cut or filled to the recording's size, as the pending one.
    void Keep(const Frame& frame, const BYTE rgb[768]) {
        const int w = std::min(width_, frame.width), h = std::min(height_, frame.height);
        if (w != width_ || h != height_) std::fill(pending_.begin(), pending_.end(), BYTE(0));
        for (int y = 0; y < h; ++y)
            std::memcpy(pending_.data() + size_t(y) * size_t(width_), frame.pixels + std::ptrdiff_t(y) * frame.pitch,
                        size_t(w));
        std::memcpy(pendingRgb_, rgb, sizeof pendingRgb_);
        hasPending_ = true;
    }

    // Writes the pending picture with `delay` centiseconds (split into several
    // images where it exceeds a GIF delay).
    bool Emit(std::int64_t delay) {
        while (gif_ && delay > 0) {
            const int part = int(std::min<std::int64_t>(delay, kMaxDelay));
            if (!WriteImage(part)) return false;
            delay -= part;
        }
        return gif_ != nullptr;
    }

    bool WriteImage(int delay) {
        // Only what changed, where the colours are those of the image before.
        int left = 0, top = 0, right = width_, bottom = height_;
        if (images_ > 0 && std::memcmp(pendingRgb_, writtenRgb_, 768) == 0) Changed(&left, &top, &right, &bottom);
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ColorMapObject* local = std::memcmp(pendingRgb_, global_, 768) != 0 ? Map(pendingRgb_) : nullptr;
        if (!local && gif_->Image.ColorMap) {
            // giflib keeps a copy of the last image's own table and drops it
            // without freeing when the next image has none.
            GifFreeMapObject(gif_->Image.ColorMap);
            gif_->Image.ColorMap = nullptr;
        }
        bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK &&
                  EGifPutImageDesc(gif_, left, top, right - left, bottom - top, false, local) == GIF_OK;
        GifFreeMapObject(local);
        for (int y = top; ok && y < bottom; ++y)
            ok = EGifPutLine(gif_, pending_.data() + size_t(y) * size_t(width_) + size_t(left), right - left) == GIF_OK;
        if (!ok) return Fail(GifErrorString(gif_->Error));
        // The canvas now holds the pending picture whole.
        std::memcpy(written_.data(), pending_.data(), pending_.size());
        std::memcpy(writtenRgb_, pendingRgb_, 768);
        ++images_;
        total_ += delay;
        return true;
    }

    // The smallest rectangle holding every pixel that differs from the image
    // before; one pixel when none does (an image cannot be empty).
    void Changed(int* left, int* top, int* right, int* bottom) const {
        const BYTE* a = pending_.data();
        const BYTE* b = written_.data();
        const size_t w = size_t(width_);
        int t = 0, bt = height_;
        while (t < height_ && std::memcmp(a + t * w, b + t * w, w) == 0) ++t;
        if (t == height_) {
            *left = *top = 0;
            *right = *bottom = 1;
            return;
        }
        while (bt > t && std::memcmp(a + (bt - 1) * w, b + (bt - 1) * w, w) == 0) --bt;
        int l = width_, r = 0;
        for (int y = t; y < bt; ++y) {
            const BYTE* ra = a + y * w;
            const BYTE* rb = b + y * w;
            int x = 0;
            while (x < l && ra[x] == rb[x]) ++x;
            l = std::min(l, x);
            int e = width_;
            while (e > r && ra[e - 1] == rb[e - 1]) --e;
            r = std::max(r, e);
        }
        *left = l;
        *top = t;
        *right = std::max(r, l + 1);
        *bottom = bt;
    }

    // Gives up: closes and removes the file. Always false.
    bool Fail(const char* why) {
        Complain(path_.c_str(), why ? why : "write error");
        return Abandon();
    }

    bool Abandon() {
        if (gif_) {
            int error = 0;
            EGifCloseFile(gif_, &error);
            gif_ = nullptr;
        }
        if (!removed_) {
            RemovePartial(path_.c_str());
            removed_ = true;
        }
        return false;
    }

    std::string path_;
    std::int64_t startNs_;
    GifFileType* gif_ = nullptr;
    bool removed_ = false;  // or finished: nothing more to remove
    int width_ = 0, height_ = 0;
    BYTE global_[768] = {};
    std::vector<BYTE> pending_, written_;
    BYTE pendingRgb_[768] = {}, writtenRgb_[768] = {};
    bool hasPending_ = false;
    std::int64_t pendingStart_ = 0;  // centiseconds since the start
    int images_ = 0;
    std::int64_t total_ = 0;  // centiseconds written
};

std::unique_ptr<GifRecording> StartGif(const std::string& path, int fd, std::int64_t startNs) {
    auto recording = std::make_unique<GiflibRecording>(path, startNs);
    if (!recording->Open(fd)) return nullptr;
    return recording;
}

}  // namespace host
