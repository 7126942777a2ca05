// Capture of what the display shows, shared by every host: the picture now
// shown as an 8-bit indexed PNG (through libpng), and recordings of what is
// shown as animated GIFs (through giflib), both with the exact indexes and the
// palette they were shown with.
//
//   - A host hands every picture it shows to Shown(); the capture keeps a copy
//     of the last one and, while a recording runs, adds it to the recording.
//   - A recording runs on a clock of 50 ticks a second, from the picture shown
//     when it starts (or the first one shown after). At each tick the picture
//     shown at that moment (the newest one handed to Shown()) becomes the next
//     image, or lengthens the last image when it is the same picture (pixels
//     and palette); a picture shown only between two ticks is left out. So
//     every image lasts a whole number of ticks, 2 centiseconds or more
//     (browsers show a shorter delay as 10), a program at 60 frames a second records at 50 (one
//     frame in six left out, none shown twice), and each image is exactly a
//     picture that was shown. The last image lasts until the recording stops,
//     so the delays add up to the time recorded; an image begun at the last
//     tick but shown for less than 2 centiseconds before the stop is left out.
//     The global colour table is the palette at the start; an image whose
//     palette differs carries its own table. An image with the same palette as
//     the one before it holds only the rectangle of pixels that changed (the
//     rest is left in place). The file loops for ever.
//   - A recording's size is that of its first picture; a later picture of
//     another size is cut to it, and what it does not cover is index 0.
//   - A recording still open when the process exits (whatever way: exit()
//     runs the finishers) or when its capture goes is finished and valid.
//   - A file that cannot be written is a failure with one line on standard
//     error; no partial file is left behind.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace host {

// Writes `frame` as an 8-bit indexed PNG to `path` (replacing a file there).
// False, with a line on standard error, when it cannot be written.
bool WritePng(const char* path, const Frame& frame);

// Creates a new file in the working directory named qz-YYYYMMDD-HHMMSS.<ext>
// for the local time `when`, or with a suffix -1, -2, ... when that name is
// taken. Returns its descriptor (open for writing) and its name, or -1.
int CreateNamedFile(const char* ext, std::time_t when, std::string* name);

class Recorder;

class Capture {
public:
    // `clock` gives the time in nanoseconds on a clock that never goes back;
    // it is read only while a recording runs.
    explicit Capture(std::function<std::int64_t()> clock);
    ~Capture();  // finishes a recording still open
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The picture now shown (the palette read as it is now).
    void Shown(const Frame& frame);

    // The last shown picture as a PNG. False when nothing was shown yet or the
    // file cannot be written.
    bool SavePicture(const char* path);
    // Starts recording to `path`, beginning with the picture now shown. False
    // when a recording runs already or the file cannot be created.
    bool StartRecording(const char* path);
    // Finishes the recording. False when none runs, nothing was shown during
    // it, or the file could not be written (then it is removed).
    bool StopRecording();
    bool Recording() const;

    // The capture keys: Print Screen saves the picture now shown to a new
    // file; with Shift it starts a recording to a new file, or stops the one
    // running. Each file written is named by one line on standard error.
    void Key(bool shift);

    // What was shown last (for tests): width x height indexes, pitch = width.
    const std::vector<BYTE>& ShownPixels() const { return pixels_; }
    int ShownWidth() const { return width_; }
    int ShownHeight() const { return height_; }

    // Called with the path of every file finished (a picture saved, a
    // recording stopped): the browser's host offers it as a download.
    void OnWritten(std::function<void(const std::string& path)> written) { written_ = std::move(written); }

    // Finishes every recording still open (run at process exit).
    static void FinishAll();

private:
    Frame Last() const;

    std::function<std::int64_t()> clock_;
    std::vector<BYTE> pixels_;
    int width_ = 0, height_ = 0;
    PALETTEENTRY palette_[256] = {};
    std::unique_ptr<Recorder> recording_;
    std::string keyRecordingName_;  // the file of a recording started by the key
    std::function<void(const std::string&)> written_;
};

}  // namespace host
