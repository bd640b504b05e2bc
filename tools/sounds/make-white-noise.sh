#!/usr/bin/env bash
# Makes the focus timer's ten white-noise loops with SoX, offline and the same on every run
# (repeatable noise, no dither), into assets/sounds. The WAV files are committed; SoX is needed
# only to make them again, never to build, test or run the application.
#
# Each loop is 10 s of 22.05 kHz, 16-bit mono PCM (about 440 KB): 12 s are made, and the loop is
# seconds 1 to 11 with its last second cross-faded (equal power) into the first, so that its end
# runs on into its start without a click.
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
fmt=(-D -r 22050 -b 16 -c 1)
len=12

# Turns 12 s of sound into a seamless 10 s loop.
loop() { # source output
  sox -D "$1" "$tmp/mid.wav" trim 1 9
  sox -D "$1" "$tmp/tail.wav" trim 10 1 fade q 0 1 1
  sox -D "$1" "$tmp/head.wav" trim 0 1 fade q 1
  # -v 1: sox would otherwise mix each input at half its level.
  sox -D -m -v 1 "$tmp/tail.wav" -v 1 "$tmp/head.wav" "$tmp/joint.wav"
  sox -D "$tmp/mid.wav" "$tmp/joint.wav" "${fmt[@]}" "$2" gain -n -6
}

make() { # name sox-effects-after-synth...
  local name=$1
  shift
  sox -R -n "${fmt[@]}" "$tmp/$name-src.wav" "$@"
  loop "$tmp/$name-src.wav" "$out/white_noise_$name.wav"
}

# Bird calls: short rising whistles with gaps, over a quiet leafy bed.
sox -R -n "${fmt[@]}" "$tmp/chirp.wav" synth 0.14 sine 2600:3900 fade q 0.01 0.14 0.06 pad 0 0.55
sox -R -n "${fmt[@]}" "$tmp/chirp2.wav" synth 0.10 sine 3400:2800 fade q 0.01 0.10 0.04 pad 0.3 0.9
sox -D "$tmp/chirp.wav" "$tmp/chirp2.wav" "$tmp/calls.wav" repeat 7
sox -D "$tmp/calls.wav" "$tmp/calls12.wav" trim 0 $len
sox -R -n "${fmt[@]}" "$tmp/bed.wav" synth $len pinknoise gain -6 lowpass 1200 gain -24
sox -D -m "$tmp/calls12.wav" "$tmp/bed.wav" "$tmp/bird-src.wav"
loop "$tmp/bird-src.wav" "$out/white_noise_5_bird.wav"

# Thunderstorm: hard rain with a slow low rumble.
sox -R -n "${fmt[@]}" "$tmp/hard.wav" synth $len whitenoise gain -6 lowpass 6000 highpass 300 gain -8
sox -R -n "${fmt[@]}" "$tmp/rumble.wav" synth $len brownnoise gain -6 lowpass 140 tremolo 0.15 90 gain -2
sox -D -m "$tmp/hard.wav" "$tmp/rumble.wav" "$tmp/big_rain-src.wav"
loop "$tmp/big_rain-src.wav" "$out/white_noise_9_big_rain.wav"

# Space: a low drone of two sines in a large reverb.
sox -R -n "${fmt[@]}" "$tmp/universe-src.wav" synth $len sine 55 sine 82.5 remix - tremolo 0.2 30 reverb 90 50 100 gain -n -3

make 1_rain synth $len pinknoise gain -6 highpass 500 lowpass 9000
make 2_river synth $len brownnoise gain -6 highpass 80 tremolo 0.3 30
make 4_forest synth $len pinknoise gain -6 band 900 700 tremolo 0.2 25
make 6_far_ocean synth $len brownnoise gain -6 lowpass 900 tremolo 0.1 70
make 7_fire synth $len brownnoise gain -6 lowpass 700 tremolo 6 35
make 8_wind synth $len pinknoise gain -6 bandpass 450 300 tremolo 0.15 60
make 10_sleep synth $len brownnoise gain -6 lowpass 400
loop "$tmp/universe-src.wav" "$out/white_noise_11_universe.wav"

for f in "$out"/white_noise_*.wav; do
  printf '%s: %s s, %s bytes\n' "$(basename "$f")" "$(soxi -D "$f")" "$(stat -c %s "$f")"
done
