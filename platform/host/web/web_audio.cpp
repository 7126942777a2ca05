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
// Module.qzAudio: the context, its node and which kind it is ('worklet' or
// 'script'), the frames pulled (all, and those Web Audio has played; of
// those, the worklet's silence when its queue ran dry), the page's clock
// while nothing plays.
//
// The mixer runs on the page's thread, where the program is. An AudioWorklet
// plays what the page hands it: the page keeps kLead frames queued ahead of
// it, topped up each time the worklet says how far it has played (every 512
// frames). Where the page has no AudioWorklet (a page served over plain http
// from another machine is not a secure context) a ScriptProcessorNode pulls
// 1,024 frames at a time instead. Until either plays (before the page's first
// gesture, or while the worklet's module loads) the mixer is rendered and
// discarded on the page's clock, so that cursors and notifications move on.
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
    const audio = {context: context, frames: 0, played: 0, starved: 0, sent: 0, clock: null, node: null, kind: null,
                   closed: false};
    Module.qzAudio = audio;
    if (location.hash.indexOf('qz-record-audio') >= 0) Module.qzAudioRecord = [];
    // The mixer's next n frames, as interleaved floats (silence once the program has ended).
    audio.block = (n) => {
        if (audio.closed) return new Float32Array(2 * n);
        const at = _qz_web_audio_render(n) >> 1;
        const samples = HEAP16.subarray(at, at + 2 * n);
        if (Module.qzAudioRecord) Module.qzAudioRecord.push(samples.slice());
        audio.frames += n;
        const f = new Float32Array(2 * n);
        for (let i = 0; i < 2 * n; ++i) f[i] = samples[i] / 32768;
        return f;
    };
    const playing = () => context.state == 'running' && audio.node != null;
    // Not playing: render and discard on the page's clock, at most a second
    // behind (a hidden page's timers are slowed).
    const tick = () => {
        const c = audio.clock;
        if (!c || audio.closed) return;
        const due = Math.floor((performance.now() - c.start) * 48);
        if (due - c.frames > 48000) c.frames = due - 48000;
        while (c.frames < due) {
            const n = Math.min(1024, due - c.frames);
            audio.block(n);
            c.frames += n;
        }
    };
    const kLead = 2048, kBlock = 512;
    // The worklet's queue: what was sent less what it has taken (its count of
    // frames played includes the silence it made when the queue ran dry).
    const feed = () => {
        if (audio.closed || !playing() || audio.kind != 'worklet') return;
        while (audio.sent - (audio.played - audio.starved) < kLead) {
            const f = audio.block(kBlock);
            audio.node.port.postMessage(f, [f.buffer]);
            audio.sent += kBlock;
        }
    };
    const follow = () => {
        if (audio.closed) return;
        if (playing() || context.state == 'closed') {
            if (audio.clock) clearInterval(audio.clock.timer);
            audio.clock = null;
            feed();
        } else if (!audio.clock) {
            audio.clock = {start: performance.now(), frames: 0, timer: setInterval(tick, 10)};
        }
    };
    const useScriptProcessor = () => {
        const node = context.createScriptProcessor(1024, 0, 2);
        node.onaudioprocess = (e) => {
            const out = e.outputBuffer, n = out.length;
            const left = out.getChannelData(0), right = out.getChannelData(1);
            const f = audio.block(n);
            for (let i = 0; i < n; ++i) {
                left[i] = f[2 * i];
                right[i] = f[2 * i + 1];
            }
            audio.played += n;
        };
        node.connect(context.destination);
        audio.node = node;
        audio.kind = 'script';
        follow();
    };
    // The worklet: a queue of interleaved blocks, silence when it runs dry.
    const processor = `
        class QzOutput extends AudioWorkletProcessor {
            constructor() {
                super();
                this.queue = [];
                this.at = 0;
                this.played = 0;
                this.starved = 0;
                this.open = true;
                this.port.onmessage = (e) => {
                    if (e.data === 'close') this.open = false; else this.queue.push(e.data);
                };
            }
            process(inputs, outputs) {
                const left = outputs[0][0], right = outputs[0][1], n = left.length;
                let i = 0;
                while (i < n && this.queue.length) {
                    const b = this.queue[0], frames = b.length / 2;
                    const take = Math.min(n - i, frames - this.at);
                    for (let k = 0; k < take; ++k) {
                        left[i + k] = b[2 * (this.at + k)];
                        right[i + k] = b[2 * (this.at + k) + 1];
                    }
                    i += take;
                    this.at += take;
                    if (this.at == frames) {
                        this.queue.shift();
                        this.at = 0;
                    }
                }
                const before = this.played;
                this.played += n;
                this.starved += n - i;
                if (Math.floor(this.played / 512) != Math.floor(before / 512))
                    this.port.postMessage([this.played, this.starved]);
                return this.open;
            }
        }
        registerProcessor('qz-output', QzOutput);`;
    const useWorklet = () => {
        const url = URL.createObjectURL(new Blob([processor], {type: 'text/javascript'}));
        context.audioWorklet.addModule(url).then(() => {
            if (audio.closed) return;
            const node = new AudioWorkletNode(context, 'qz-output',
                {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
            node.port.onmessage = (e) => {
                audio.played = e.data[0];
                audio.starved = e.data[1];
                feed();
            };
            node.connect(context.destination);
            audio.node = node;
            audio.kind = 'worklet';
            audio.sent = 0;
            follow();
        }).catch(() => {
            if (!audio.closed && !audio.node) useScriptProcessor();
        }).finally(() => URL.revokeObjectURL(url));
    };
    context.onstatechange = follow;
    follow();
    if (context.audioWorklet && typeof AudioWorkletNode != 'undefined') useWorklet(); else useScriptProcessor();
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
        audio.closed = true;  // a worklet module still loading makes no node now
        const node = audio.node;
        if (node) {
            if (audio.kind == 'worklet') {
                node.port.onmessage = null;
                node.port.postMessage('close');
            } else {
                node.onaudioprocess = null;
            }
            node.disconnect();
        }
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
