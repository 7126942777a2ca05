// The synthesizer engine in the browser: FluidSynth built for the web (npm's
// js-synthesizer with its libfluidsynth) and Debian's TimGM6mb General MIDI
// SoundFont, fetched from the pages' shared folder ../midi/ (cmake/web.cmake)
// only when a MIDI device is first wanted; the program is suspended meanwhile.
// That library is an emscripten program of its own that would take the page's
// Module for its own, so it lives in a hidden frame of the page and is called
// across, synchronously. Without those files (or Web Audio) there is no MIDI
// device, as in synth_none.cpp.
#include <emscripten.h>

#include <cstring>

#include "platform/sound/mixer.h"
#include "platform/sound/synth.h"

// JavaScript, not C++: kept out of the formatter.
// clang-format off
EM_ASYNC_JS(int, qz_web_synth_make, (int rate), {
    if (Module.qzSynth) return 1;
    try {
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        document.body.appendChild(frame);
        const w = frame.contentWindow, d = w.document;
        const base = new URL('../midi/', location.href).href;
        const load = (src) => new Promise((ok, fail) => {
            const s = d.createElement('script');
            s.src = base + src;
            s.onload = ok;
            s.onerror = () => fail(new Error(src + ' not loaded'));
            d.head.appendChild(s);
        });
        await load('libfluidsynth.js');
        await load('js-synthesizer.min.js');
        await w.JSSynth.waitForReady();
        const synth = new w.JSSynth.Synthesizer();
        synth.init(rate, {reverbActive: false, chorusActive: false, polyphony: 64});
        const font = await fetch(base + 'TimGM6mb.sf2');
        if (!font.ok) throw new Error('TimGM6mb.sf2 not loaded');
        await synth.loadSFont(await font.arrayBuffer());
        synth.setInterpolation(1);  // linear, as on the desktop
        Module.qzSynth = {synth: synth, left: new w.Float32Array(4096), right: new w.Float32Array(4096)};
        return 1;
    } catch (e) {
        console.warn('No MIDI synthesizer: ' + e);
        return 0;
    }
});

EM_JS(void, qz_web_synth_message, (int status, int d1, int d2), {
    const s = Module.qzSynth.synth, ch = status & 15;
    switch (status & 0xF0) {
        case 0x80: s.midiNoteOff(ch, d1); break;
        case 0x90: if (d2) s.midiNoteOn(ch, d1, d2); else s.midiNoteOff(ch, d1); break;
        case 0xA0: s.midiKeyPressure(ch, d1, d2); break;
        case 0xB0: s.midiControl(ch, d1, d2); break;
        case 0xC0: s.midiProgramChange(ch, d1); break;
        case 0xD0: s.midiChannelPressure(ch, d1); break;
        case 0xE0: s.midiPitchBend(ch, d1 | (d2 << 7)); break;
    }
});

EM_JS(void, qz_web_synth_notes_off, (), {
    const s = Module.qzSynth.synth;
    for (let ch = 0; ch < 16; ++ch) {
        s.midiControl(ch, 64, 0);  // sustain off
        s.midiAllNotesOff(ch);
    }
});

// Renders up to 4,096 frames into 16-bit stereo; silence without a computation
// when no note sounds.
EM_JS(void, qz_web_synth_write, (std::int16_t* out, int frames), {
    const q = Module.qzSynth, at = out >> 1;
    if (!q.synth.isPlaying()) {  // nothing sounding: nothing to compute
        HEAP16.fill(0, at, at + 2 * frames);
        return;
    }
    const left = q.left.subarray(0, frames), right = q.right.subarray(0, frames);
    q.synth.render([left, right]);
    for (let i = 0; i < frames; ++i) {
        HEAP16[at + 2 * i] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32768)));
        HEAP16[at + 2 * i + 1] = Math.max(-32768, Math.min(32767, Math.round(right[i] * 32768)));
    }
});
// clang-format on

namespace sound::synth {

namespace {
bool ready = false;
}  // namespace

bool Make() {
    if (!ready) ready = qz_web_synth_make(kRate) != 0;
    return ready;
}

void Message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    if (ready) qz_web_synth_message(status, d1, d2);
}

void NotesOff() {
    if (ready) qz_web_synth_notes_off();
}

void Write(std::int16_t* out, int frames) {
    for (int done = 0; ready && done < frames;) {
        const int n = frames - done < 4096 ? frames - done : 4096;
        qz_web_synth_write(out + 2 * done, n);
        done += n;
    }
    if (!ready) std::memset(out, 0, sizeof(std::int16_t) * 2 * std::size_t(frames));
}

}  // namespace sound::synth
