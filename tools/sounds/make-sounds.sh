#!/usr/bin/env bash
# Makes the application's three short chimes from sine tones with SoX, offline and the same on
# every run (no noise, no dither), into assets/sounds. The WAV files are committed; SoX is needed
# only to make them again, never to build, test or run the application.
#   thingsFinish.wav  a task was ticked: two quick rising notes (E6, A6), 0.35 s
#   tomatoEnd.wav     a focus phase ended: three rising bell notes (C6, E6, G6), 1.2 s
#   restEnd.wav       a rest ended: two soft falling notes (G5, C5), 0.9 s
# 44.1 kHz, 16-bit, mono PCM: what QSoundEffect plays everywhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/assets/sounds"
if ! command -v sox >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y --no-install-recommends sox
fi
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-D -r 44100 -b 16 -c 1)

# One struck note: a sine with its octave at a quarter of the level, a quick attack and an
# exponential-looking decay (fade with the logarithmic curve).
note() { # name frequency seconds gain-dB
  sox -n "${fmt[@]}" "$tmp/$1-a.wav" synth "$3" sine "$2" gain -n "$4" fade l 0.005 "$3" "$3"
  sox -n "${fmt[@]}" "$tmp/$1-b.wav" synth "$3" sine "$(echo "$2 * 2" | bc -l)" gain -n "$(echo "$4 - 12" | bc -l)" fade l 0.005 "$3" "$3"
  sox -D -m "$tmp/$1-a.wav" "$tmp/$1-b.wav" "$tmp/$1.wav"
}
# Notes laid over each other, each starting `delay` seconds after the one before.
chime() { # output delay note...
  local output=$1 delay=$2
  shift 2
  local inputs=() i=0
  for n in "$@"; do
    sox -D "$tmp/$n.wav" "$tmp/pad-$i.wav" pad "$(echo "$i * $delay" | bc -l)"
    inputs+=("$tmp/pad-$i.wav")
    i=$((i + 1))
  done
  if [ ${#inputs[@]} -gt 1 ]; then
    sox -D -m "${inputs[@]}" "${fmt[@]}" "$output" gain -n -3
  else
    sox -D "${inputs[0]}" "${fmt[@]}" "$output" gain -n -3
  fi
}

note e6 1318.51 0.25 -6
note a6 1760.00 0.25 -6
chime "$out/thingsFinish.wav" 0.10 e6 a6

note c6 1046.50 0.80 -6
note e6l 1318.51 0.80 -6
note g6 1567.98 0.80 -6
chime "$out/tomatoEnd.wav" 0.20 c6 e6l g6

note g5 783.99 0.60 -9
note c5 523.25 0.60 -9
chime "$out/restEnd.wav" 0.30 g5 c5

for f in thingsFinish tomatoEnd restEnd; do
  printf '%s: %s s\n' "$f.wav" "$(soxi -D "$out/$f.wav")"
done
