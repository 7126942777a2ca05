#include "platform/host/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

constexpr int kMostFrames = 4096;  // the largest block the page asks for
Host::AudioPull pulling = nullptr;
std::int16_t block[2 * kMostFrames];

}  // namespace
}  // namespace host

// Called by the page (never suspends): the mixer's next `frames` frames.
extern "C" EMSCRIPTEN_KEEPALIVE std::int16_t* qz_web_audio_render(int frames) {
    frames = std::clamp(frames, 0, host::kMostFrames);
    if (host::pulling) host::pulling(host::block, frames);
    return host::block;
}

// JavaScript, not C++: kept out of the formatter.
// clang-format off
// Module.qzAudio: the context and its node, the frames pulled (all, and those
// handed to Web Audio), the page's clock while the context does not run.
EM_JS(int, qz_web_audio_open, (), {
    if (Module.qzAudio) return 1;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try {
        context = new Context({sampleRate: 48000, latencyHint: 'interactive'});
    } catch (e) {
        return 0;
    }
    const audio = {context: context, frames: 0, played: 0, clock: null};
    Module.qzAudio = audio;
    if (location.hash.indexOf('qz-record-audio') >= 0) Module.qzAudioRecord = [];
    const pull = (frames) => {
        const at = _qz_web_audio_render(frames) >> 1;
        const samples = HEAP16.subarray(at, at + 2 * frames);
        if (Module.qzAudioRecord) Module.qzAudioRecord.push(samples.slice());
        audio.frames += frames;
        return samples;
    };
    const node = context.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = (e) => {
        const out = e.outputBuffer, n = out.length;
        const left = out.getChannelData(0), right = out.getChannelData(1);
        const s = pull(n);
        for (let i = 0; i < n; ++i) {
            left[i] = s[2 * i] / 32768;
            right[i] = s[2 * i + 1] / 32768;
        }
        audio.played += n;
    };
    audio.node = node;
    node.connect(context.destination);
    // Not running: render and discard on the page's clock, at most a second
    // behind (a hidden page's timers are slowed).
    const tick = () => {
        const c = audio.clock;
        const due = Math.floor((performance.now() - c.start) * 48);
        if (due - c.frames > 48000) c.frames = due - 48000;
        while (c.frames < due) {
            const n = Math.min(1024, due - c.frames);
            pull(n);
            c.frames += n;
        }
    };
    const follow = () => {
        if (context.state == 'running' || context.state == 'closed') {
            if (audio.clock) clearInterval(audio.clock.timer);
            audio.clock = null;
        } else if (!audio.clock) {
            audio.clock = {start: performance.now(), frames: 0, timer: setInterval(tick, 10)};
        }
    };
    context.onstatechange = follow;
    follow();
    // The browser's rule: audio starts at a gesture.
    const gestures = ['keydown', 'mousedown', 'pointerdown', 'touchend'];
    const start = () => {
        context.resume().then(() => {
            if (context.state == 'running') for (const g of gestures) document.removeEventListener(g, start, true);
        }, () => {});
    };
    if (context.state != 'running') for (const g of gestures) document.addEventListener(g, start, true);
    // The program's end closes the device: nothing pulls from a program that has ended.
    if (typeof __ATEXIT__ != 'undefined') __ATEXIT__.push(() => {
        node.onaudioprocess = null;
        node.disconnect();
        context.onstatechange = null;
        if (audio.clock) clearInterval(audio.clock.timer);
        audio.clock = null;
        for (const g of gestures) document.removeEventListener(g, start, true);
        context.close();
    });
    return 1;
});
// clang-format on

namespace host {

bool OpenWebAudio(Host::AudioPull pull) {
    if (pulling) return true;
    if (!qz_web_audio_open()) return false;
    pulling = pull;
    return true;
}

}  // namespace host
