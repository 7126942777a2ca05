// The capture's encoders with libpng and giflib: an 8-bit indexed PNG of a
// picture, and GIF recordings of what is shown.
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/capture/encoders.h"

namespace host {
namespace {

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
// Images come in with their delays, as the capture's recording clock makes them.
class GiflibWriter final : public GifWriter {
public:
    explicit GiflibWriter(std::string path) : path_(std::move(path)) {}
    ~GiflibWriter() override { Abandon(); }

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

    bool Write(const Frame& image, std::int64_t delay) override {
        if (!gif_) return false;
        if (width_ == 0) Begin(image);
        if (!gif_) return false;
        for (int y = 0; y < height_; ++y)
            std::memcpy(pending_.data() + size_t(y) * size_t(width_), image.pixels + std::ptrdiff_t(y) * image.pitch,
                        size_t(width_));
        Rgb(image.palette, pendingRgb_);
        // Split where it exceeds a GIF delay.
        while (gif_ && delay > 0) {
            const int part = int(std::min<std::int64_t>(delay, kMaxDelay));
            if (!WriteImage(part)) return false;
            delay -= part;
        }
        return gif_ != nullptr;
    }

    bool Finish() override {
        if (!gif_) return Abandon();
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (result != GIF_OK) return Fail(GifErrorString(error));
        removed_ = true;  // finished: the file stays
        return true;
    }

    const std::string& path() const override { return path_; }

private:
    // The screen: the first image's size, its palette as the global table,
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
    GifFileType* gif_ = nullptr;
    bool removed_ = false;  // or finished: nothing more to remove
    int width_ = 0, height_ = 0;
    BYTE global_[768] = {};
    std::vector<BYTE> pending_, written_;
    BYTE pendingRgb_[768] = {}, writtenRgb_[768] = {};
    int images_ = 0;
};

std::unique_ptr<GifWriter> StartGif(const std::string& path, int fd) {
    auto writer = std::make_unique<GiflibWriter>(path);
    if (!writer->Open(fd)) return nullptr;
    return writer;
}

}  // namespace host
