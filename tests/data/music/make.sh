#!/usr/bin/env bash
# Makes the music fixtures: half a second of Ogg Vorbis with sox (Debian's sox
# package). The MIDI files the tests play are written by the tests themselves.
set -euo pipefail
cd "$(dirname "$0")"
sox -n -r 44100 -c 2 tone.ogg synth 0.5 sine 440 sine 550 vol 0.5
