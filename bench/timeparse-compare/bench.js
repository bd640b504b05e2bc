// Throughput of the peer parser's Simplified Chinese locale on corpus.txt, read at the same
// pinned moment as the C++ benchmark (Wednesday 15 January 2025, 10:00 local; run with
// TZ=Asia/Shanghai). Prints one JSON line; with a second argument, also writes the first result
// of every title there, one line per title, for compare.js.
'use strict';
const fs = require('fs');
const path = require('path');
const chrono = require('chrono-node');

const corpusPath = process.argv[2] || path.join(__dirname, 'corpus.txt');
const dumpPath = process.argv[3];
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
}

// Warm up the JIT, then time whole passes over the corpus for at least two seconds.
for (let i = 0; i < 3; ++i) for (const t of titles) parser.parse(t, now);
let passes = 0;
let sink = 0;
const started = process.hrtime.bigint();
let elapsedNs = 0n;
while (elapsedNs < 2000000000n) {
  for (const t of titles) sink += parser.parse(t, now).length;
  ++passes;
  elapsedNs = process.hrtime.bigint() - started;
}
const seconds = Number(elapsedNs) / 1e9;
console.log(JSON.stringify({
  parser: `chrono-node ${peerVersion} zh.hans`,
  titles: titles.length,
  passes,
  titlesPerSecond: Math.round((passes * titles.length) / seconds),
  results: sink,
}));
