// qz_sound_expect WAV-DIR OUT: what the mixer gives for the browser's sound
// page (sound_calls.h) on the desktop, on the null host with its clock
// standing still: the first kComparedFrames frames after the calls, 16-bit
// little-endian stereo, written to OUT.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/sound/mixer.h"
#include "tests/web/sound_calls.h"

namespace {
LRESULT Proc(HWND window, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(window, message, w, l); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qz_sound_expect WAV-DIR OUT\n");
        return 2;
    }
    seam::UseFakeClock(1000);  // the null host renders nothing by itself
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "sound-check";
    if (!RegisterClassA(&wc)) return 2;
    HWND window = CreateWindowExA(0, "sound-check", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    if (!window || !StartFixedSounds(window, argv[1])) return 1;
    // Blocks of another size than the page's: the mixer's output does not
    // depend on how it is pulled.
    std::vector<std::int16_t> out(2 * std::size_t(kComparedFrames));
    for (int at = 0; at < kComparedFrames; at += 700)
        sound::Mixer::Get().Render(out.data() + 2 * at, std::min(700, kComparedFrames - at));
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    for (std::int16_t s : out) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(s & 0xFF),
                                        static_cast<unsigned char>((s >> 8) & 0xFF)};
        std::fwrite(bytes, 1, 2, f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
