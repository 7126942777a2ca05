#!/usr/bin/env bash
# Typed text end to end on a virtual X server: real key presses (xdotool) under
# the US, German and French keyboard layouts (setxkbmap) reach a window as the
# characters the layout makes, in the active code page (932 and UTF-8), a byte
# a WM_CHAR; AltGr's characters are WM_CHAR too. window-check --chars writes
# each character it is sent.
#
# Usage: typed_text_test.sh DIR-OF-NOISE-DEMO BUILD-DIR
set -uo pipefail

prog="$2/examples/window_check/window-check"
if [ ! -x "$prog" ]; then
  echo "skipped: no $prog (examples not built)"
  exit 0
fi
. "$(dirname "$0")/lib.sh"
e2e_begin typed xdotool setxkbmap
prog_pid=""
on_exit() { [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null; }

start_x 1024x768

# Types TEXT under LAYOUT into window-check (with FLAGS) and compares the
# characters it was sent with the bytes EXPECTED (hexadecimal, in order).
typed() {  # what layout flags text expected
  local what=$1 layout=$2 flags=$3 text=$4 expected=$5 win=""
  setxkbmap -layout "$layout" || { fail "$what: setxkbmap $layout"; return; }
  # shellcheck disable=SC2086
  "$prog" --windowed --frames 100000 $flags >"$work/chars.log" 2>"$work/err.log" &
  prog_pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { fail "$what: no window"; return; }
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.5
  xdotool type --delay 80 "$text"
  sleep 0.5
  xdotool key Escape
  expect_end "$prog_pid" "$what: Escape" 5
  prog_pid=""
  local got
  got=$(sed -n 's/^char //p' "$work/chars.log" | grep -v '^1B$' | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$expected" ]; then
    pass "$what: \"$text\" arrives as $expected"
  else
    fail "$what: \"$text\" arrives as '$got', expected '$expected'"
    cat "$work/chars.log"
  fi
  grep -q '^syschar' "$work/chars.log" && fail "$what: a character came as WM_SYSCHAR"
}

typed "US, code page 932" us "--chars" "a@Z!" "61 40 5A 21"
typed "US, UTF-8" us "--chars --utf8" "a@Z!" "61 40 5A 21"
typed "US, code page 932, a letter it lacks" us "--chars" "é" "3F"
typed "German, UTF-8" de "--chars --utf8" "äöü@€/" "C3 A4 C3 B6 C3 BC 40 E2 82 AC 2F"
typed "German, code page 932" de "--chars" "ä@/" "3F 40 2F"
typed "French, UTF-8" fr "--chars --utf8" "é2a" "C3 A9 32 61"
setxkbmap -layout us

e2e_finish "typed text end to end"
