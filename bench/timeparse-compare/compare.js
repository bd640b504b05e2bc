// Compares what the two recognisers found in each corpus title (first result only) and prints
// how often they agree, where one found something the other did not, and examples of each.
'use strict';
const fs = require('fs');

const [corpusPath, oursPath, peerPath] = process.argv.slice(2);
const lines = (p) => fs.readFileSync(p, 'utf8').split('\n').slice(0, -1);
const titles = lines(corpusPath).filter((l) => l.length > 0);
const parse = (line) => {
  if (line === '-') return null;
  const [start, end, dateTime, precise, ...text] = line.split('\t');
  return { start: Number(start), end: Number(end), dateTime, precise: precise === '1', text: text.join('\t') };
};
const ours = lines(oursPath).map(parse);
const peer = lines(peerPath).map(parse);
if (ours.length !== titles.length || peer.length !== titles.length) {
  throw new Error(`result counts differ: ${titles.length} titles, ${ours.length} ours, ${peer.length} peer`);
}

const buckets = {
  bothNone: [], onlyOurs: [], onlyPeer: [], sameSpanSameMoment: [], sameSpanOtherMoment: [],
  otherSpanSameMoment: [], otherSpanOtherMoment: [],
};
titles.forEach((title, i) => {
  const a = ours[i];
  const b = peer[i];
  if (!a && !b) return buckets.bothNone.push({ title });
  if (a && !b) return buckets.onlyOurs.push({ title, a });
  if (!a && b) return buckets.onlyPeer.push({ title, b });
  const sameSpan = a.start === b.start && a.end === b.end;
  const sameMoment = a.dateTime === b.dateTime;
  const key = (sameSpan ? 'sameSpan' : 'otherSpan') + (sameMoment ? 'SameMoment' : 'OtherMoment');
  buckets[key].push({ title, a, b });
});

const show = (r) => (r ? `「${r.text}」 ${r.dateTime}` : 'nothing');
console.log(`coverage on ${titles.length} titles (pinned now 2025-01-15 10:00, first result of each side):`);
for (const [name, list] of Object.entries(buckets)) {
  console.log(`  ${name.padEnd(22)} ${String(list.length).padStart(5)}  ${(100 * list.length / titles.length).toFixed(1)}%`);
}
for (const name of ['onlyOurs', 'onlyPeer', 'sameSpanOtherMoment', 'otherSpanOtherMoment', 'otherSpanSameMoment']) {
  const list = buckets[name];
  if (list.length === 0) continue;
  console.log(`\n${name}, first examples:`);
  for (const { title, a, b } of list.slice(0, 6)) {
    console.log(`  ${JSON.stringify(title)}\n      ours: ${show(a)}\n      peer: ${show(b)}`);
  }
}
