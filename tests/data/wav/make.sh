#!/usr/bin/env bash
# Makes the WAV fixtures with sox (Debian's sox package): short tones in every
# encoding the reader takes, and two it refuses. Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")"
tone() { sox -n -r "$1" -c "$2" "${@:4}" "$3" synth 0.05 sine 440 sine 660 vol 0.8; }
tone 11025 1 pcm8_mono.wav -e unsigned-integer -b 8
tone 22050 2 pcm16_stereo.wav -e signed-integer -b 16
tone 44100 1 pcm16_mono.wav -e signed-integer -b 16
tone 22050 1 ima_mono.wav -e ima-adpcm
tone 22050 2 ima_stereo.wav -e ima-adpcm
tone 22050 1 ms_mono.wav -e ms-adpcm
tone 11025 2 ms_stereo.wav -e ms-adpcm
tone 22050 1 float32.wav -e floating-point -b 32
tone 8000 1 alaw.wav -e a-law
