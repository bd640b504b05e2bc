#!/usr/bin/env node
// Writes textdiff-fixture.jsonl: pairs of texts and the differences the reference diff library
// computes for them, for the cross-check of our own text difference (TextDiff) and for its
// benchmark.
//
//   node write-fixture.mjs           rewrites textdiff-fixture.jsonl beside this script
//   node write-fixture.mjs --check   exits 1 when the committed file differs from a fresh one
//
// Exits 2 when the library is not installed (scripts/install-node-deps.sh installs it).
//
// One JSON object per line: {"name", "a", "b" (the texts), "runs": [{"checkLines", "halfMatch",
// "diff" (diff_main) and "semantic" (diff_main then diff_cleanupSemantic)}…]}. A difference is written as
// the flat list op, length, op, length… (op -1 deleted, 0 equal, 1 inserted; lengths in UTF-16
// code units): each piece's text is the next stretch of a (deleted, equal) or b (inserted), so
// the lengths fix the texts.
//
// The time limit is what makes results depend on the machine, so none applies: with halfMatch
// false the library runs without a limit (which also turns its half-match speed-up off), and with
// halfMatch true it gets a limit of a million seconds, which enables the speed-up but is never
// reached. The texts come from a seeded generator, so every run writes the same file.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
let DiffMatchPatch;
try {
  DiffMatchPatch = require(path.join(here, 'node_modules/diff-match-patch'));
} catch (error) {
  console.error('textdiff oracle: diff-match-patch is not installed in ' + here +
    '. Run scripts/install-node-deps.sh (npm ci in tests/oracles/textdiff) first.');
  process.exit(2);
}
const target = path.join(here, 'textdiff-fixture.jsonl');

// mulberry32: a small seeded generator, so the corpus is the same on every machine.
let seed = 0x5eed2028;
const random = () => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const int = (n) => Math.floor(random() * n);
const pick = (list) => list[int(list.length)];

const words = ['the', 'cat', 'came', 'back', 'plan', 'task', 'meeting', 'report', 'tomorrow', 'a', 'an',
  'Q3', 'v2', 'done', 'todo', 'review', 'draft', 'x', 'y', 'data', 'sync', 'and', 'of', '2025', '9:30'];
const han = '的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处理府研质';
const emoji = ['😀', '👍', '🎉', '📅', '✅', '🙂', '🇨🇳'];
const punctuation = ['，', '。', '、', '！', '？', '：', '；', ',', '.', '!', '?', ':', ';', '-', '(', ')', '"'];

function sentence() {
  const parts = [];
  const n = 1 + int(8);
  for (let i = 0; i < n; ++i) {
    const r = random();
    if (r < 0.45) parts.push(pick(words) + (random() < 0.7 ? ' ' : ''));
    else if (r < 0.85) parts.push(Array.from({ length: 1 + int(6) }, () => han[int(han.length)]).join(''));
    else if (r < 0.93) parts.push(pick(emoji));
    else parts.push(pick(punctuation));
  }
  return parts.join('');
}

function document(lines) {
  const out = [];
  for (let i = 0; i < lines; ++i) {
    const r = random();
    if (r < 0.1) out.push('');
    else if (r < 0.15 && out.length > 0) out.push(pick(out)); // repeated lines
    else out.push(sentence());
  }
  return out.join(random() < 0.15 ? '\r\n' : '\n') + (random() < 0.5 ? '\n' : '');
}

// Random edits: replace, insert or delete spans (which may cut a surrogate pair), and move,
// duplicate or drop whole lines.
function edit(text, count) {
  for (let i = 0; i < count; ++i) {
    const r = random();
    const at = int(text.length + 1);
    if (r < 0.3) {
      text = text.slice(0, at) + sentence() + text.slice(at);
    } else if (r < 0.55) {
      text = text.slice(0, at) + text.slice(at + 1 + int(12));
    } else if (r < 0.8) {
      text = text.slice(0, at) + sentence() + text.slice(at + 1 + int(8));
    } else {
      const lines = text.split('\n');
      const from = int(lines.length);
      const kind = int(3);
      if (kind === 0) lines.splice(int(lines.length), 0, lines.splice(from, 1)[0]);
      else if (kind === 1) lines.splice(int(lines.length), 0, lines[from]);
      else lines.splice(from, 1);
      text = lines.join('\n');
    }
  }
  return text;
}

const cases = [];
const add = (name, a, b) => cases.push({ name, a, b });

// --- hand-made pairs ---
add('both empty', '', '');
add('equal', 'same text', 'same text');
add('first empty', '', 'abc');
add('second empty', 'abc', '');
add('one character each', 'a', 'b');
add('inside the other', 'abcxyz', 'xy');
add('around the other', 'xy', 'abcxyz');
add('word boundary', 'The cat came.', 'The cat came back. The dog came.');
add('sentence boundary', 'The xxx. The zzz.', 'The yyy. The zzz.');
add('overlap of deletion and insertion', 'abcxxx', 'xxxdef');
add('reverse overlap', 'xxxabc', 'defxxx');
add('short equality folded', 'abcd1234', 'wxyz1234abcd');
add('blank lines', 'AAA\r\n\r\nBBB\nDDD\r\n\r\nBBB\nEEE', 'AAA\r\n\r\nBBB\nEEE');
add('line breaks', 'AAA\r\nBBB CCC\r\nDDD', 'AAA\r\nBBB\r\nCCC\r\nDDD');
add('chinese title', '明天下午三点开会讨论第三季度报告', '后天上午十点开会讨论第四季度总结报告');
add('emoji sharing a high surrogate', 'a😀b', 'a😁b');
add('emoji sharing a low surrogate', 'x\ud83c\ude00y', 'x\ud83d\ude00y');
add('lone surrogates', 'a\ud800b\udc00c', 'a\udc00b\ud800c');
add('flags', '🇨🇳 中国', '🇯🇵 日本');
add('only line breaks', '\n\n\n', '\n\n');
add('line mode switch', 'a\n'.repeat(60) + 'x\n', 'a\n'.repeat(59) + 'b\nx\n');
add('many equal lines', Array.from({ length: 300 }, (_, i) => 'line ' + (i % 7)).join('\n'),
  Array.from({ length: 300 }, (_, i) => 'line ' + (i % 5)).join('\n'));
add('tabs and spaces', 'a\tb  c\u3000d', 'a b\t c d');
add('nothing in common', 'abcdefghij', '0123456789');
add('repeats', 'abababababab', 'babababababa');

// --- generated pairs ---
for (let i = 0; i < 120; ++i) {
  const a = sentence() + (random() < 0.5 ? sentence() : '');
  add('short ' + i, a, edit(a, 1 + int(3)));
}
for (let i = 0; i < 90; ++i) {
  const a = document(2 + int(12));
  add('paragraph ' + i, a, edit(a, 1 + int(6)));
}
for (let i = 0; i < 30; ++i) {
  const a = document(30 + int(90));
  add('long ' + i, a, edit(a, 3 + int(20)));
}
for (let i = 0; i < 10; ++i) {
  add('unrelated ' + i, document(3 + int(10)), document(3 + int(10)));
}

const encode = (diffs) => diffs.flatMap((d) => [d[0], d[1].length]);

const rows = [];
for (const c of cases) {
  const runs = [];
  for (const halfMatch of [false, true]) {
    for (const checkLines of [true, false]) {
      // Character mode on long texts is what the line mode is for; keep it for the shorter ones.
      if (!checkLines && c.a.length + c.b.length > 2000) continue;
      const dmp = new DiffMatchPatch();
      dmp.Diff_Timeout = halfMatch ? 1e6 : 0;
      const diff = dmp.diff_main(c.a, c.b, checkLines);
      const semantic = dmp.diff_main(c.a, c.b, checkLines);
      dmp.diff_cleanupSemantic(semantic);
      runs.push({ checkLines, halfMatch, diff: encode(diff), semantic: encode(semantic) });
    }
  }
  rows.push(JSON.stringify({ name: c.name, a: c.a, b: c.b, runs }));
}
const text = rows.join('\n') + '\n';

if (process.argv.includes('--check')) {
  const committed = fs.existsSync(target) ? fs.readFileSync(target, 'utf8') : '';
  if (committed !== text) {
    console.error('textdiff oracle: ' + target + ' differs from what the library computes now; ' +
      'rerun node write-fixture.mjs and commit the result');
    process.exit(1);
  }
  console.log('textdiff oracle: fixture current (' + rows.length + ' rows)');
} else {
  fs.writeFileSync(target, text);
  console.log('wrote ' + rows.length + ' rows to ' + target);
}
