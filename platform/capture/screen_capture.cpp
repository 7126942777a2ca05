// The capture calls: handed to the host's capture.
#include "platform/capture/screen_capture.h"

#include <cstdio>

#include "platform/capture/capture.h"
#include "platform/seams.h"

namespace {
// Returns the host's capture, or null after one line on standard error when the host has none;
// each call below then returns FALSE without touching anything else.
host::Capture* Capturer() {
    host::Capture* capture = host::Current().GetCapture();
    if (!capture) {
        std::fprintf(stderr, "qz: this host takes no pictures\n");
        std::fflush(stderr);
    }
    return capture;
}
}  // namespace

BOOL SaveScreenPictureA(LPCSTR fileName) {
    // Logged before the host is asked, so the call log shows a call even when it then fails.
    seam::Record("SaveScreenPictureA", nullptr, "%s", fileName ? fileName : "null");
    host::Capture* capture = Capturer();
    return capture && capture->SavePicture(fileName) ? TRUE : FALSE;
}

BOOL StartScreenRecordingA(LPCSTR fileName) {
    seam::Record("StartScreenRecordingA", nullptr, "%s", fileName ? fileName : "null");
    host::Capture* capture = Capturer();
    return capture && capture->StartRecording(fileName) ? TRUE : FALSE;
}

BOOL StopScreenRecording() {
    seam::Record("StopScreenRecording", nullptr);
    host::Capture* capture = Capturer();
    if (!capture) return FALSE;
    // Checked here so that stopping with no recording gives its own line on standard error.
    if (!capture->Recording()) {
        std::fprintf(stderr, "qz: no recording runs\n");
        std::fflush(stderr);
        return FALSE;
    }
    return capture->StopRecording() ? TRUE : FALSE;
}
