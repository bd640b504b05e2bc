# Sourced by the comparison scripts: times the caller's `ours` and `peer` functions (each prints
# one throughput figure) in PAIRS interleaved pairs, the order alternating from pair to pair so a
# change in the machine's load touches both sides of a pair alike, and prints each pair and the
# median of the pairs' ratios with the lowest and highest beside it.
# Usage: paired_ratio PAIRS OURS_NAME PEER_NAME UNIT PEER_DESCRIPTION
paired_ratio() {
  local pairs=$1 ours_name=$2 peer_name=$3 unit=$4 peer_description=$5
  local file a b i
  file=$(mktemp)
  for ((i = 1; i <= pairs; ++i)); do
    if ((i % 2)); then
      a=$(ours); b=$(peer)
    else
      b=$(peer); a=$(ours)
    fi
    echo "$a $b" >>"$file"
    printf 'pair %d: %s %s %s, %s %s %s, ratio %s\n' "$i" "$ours_name" "$a" "$unit" "$peer_name" "$b" "$unit" \
      "$(node -e "console.log((${a} / ${b}).toFixed(2))")"
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  node - "$file" "$peer_description" <<'JS'
const fs = require('fs');
const rows = fs.readFileSync(process.argv[2], 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
const ratios = rows.map(([a, b]) => a / b).sort((x, y) => x - y);
const median = (v) => (v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2);
console.log(`against ${process.argv[3]}: median ratio ${median(ratios).toFixed(2)}x, ` +
  `lowest ${ratios[0].toFixed(2)}x, highest ${ratios[ratios.length - 1].toFixed(2)}x (${ratios.length} pairs)`);
JS
  rm -f "$file"
}
