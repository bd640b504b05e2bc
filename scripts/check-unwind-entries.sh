#!/usr/bin/env bash
# Fails when a binary holds an unwind entry that covers no bytes: the unwinder then finds no entry
# for the function whose cold part shares that address, and an exception thrown there ends the
# program (CMakeLists.txt, next to the linker's choice). Each argument is a file or a pattern of
# files (quoted, expanded here) that must match at least one executable; a binary matched twice is
# read once. Fails as well when readelf or objcopy is missing or a binary's entries cannot be read:
# a check that cannot look never passes.
# Usage: scripts/check-unwind-entries.sh PATTERN...   (e.g. 'build/dev/tests/test_ui_*')
set -euo pipefail
[ "$#" -gt 0 ] || { echo "check-unwind-entries.sh: no binaries named" >&2; exit 2; }
for tool in readelf objcopy; do
  command -v "$tool" >/dev/null || {
    echo "check-unwind-entries.sh: $tool is missing (Debian package binutils): the unwind entries cannot be checked" >&2
    exit 1
  }
done
declare -A seen=()
binaries=()
for pattern in "$@"; do
  matched=0
  for f in $pattern; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    matched=1
    [ -z "${seen[$f]:-}" ] || continue
    seen[$f]=1
    binaries+=("$f")
  done
  [ "$matched" = 1 ] || { echo "check-unwind-entries.sh: no binary matches $pattern (is it built?)" >&2; exit 1; }
done
# readelf reads a whole binary to list its unwind entries (seconds for one with debug information);
# the table alone, copied out with its addresses, lists the same entries in a fraction of that.
printf '%s\0' "${binaries[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c '
  out=$(mktemp -d)
  trap "rm -rf \"\$out\"" EXIT
  if ! objcopy --only-section=.eh_frame "$1" "$out/table" 2>"$out/err" \
      || ! readelf --debug-dump=frames "$out/table" >"$out/frames" 2>>"$out/err"; then
    echo "could not read the unwind entries of $1:"; grep -v "empty loadable segment" "$out/err" | head -5; exit 1
  fi
  if ! grep -q " FDE " "$out/frames"; then
    echo "no unwind entries found in $1"; exit 1
  fi
  if grep -E "pc=([0-9a-f]+)\.\.\1$" "$out/frames" >"$out/hits"; then
    echo "unwind entry covering no bytes in $1:"; cat "$out/hits"; exit 1
  fi' bash
echo "unwind entries: none empty in ${#binaries[@]} binaries"
