#!/usr/bin/env python3
"""The browser build end to end in Debian's Chromium, headless, driven through
chromedriver (WebDriver over HTTP, Python's standard library only).

The pages are served from a server on loopback; screenshots of the page are
checked with the same checks as the Xvfb tests (qz_shotcheck), and real key
events end the programs.

Usage: web_test.py BUILD-WEB-DIR QZ_SHOTCHECK [--cp932 QZ_CP932_CHECK] [--capture QZ_CAPTURECHECK]
                  [--shot FILE.png] [--figures]
Prints "PASS ..." / "FAIL ..." lines; exits 1 when anything failed."""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zlib

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--window-size=960,720", "--hide-scrollbars", "--force-device-scale-factor=1"]
ESCAPE, PAUSE = "\ue00c", "\ue00b"

failures = 0


def check(ok, what):
    global failures
    print(("PASS " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures += 1
    return ok


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Quiet(http.server.SimpleHTTPRequestHandler):
    """Serves the gzip copy beside a file when the browser takes gzip, as a static server that
    serves precompressed files does."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path) and os.path.isfile(path + ".gz") and \
                "gzip" in self.headers.get("Accept-Encoding", ""):
            f = open(path + ".gz", "rb")
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return super().send_head()

    def log_message(self, *args):
        pass


class Driver:
    def __init__(self, profile):
        self.port = free_port()
        self.proc = subprocess.Popen([CHROMEDRIVER, f"--port={self.port}"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        for _ in range(100):
            try:
                self.call("GET", "/status")
                break
            except OSError:
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome", "goog:chromeOptions": {
            "binary": CHROMIUM, "args": FLAGS + [f"--user-data-dir={profile}"]}}}}
        self.session = self.call("POST", "/session", caps)["sessionId"]

    def viewport(self, width, height):
        """Makes the page's viewport width x height: the window's frame added around it."""
        for _ in range(3):
            inner = self.js("return [window.innerWidth, window.innerHeight];")
            rect = self.s("GET", "/window/rect")
            if inner == [width, height]:
                return
            self.s("POST", "/window/rect", {"width": rect["width"] + width - inner[0],
                                            "height": rect["height"] + height - inner[1]})

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as response:
            return json.loads(response.read() or b"{}").get("value")

    def s(self, method, path, body=None):
        return self.call(method, f"/session/{self.session}{path}", body)

    def go(self, url):
        self.s("POST", "/url", {"url": url})

    def js(self, script, *args):
        return self.s("POST", "/execute/sync", {"script": script, "args": list(args)})

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.s("GET", "/screenshot")))

    def key(self, value):
        self.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": value}, {"type": "pause", "duration": 30},
            {"type": "keyUp", "value": value}]}]})
        self.s("DELETE", "/actions")

    def press(self, value):
        """A real key press held a little: the program looks at the keyboard state once a frame."""
        self.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": value}, {"type": "pause", "duration": 100},
            {"type": "keyUp", "value": value}]}]})
        self.s("DELETE", "/actions")

    def cdp(self, cmd, params):
        return self.s("POST", "/goog/cdp/execute", {"cmd": cmd, "params": params})

    def print_screen(self, shift=False):
        """Print Screen as the browser's input takes it (no WebDriver key stands for it)."""
        key = {"code": "PrintScreen", "key": "PrintScreen", "windowsVirtualKeyCode": 44,
               "nativeVirtualKeyCode": 44, "modifiers": 8 if shift else 0}
        self.cdp("Input.dispatchKeyEvent", {"type": "rawKeyDown", **key})
        self.cdp("Input.dispatchKeyEvent", {"type": "keyUp", **key})

    def right_click(self):
        self.s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {
            "pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": 480, "y": 360, "origin": "viewport"},
            {"type": "pointerDown", "button": 2}, {"type": "pause", "duration": 30},
            {"type": "pointerUp", "button": 2}]}]})
        self.s("DELETE", "/actions")

    def close(self):
        try:
            self.s("DELETE", "")
        except OSError:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def shotcheck(tool, work, name, *args):
    """Runs qz_shotcheck on PNG screenshots (converted to PPM)."""
    ppms = []
    for arg in args:
        if not arg.endswith(".png"):
            ppms.append(arg)  # a number
            continue
        ppm = os.path.join(work, os.path.basename(arg) + ".ppm")
        subprocess.run(["convert", arg, ppm], check=True)
        ppms.append(ppm)
    result = subprocess.run([tool, name] + ppms, capture_output=True, text=True)
    return result.returncode == 0, result.stdout + result.stderr


def wait_for(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return predicate()


def ended(driver):
    return driver.js("return document.body.dataset.ended === undefined ? null : document.body.dataset.ended;")


def demo(driver, url, tool, work, how, end, args):
    driver.go(url)
    first = os.path.join(work, f"{how}-1.png")

    def picture():
        driver.screenshot(first)
        ok, _ = shotcheck(tool, work, "picture", first)
        return ok
    ok = wait_for(picture, 30)
    if not check(ok, f"{how}: the demo's canvas shows noise on even rows, black odd rows and the FPS box"):
        print(shotcheck(tool, work, "picture", first)[1])
        return
    time.sleep(0.5)
    second = os.path.join(work, f"{how}-2.png")
    driver.screenshot(second)
    ok, out = shotcheck(tool, work, "changed", first, second)
    check(ok, f"{how}: the noise moves")
    if not ok:
        print(out)
    if args.figures and how == "escape":
        before = driver.js("return [Module.qzFrames || 0, Module.qzWorkMs || 0, performance.now()];")
        time.sleep(5)
        after = driver.js("return [Module.qzFrames || 0, Module.qzWorkMs || 0, performance.now()];")
        frames = after[0] - before[0]
        print(f"FIGURE frames per second: {frames * 1000 / (after[2] - before[2]):.1f}")
        if frames:
            print(f"FIGURE one demo frame: {(after[1] - before[1]) / frames:.2f} ms of work")
    if args.shot and how == "escape":
        driver.screenshot(args.shot)
    end()
    status = wait_for(lambda: ended(driver), 5)
    check(status == "1", f"{how}: ends the program with status 1 and the page says so (status {status})")
    text = driver.js("return document.getElementById('status').textContent;")
    check("ended" in (text or ""), f"{how}: the page shows '{text}'")


def window_at(driver, url):
    """A window opened at (100, 50) on the page's desktop: the canvas shows that
    window whole (326 x 264, the picture's white edge 3 across and 21 down), not
    a part cut from it again by the window's place."""
    driver.go(url + "?--windowed&--at&100,50")
    probe = """const c = Module.canvas, ctx = c.getContext('2d');
        if (!c.width || !c.height) return null;
        const at = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3)).join(',');
        return {size: c.width + 'x' + c.height, corner: at(3, 21), far: at(322, 260), outside: at(2, 20)};"""

    def shown():
        seen = driver.js(probe)
        return seen if seen and seen["corner"] == "255,255,255" else None
    seen = wait_for(shown, 20) or driver.js(probe)
    check(seen is not None and seen["size"] == "326x264", f"window at (100, 50): the canvas is the window, 326 x 264 ({seen})")
    check(seen is not None and seen["corner"] == "255,255,255" and seen["far"] == "255,255,255" and
          seen["outside"] == "0,0,0", f"window at (100, 50): the picture's white edge at (3, 21) and (322, 260) ({seen})")
    driver.key(ESCAPE)
    status = wait_for(lambda: ended(driver), 5)
    check(status == "1", f"window at (100, 50): Escape ends it with status 1 (status {status})")


RIGHT, LEFT, SPACE, RETURN = "\ue014", "\ue012", " ", "\ue006"


def showcase(driver, url, tool, work):
    """Steps through the twelve scenes with real key events; each checked as its Xvfb test checks it.
    Then a scripted gamepad in the page (navigator.getGamepads answered by the test) shows in scene 11."""
    driver.viewport(1024, 768)
    driver.go(url)

    def scene(n, seconds=8):
        shot = os.path.join(work, f"scene-{n}.png")

        def shown():
            if ended(driver) is not None:
                return "ended"
            driver.screenshot(shot)
            return shotcheck(tool, work, "showcase", shot, str(n))[0]
        result = wait_for(shown, seconds)
        if result == "ended":
            check(False, f"showcase scene {n}: the showcase ended by itself")
            return None
        if not check(bool(result), f"showcase scene {n} is shown"):
            print(shotcheck(tool, work, "showcase", shot, str(n))[1])
            return None
        return shot
    first = scene(1, 20)
    if first:
        keys = [None, RIGHT, SPACE, RETURN, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT]
        for n in range(1, 13):
            if n > 1:
                driver.press(keys[n - 1])
                shot = scene(n)
                if not shot:
                    break
            else:
                shot = first
            time.sleep(0.4)
            later = os.path.join(work, f"later-{n}.png")
            driver.screenshot(later)
            ok, out = shotcheck(tool, work, "showcase-moved", shot, later)
            if not check(ok, f"showcase scene {n}: the animation moves"):
                print(out)
        else:
            driver.press(RIGHT)
            check(bool(scene(1)), "showcase: Right after the last scene wraps to the first")
            driver.press(LEFT)
            check(bool(scene(12)), "showcase: Left steps back")
            driver.press("4")
            check(bool(scene(4)), "showcase: a digit jumps to its scene")
            gamepad(driver, work, tool, scene)
    driver.press(ESCAPE)
    status = wait_for(lambda: ended(driver), 5)
    check(status == "1", f"showcase: Escape ends it with status 1 and the page says so (status {status})")


# A standard-mapping pad at the browser's index 0: B (button 1) held, the left
# stick pushed right; what the page's Gamepad API gives is the test's.
SCRIPTED_PAD = """
const buttons = Array.from({length: 17}, (_, i) => ({pressed: i == 1, touched: i == 1, value: i == 1 ? 1 : 0}));
const pad = {id: 'Scripted pad (STANDARD GAMEPAD Vendor: 045e Product: 028e)', index: 0, connected: true,
             mapping: 'standard', timestamp: performance.now(), axes: [1, 0, 0, 0], buttons: buttons,
             vibrationActuator: null};
Object.defineProperty(navigator, 'getGamepads', {value: () => [pad, null, null, null], configurable: true});
"""


def gamepad(driver, work, tool, scene):
    """The scripted pad as the controller calls read it: scene 11 shows it in slot 0."""
    driver.js(SCRIPTED_PAD)
    driver.press("0")
    if not scene(10):
        return
    driver.press(RIGHT)
    shot = os.path.join(work, "gamepad.png")

    def shown():
        driver.screenshot(shot)
        return shotcheck(tool, work, "showcase-pad", shot)[0]
    if not check(bool(wait_for(shown, 8)), "showcase scene 11 shows the page's gamepad in XInput slot 0"):
        print(shotcheck(tool, work, "showcase-pad", shot)[1])
SOUND_FRAMES = 48000  # kComparedFrames (sound_calls.h)


def sound(driver, url, tool, work, args):
    """The sound page's calls (tests/web/sound_calls.cpp) give, frame for frame,
    what the desktop's mixer gives for them (qz_sound_expect, on the null host);
    before any gesture the page renders on its own clock, and a key starts Web Audio."""
    expected_file = os.path.join(work, "sound-expected.raw")
    expect_tool = os.path.join(os.path.dirname(tool), "qz_sound_expect")
    wav_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "wav")
    subprocess.run([expect_tool, wav_dir, expected_file], check=True)
    with open(expected_file, "rb") as f:
        expected = f.read()
    driver.go(url + "#qz-record-audio")
    kept = "return Module.qzAudioRecord ? Module.qzAudioRecord.reduce((n, b) => n + b.length / 2, 0) : 0;"
    wait_for(lambda: driver.js(kept) >= SOUND_FRAMES, 20)
    state = driver.js("return Module.qzAudio ? [Module.qzAudio.context.state, Module.qzAudio.played] : null;")
    got = driver.js("""const want = arguments[0] * 2, all = new Int16Array(want);
        let at = 0;
        for (const b of Module.qzAudioRecord || []) {
            if (at >= want) break;
            const part = b.subarray(0, Math.min(b.length, want - at));
            all.set(part, at);
            at += part.length;
        }
        if (at < want) return null;
        const bytes = new Uint8Array(all.buffer);
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        return btoa(text);""", SOUND_FRAMES)
    page = base64.b64decode(got) if got else b""
    same = page == expected
    detail = f"{len(page) // 4} frames kept, context {state}"
    if not same and page:
        first = next(i for i in range(0, min(len(page), len(expected)), 4) if page[i:i + 4] != expected[i:i + 4])
        detail += f"; first difference at frame {first // 4}"
    check(same and len(expected) == 4 * SOUND_FRAMES,
          f"sound: the page's first {SOUND_FRAMES} frames equal the desktop mixer's, byte for byte ({detail})")
    check(state is not None and state[0] != "running" and state[1] == 0,
          f"sound: before a gesture the page renders on its own clock, nothing to Web Audio ({state})")
    driver.key(SPACE)
    played = wait_for(lambda: driver.js("return Module.qzAudio.context.state == 'running' ? Module.qzAudio.played : 0;")
                      >= 48000, 10)
    state = driver.js("const a = Module.qzAudio; return [a.context.state, a.played, a.kind, a.starved];")
    check(bool(played), f"sound: a key starts Web Audio, which plays the mixer's blocks ({state})")
    check(state[2] == "worklet" and state[3] < state[1] // 10,
          f"sound: through an AudioWorklet on a page from loopback, its queue seldom dry "
          f"({state[2]}, {state[3]} of {state[1]} frames played were silence for want of blocks)")
    # The page's thread held for half a second: the worklet runs dry meanwhile, then its queue
    # is topped up to where it was, not beyond (sound would stay late by the stall for good).
    driver.js("const t = performance.now(); while (performance.now() - t < 500) {} return 0;")
    time.sleep(1)
    queued = driver.js("const a = Module.qzAudio; return a.sent - (a.played - a.starved);")
    check(queued is not None and queued <= 2048 + 512,
          f"sound: after the page's thread stalls, the worklet's queue is back to 2,048 frames ({queued})")
    if args.figures:
        f = driver.js("""const c = Module.qzAudio.context;
            return [c.sampleRate, c.baseLatency || 0, c.outputLatency || 0];""")
        print(f"FIGURE audio: context at {f[0]} Hz, base latency {f[1] * 1000:.1f} ms, "
              f"output latency {f[2] * 1000:.1f} ms, 2048 frames queued to the worklet ({2048000 / 48000:.1f} ms)")
        # The page's whole work for one block (the mixer's three looping voices
        # at other rates and one ADPCM sound, and the conversion for Web Audio),
        # timed over many blocks.
        us = driver.js("""Module.qzAudioRecord = null;
            const a = Module.qzAudio, start = performance.now();
            for (let i = 0; i < 2000; ++i) a.block(1024);
            return (performance.now() - start) * 1000 / 2000;""")
        print(f"FIGURE audio: {us:.1f} us of the page's thread a block of 1024 frames "
              f"({us / 21333 * 100:.2f} % of a core)")
    driver.key(ESCAPE)
    status = wait_for(lambda: ended(driver), 5)
    closed = wait_for(lambda: driver.js("return Module.qzAudio.context.state;") == "closed", 5)
    check(status == "0" and closed, f"sound: Escape ends the sound page with status 0 and closes its audio "
          f"(status {status}, context {driver.js('return Module.qzAudio.context.state;')})")


def midi(driver, url, build, args):
    """A note on the MIDI device sounds in the page: the synthesizer is fetched
    when midiOutOpen first wants it, and its samples come through the mixer."""
    if not os.path.exists(os.path.join(build, "midi", "js-synthesizer.min.js")):
        print("SKIP midi: the build has no synthesizer for the web (scripts/setup.sh web-midi needs npm)")
        return
    start = time.time()
    driver.go(url + "?--midi#qz-record-audio")
    heard = "return (Module.qzAudioRecord || []).some(b => b.some(s => s != 0));"
    ok = wait_for(lambda: driver.js(heard) or ended(driver) is not None, 30)
    status = ended(driver)
    check(bool(ok) and status is None and driver.js(heard),
          f"midi: midiOutOpen loads the synthesizer and a note sounds through the mixer (ended: {status})")
    if args.figures and ok and status is None:
        print(f"FIGURE midi: the page loaded to the first note heard in {time.time() - start:.1f} s")
        us = driver.js("""Module.qzAudioRecord = null;
            const a = Module.qzAudio, start = performance.now();
            for (let i = 0; i < 200; ++i) a.block(1024);
            return (performance.now() - start) * 1000 / 200;""")
        print(f"FIGURE midi: {us:.1f} us a block of 1024 frames with the synthesizer "
              f"({us / 21333 * 100:.2f} % of a core)")
    driver.key(ESCAPE)
    status = wait_for(lambda: ended(driver), 5)
    check(status == "0", f"midi: Escape ends the page with status 0 (status {status})")


def rgb_frames(path, work):
    """The pictures of a PNG or GIF as the CRC-32 of their red, green and blue bytes, and their size."""
    size = subprocess.run(["identify", "-format", "%w %h\n", path], capture_output=True, text=True,
                          check=True).stdout.split("\n")[0].split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-coalesce", "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    n = w * h * 3
    return [zlib.crc32(raw[i:i + n]) for i in range(0, len(raw), n)], (w, h)


def capture(driver, url, work, checker, downloads):
    """Print Screen and Shift+Print Screen in the demo's page: a PNG and a GIF offered as
    downloads, every picture in them one the canvas showed."""
    driver.cdp("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    driver.go(url)
    if not wait_for(lambda: driver.js("return !!(window.Module && Module.qzFrames > 2);"), 30):
        check(False, "capture: the demo runs")
        return
    driver.js("Module.qzShown = [];")
    time.sleep(0.2)
    driver.print_screen()
    driver.print_screen(shift=True)
    time.sleep(0.6)
    driver.print_screen(shift=True)

    def files():
        names = os.listdir(downloads)
        done = [n for n in names if n.endswith((".png", ".gif"))]
        return done if len(done) == 2 and not any(n.endswith(".crdownload") for n in names) else None
    got = wait_for(files, 10) or []
    shown = set(driver.js("return Module.qzShown;") or [])
    driver.key(ESCAPE)
    for ext in ("png", "gif"):
        names = [n for n in got if n.endswith("." + ext)]
        if not check(len(names) == 1, f"capture: Print Screen{'' if ext == 'png' else ' with Shift'} offers "
                     f"a .{ext} download ({names})"):
            continue
        path = os.path.join(downloads, names[0])
        result = subprocess.run([checker, ext, path], capture_output=True, text=True)
        check(result.returncode == 0, f"capture: {names[0]} is the demo's, as on the desktop: "
              + result.stdout.strip().replace("\n", "; "))
        frames, size = rgb_frames(path, work)
        check(size == (320, 240) and frames and all(f in shown for f in frames),
              f"capture: each of the {len(frames)} pictures of {names[0]} is one the page showed")


def weight(driver, base, page, slow=False):
    """Loads a page with an empty cache: the bytes transferred up to its first picture, the time of
    that picture since navigation, and the files fetched that the program never opened."""
    driver.cdp("Network.enable", {})
    driver.cdp("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.cdp("Network.emulateNetworkConditions", {
        "offline": False, "latency": 20 if slow else 0,
        "downloadThroughput": 20e6 / 8 if slow else -1, "uploadThroughput": 20e6 / 8 if slow else -1})
    driver.go("about:blank")
    driver.go(f"{base}/{page}/index.html")
    first = wait_for(lambda: driver.js("return window.Module && Module.qzFirstPicture || null;"), 60)
    time.sleep(3)  # what the program opens after its first picture
    entries = driver.js("""return [performance.getEntriesByType('navigation')[0]].concat(
        performance.getEntriesByType('resource')).map(e => [e.name, e.transferSize, e.responseEnd]);""")
    opened = set(driver.js("return Module.qzOpened || [];") or [])
    driver.cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                   "uploadThroughput": -1})
    driver.key(ESCAPE)
    wait_for(lambda: ended(driver), 5)
    before = sum(size for name, size, end in entries if first and end <= first)
    total = sum(size for name, size, end in entries)
    unopened = []
    for name, size, end in entries:
        path = urllib.parse.urlparse(name).path
        prefix = f"/{page}/files"
        if path.startswith(prefix) and path[len(prefix):] not in opened:
            unopened.append(path)
        elif path.startswith(f"/{page}/") and not path.endswith(("/index.html", "/index.js", "/index.wasm")) \
                and not path.startswith(prefix):
            unopened.append(path)
    return before, first, unopened, sorted(opened), total


def weights(driver, base, pages):
    """Every page loads only what its program opens (the one failure here); the figures are printed."""
    for page in pages:
        before, first, unopened, opened, total = weight(driver, base, page)
        check(first is not None and not unopened,
              f"{page}: loads only files its program opens ({', '.join(opened) or 'none'}; unopened: {unopened})")
        print(f"FIGURE {page}: {before / 1e6:.2f} MB transferred before the first picture, "
              f"first picture {first or 0:.0f} ms after navigation (loopback); "
              f"{total / 1e6:.2f} MB in its first 3 seconds")
        before, first, _, _, _ = weight(driver, base, page, slow=True)
        print(f"FIGURE {page}: first picture {first or 0:.0f} ms after navigation (20 Mbit/s, 20 ms latency)")


def first_program(driver, url, tool, work):
    """The README's first program, built from the installed package (tests/install/web_install_test.sh),
    driven with real mouse moves and key presses and checked as on the desktop."""
    driver.viewport(960, 720)
    driver.go(url)
    lines = wait_for(lambda: (lambda p: p if len(p) >= 2 else None)(
        [l for l in (driver.js("return Module.qzPrinted || [];") or []) if l.startswith("text ")]), 30)
    if not check(bool(lines), f"first-program: prints its text boxes ({lines})"):
        return
    texts = ["text:" + ",".join(l.split()[2:6]) for l in lines]
    left, top, scale = (960 - 640) // 2, (720 - 480) // 2, 1  # the 640 x 480 picture, centred at scale 1
    shot = os.path.join(work, "first.png")

    def shows(what, *checks):
        def ok():
            driver.screenshot(shot)
            return shotcheck(tool, work, "first", shot, str(left), str(top), str(scale), *checks)[0]
        if not check(wait_for(ok, 6), f"first-program: {what}"):
            print(shotcheck(tool, work, "first", shot, str(left), str(top), str(scale), *checks)[1])
    time.sleep(1)  # the fade from black
    shows("text pixels inside the boxes of their extents", *texts)
    for x, y in ((200, 150), (451, 333), (37, 401)):
        driver.s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {
            "pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": left + x * scale, "y": top + y * scale, "origin": "viewport"}]}]})
        shows(f"the sprite follows the pointer to ({x}, {y})", f"sprite:{x},{y}")
    shows("the box at its start", "box:300,300")
    for key, ms in ((RIGHT, 600), ("\ue015", 400)):  # Right, then Down
        driver.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": key}, {"type": "pause", "duration": ms}, {"type": "keyUp", "value": key}]}]})
    driver.s("DELETE", "/actions")
    shows("the arrows moved the box", "box:moved")
    driver.key(ESCAPE)
    status = wait_for(lambda: ended(driver), 5)
    check(status == "1", f"first-program: Escape ends it with status 1 (status {status})")


def cp932(driver, url, desktop):
    """Code page 932's vendor characters drawn in the page and on the desktop: the same line."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    want = subprocess.run([desktop], capture_output=True, text=True, env=env).stdout.strip()
    driver.go(url)
    got = wait_for(lambda: driver.js("return (Module.qzPrinted || []).find(l => l.startsWith('cp932')) || null;"), 20)
    check(bool(want) and got == want, f"cp932: the vendor characters decode and draw as on the desktop ({got} / {want})")


def main():
    args_list = sys.argv[1:]

    class A:
        shot = None
        figures = "--figures" in args_list
    args = A()
    if "--shot" in args_list:
        args.shot = args_list[args_list.index("--shot") + 1]
    cp932_desktop = args_list[args_list.index("--cp932") + 1] if "--cp932" in args_list else None
    capture_check = args_list[args_list.index("--capture") + 1] if "--capture" in args_list else None
    build, tool = os.path.abspath(args_list[0]), os.path.abspath(args_list[1])
    work = tempfile.mkdtemp(prefix="qz-web-")
    port = free_port()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Quiet, directory=build))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    driver = Driver(os.path.join(work, "profile"))
    try:
        driver.viewport(960, 720)
        url = f"http://127.0.0.1:{port}/noise-demo/index.html"
        demo(driver, url, tool, work, "escape", lambda: driver.key(ESCAPE), args)
        demo(driver, url, tool, work, "pause", lambda: driver.key(PAUSE), args)
        demo(driver, url, tool, work, "right-click", driver.right_click, args)
        window_at(driver, f"http://127.0.0.1:{port}/window-check/index.html")
        weights(driver, f"http://127.0.0.1:{port}", [p for p in ("noise-demo", "showcase", "first-program")
                                                     if os.path.isdir(os.path.join(build, p))])
        if capture_check:
            downloads = os.path.join(work, "downloads")
            os.makedirs(downloads)
            capture(driver, url, work, os.path.abspath(capture_check), downloads)
        if os.path.isdir(os.path.join(build, "first-program")):
            first_program(driver, f"http://127.0.0.1:{port}/first-program/index.html", tool, work)
        if cp932_desktop:
            cp932(driver, f"http://127.0.0.1:{port}/cp932-check/index.html", os.path.abspath(cp932_desktop))
        sound(driver, f"http://127.0.0.1:{port}/sound-check/index.html", tool, work, args)
        midi(driver, f"http://127.0.0.1:{port}/sound-check/index.html", build, args)
        if "--demo-only" not in args_list:
            showcase(driver, f"http://127.0.0.1:{port}/showcase/index.html", tool, work)
    finally:
        driver.close()
        server.shutdown()
    if failures:
        print(f"{failures} failed; screenshots in {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
