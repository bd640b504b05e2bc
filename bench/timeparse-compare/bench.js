// The peer parser's Simplified Chinese locale on corpus.txt, read at the same pinned moment as
// the C++ benchmark (Wednesday 15 January 2025, 10:00 local; run with TZ=Asia/Shanghai).
//   node bench.js [corpus] [--seconds N]   times whole passes for N seconds (default 2) after a
//                                          warm-up and prints one JSON line
//   node bench.js [corpus] --dump FILE     writes the first result of every title to FILE, one
//                                          line per title, for compare.js, and times nothing
'use strict';
const fs = require('fs');
const path = require('path');
const chrono = require('chrono-node');

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0) return undefined;
  const value = args[at + 1];
  args.splice(at, 2);
  return value;
};
const dumpPath = option('--dump');
const seconds = Number(option('--seconds') || 2);
const corpusPath = args[0] || path.join(__dirname, 'corpus.txt');
const titles = fs.readFileSync(corpusPath, 'utf8').split('\n').filter((line) => line.length > 0);
const now = new Date(2025, 0, 15, 10, 0, 0);
const parser = chrono.zh.hans;
const peerVersion = JSON.parse(
  fs.readFileSync(path.join(__dirname, 'node_modules', 'chrono-node', 'package.json'), 'utf8')).version;

function iso(date) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

if (dumpPath) {
  const lines = titles.map((title) => {
    const results = parser.parse(title, now);
    if (results.length === 0) return '-';
    const r = results[0];
    const precise = r.start.isCertain('hour') ? 1 : 0;
    return `${r.index}\t${r.index + r.text.length - 1}\t${iso(r.start.date())}\t${precise}\t${r.text}`;
  });
  fs.writeFileSync(dumpPath, lines.join('\n') + '\n');
  process.exit(0);
}

// Warm up the JIT, then time whole passes over the corpus (real time).
for (let i = 0; i < 3; ++i) for (const t of titles) parser.parse(t, now);
let passes = 0;
let sink = 0;
const limitNs = BigInt(Math.round(seconds * 1e9));
const started = process.hrtime.bigint();
let elapsedNs = 0n;
while (elapsedNs < limitNs) {
  for (const t of titles) sink += parser.parse(t, now).length;
  ++passes;
  elapsedNs = process.hrtime.bigint() - started;
}
console.log(JSON.stringify({
  parser: `chrono-node ${peerVersion} zh.hans`,
  titles: titles.length,
  passes,
  titlesPerSecond: Math.round((passes * titles.length) / (Number(elapsedNs) / 1e9)),
  results: sink,
}));
