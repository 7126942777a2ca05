// MCI command strings on the null host, with a WAV file open as "w" and a MIDI
// file as "m", each input line sent as one command; the answers must be
// terminated strings within the room given, and every error a known number.
//
// Input: command lines separated by newlines (a seed is a small script).
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/seams.h"
#include "platform/sound/device.h"
#include "platform/sound/mmsystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const bool ready = (seam::UseFakeClock(0), true);
    (void)ready;
    // A 10 ms tone and a one-note song.
    static fuzz::ScratchFile wavFile("mci-wav"), midFile("mci-mid");
    static const std::vector<std::uint8_t> wavBytes = {
        'R', 'I', 'F',  'F',  44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F,
        0,   0,   0x80, 0x3E, 0,  0, 2, 0, 16,  0,   'd', 'a', 't', 'a', 8,   0,   0,  0, 0, 0, 1, 2, 3, 4, 0,    0};
    static const std::vector<std::uint8_t> midBytes = {'M', 'T', 'h',  'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                                       0,   96,  'M',  'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                                       60,  100, 0x60, 0x80, 60,  0,   0, 0xFF, 0x2F, 0};
    static const std::string wav = wavFile.Write(wavBytes.data(), wavBytes.size());
    static const std::string mid = midFile.Write(midBytes.data(), midBytes.size());
    sound::Reset();
    mciSendStringA(("open " + wav + " type waveaudio alias w").c_str(), nullptr, 0, nullptr);
    mciSendStringA(("open " + mid + " type sequencer alias m").c_str(), nullptr, 0, nullptr);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 16; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string command = text.substr(start, end - start);
        start = end + 1;
        // Files are the two above: no command may read others (or wait long).
        if (command.find("open") != std::string::npos || command.find("wait") != std::string::npos) continue;
        char answer[16];
        std::memset(answer, 'x', sizeof answer);
        const UINT room = UINT(command.size() % 17);
        const MCIERROR e = mciSendStringA(command.c_str(), answer, room, nullptr);
        FUZZ_CHECK(room == 0 || std::memchr(answer, 0, room));
        char message[256];
        FUZZ_CHECK(e == 0 || mciGetErrorStringA(e, message, sizeof message));
        seam::SetClock(seam::Clock() + 7);
    }
    sound::Reset();
    return 0;
}
