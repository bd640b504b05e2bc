#!/usr/bin/env node
// Writes delta-fixture.jsonl: Delta documents built with the reference Delta library (its insert
// and merge rules, its operation key order), for the round-trip tests of our rich-text codec.
//
//   node write-fixture.mjs           rewrites delta-fixture.jsonl beside this script
//   node write-fixture.mjs --check   exits 1 when the committed file differs from a fresh one
//
// One JSON object per line: {"name", "delta" (the document's JSON text as stored), "plain" (its
// text, one U+FFFC per embed), "length" (the library's length of the document)}.
//
// Attribute objects are built with their keys in name order, the order our codec writes. Texts
// include the characters a QTextDocument would turn into line breaks of its own ("\r", U+2029,
// U+FDD0, U+FDD1), NUL and unpaired surrogates: they must come back out as they went in.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
let Delta;
try {
  Delta = require(path.join(here, 'node_modules/quill-delta'));
  Delta = Delta.default ?? Delta;
} catch (error) {
  console.error('delta oracle: quill-delta is not installed in ' + here +
    '. Run scripts/install-node-deps.sh (npm ci in tests/oracles/delta) first.');
  process.exit(2);
}
const target = path.join(here, 'delta-fixture.jsonl');

const sorted = (attributes) => {
  const out = {};
  for (const key of Object.keys(attributes).sort()) {
    const value = attributes[key];
    out[key] = value && typeof value === 'object' && !Array.isArray(value) ? sorted(value) : value;
  }
  return out;
};
const a = (attributes) => sorted(attributes);

const documents = [];
const add = (name, delta) => documents.push({ name, delta });

// --- hand-made documents ---
add('one line', new Delta().insert('Hello\n'));
add('empty line', new Delta().insert('\n'));
add('merged plain lines', new Delta().insert('one').insert('\n').insert('two').insert('\n'));
add('inline styles', new Delta()
  .insert('bold', a({ bold: true })).insert(' ')
  .insert('italic', a({ italic: true })).insert(' ')
  .insert('under', a({ underline: true })).insert(' ')
  .insert('strike', a({ strike: true })).insert(' ')
  .insert('code', a({ code: true })).insert(' ')
  .insert('all', a({ bold: true, italic: true, underline: true, strike: true }))
  .insert('\n'));
add('same attributes merge', new Delta()
  .insert('ab', a({ bold: true })).insert('cd', a({ bold: true })).insert('\n'));
add('scripts', new Delta().insert('x').insert('2', a({ script: 'super' })).insert(' H')
  .insert('2', a({ script: 'sub' })).insert('O\n'));
add('links', new Delta()
  .insert('site', a({ link: 'https://example.com/a?b=1&c="d"' })).insert(' ')
  .insert('plain http', a({ link: 'http://example.com/' })).insert(' ')
  .insert('file', a({ link: 'file:///etc/passwd' })).insert(' ')
  .insert('script', a({ link: 'javascript:alert(1)' })).insert('\n'));
add('colours', new Delta()
  .insert('red', a({ color: '#ff0000' })).insert(' ')
  .insert('upper', a({ color: '#ABCDEF' })).insert(' ')
  .insert('no hash', a({ color: '00ff00' })).insert(' ')
  .insert('eight', a({ color: '#80ff0000', background: '#11223344' })).insert(' ')
  .insert('both', a({ color: '#123456', background: '#fedcba', bold: true }))
  .insert('\n'));
add('headers', new Delta()
  .insert('Title').insert('\n', a({ header: 1 }))
  .insert('Section').insert('\n', a({ header: 2 }))
  .insert('Sub').insert('\n', a({ header: 3 }))
  .insert('body\n'));
add('align left and absent', new Delta()
  .insert('left').insert('\n', a({ align: 'left' }))
  .insert('none\n')
  .insert('centre').insert('\n', a({ align: 'center' }))
  .insert('right').insert('\n', a({ align: 'right' })));
add('lists with indents', new Delta()
  .insert('one').insert('\n', a({ list: 'bullet' }))
  .insert('one.a').insert('\n', a({ list: 'bullet', indent: 1 }))
  .insert('one.a.i').insert('\n', a({ list: 'ordered', indent: 2 }))
  .insert('one.b').insert('\n', a({ list: 'bullet', indent: 1 }))
  .insert('two').insert('\n', a({ list: 'bullet' }))
  .insert('between\n')
  .insert('first').insert('\n', a({ list: 'ordered' }))
  .insert('second').insert('\n', a({ list: 'ordered' })));
add('check list', new Delta()
  .insert('done').insert('\n', a({ list: 'checked' }))
  .insert('todo').insert('\n', a({ list: 'unchecked' }))
  .insert('nested').insert('\n', a({ list: 'unchecked', indent: 1 })));
add('same line attributes merge', new Delta()
  .insert('a').insert('\n', a({ list: 'bullet' })).insert('\n', a({ list: 'bullet' }))
  .insert('\n\n', a({ header: 1 })));
add('blocks', new Delta()
  .insert('quoted').insert('\n', a({ blockquote: true }))
  .insert('let x = 1;').insert('\n', a({ 'code-block': true }))
  .insert('let y = 2;').insert('\n', a({ 'code-block': true }))
  .insert('indented').insert('\n', a({ indent: 2 })));
add('images', new Delta()
  .insert('before').insert({ image: 'https://cdn.example.com/a.png' }).insert('after\n')
  .insert({ image: 'https://cdn.example.com/b.png?x=1' }).insert({ image: 'https://cdn.example.com/b.png?x=1' })
  .insert('\n')
  .insert({ image: 'file:///home/u/secret.png' }).insert('\n'));
add('image with attributes', new Delta()
  .insert({ image: 'https://cdn.example.com/c.png' }, a({ width: '120', link: 'https://example.com' }))
  .insert('\n'));
add('video', new Delta().insert('clip\n').insert({ video: 'https://cdn.example.com/v.mp4' }).insert('\n'));
add('unknown attributes', new Delta()
  .insert('x', a({ font: 'serif', size: 'large', mention: { id: 7, name: '某人' } }))
  .insert('\n', a({ direction: 'rtl', align: 'right', custom: [1, 'two', null, true] })));
add('unknown embed', new Delta().insert({ formula: 'e=mc^2' }).insert({ divider: true }).insert('\n'));
add('escapes', new Delta()
  .insert('quote " back \\ slash / tab \t bell \u0007 nul-free \u001f del \u007f\n'));
add('wide text', new Delta()
  .insert('中文内容，😀 emoji 𠀀 and é\n', undefined)
  .insert('粗体', a({ bold: true })).insert('\n'));
add('numbers', new Delta().insert('n', a({ ratio: 0.5, big: 1e21, small: 1e-7, neg: -3 })).insert('\n'));
add('line attributes on text too', new Delta().insert('abc\n', a({ bold: true })));
add('blank lines', new Delta().insert('\n\n\na\n\n'));
add('inline then line same attributes', new Delta().insert('x', a({ header: 1 })).insert('\n', a({ header: 1 })));
add('characters a document breaks lines at', new Delta()
  .insert('cr\rcrlf\r\nps\u2029frames\ufdd0\ufdd1ls\u2028end\n')
  .insert('\r', a({ bold: true })).insert('bold\u2029', a({ bold: true })).insert('\n', a({ list: 'bullet' }))
  .insert('\r\u2029\ufdd0\ufdd1').insert({ image: 'https://cdn.example.com/held.png' }).insert('\r')
  .insert('\n', a({ header: 2 }))
  .insert('\r\n\r\n'));
add('nul, unpaired surrogates and object characters as text', new Delta()
  .insert('nul \u0000 high \ud800 low \udc00 swapped \udc00\ud800 object \ufffc zwsp \u200b\n'));

// --- random documents from a fixed seed ---
let seed = 0x5eed1234;
const random = () => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const words = ['a', 'word', ' ', '中文', '待办', '😀', 'x"y', 'back\\slash', '\t', 'é', '𠀀', '1234', '  ', ',',
  '\r', '\u2029', '\ufdd0', '\ufdd1', '\u2028'];
const inlineSets = [
  {}, {}, {}, { bold: true }, { italic: true }, { bold: true, italic: true }, { underline: true },
  { strike: true }, { code: true }, { script: 'super' }, { script: 'sub' },
  { link: 'https://example.com/p' }, { color: '#e53935' }, { background: '#fff59d' },
  { color: '#80e53935' }, { color: 'A0B0C0' }, { bold: true, color: '#1e88e5' }, { font: 'monospace' },
];
const lineSets = [
  {}, {}, {}, { header: 1 }, { header: 2 }, { header: 3 }, { align: 'left' }, { align: 'center' },
  { align: 'right' }, { blockquote: true }, { 'code-block': true }, { list: 'bullet' },
  { list: 'ordered' }, { list: 'checked' }, { list: 'unchecked' }, { list: 'bullet', indent: 1 },
  { list: 'ordered', indent: 2 }, { list: 'unchecked', indent: 3 }, { indent: 1 },
  { header: 1, align: 'center' }, { list: 'bullet', align: 'right' },
];
for (let n = 0; n < 120; ++n) {
  const delta = new Delta();
  const lines = 1 + Math.floor(random() * 8);
  for (let line = 0; line < lines; ++line) {
    const runs = Math.floor(random() * 5);
    for (let run = 0; run < runs; ++run) {
      if (random() < 0.08) {
        delta.insert(random() < 0.8 ? { image: 'https://cdn.example.com/' + n + '-' + run + '.png' }
          : { video: 'https://cdn.example.com/' + n + '.mp4' }, a(pick(inlineSets)));
        continue;
      }
      let text = '';
      const count = 1 + Math.floor(random() * 4);
      for (let i = 0; i < count; ++i) {
        text += pick(words);
      }
      delta.insert(text, a(pick(inlineSets)));
    }
    delta.insert('\n', a(pick(lineSets)));
  }
  add('random ' + n, delta);
}

const lines = documents.map(({ name, delta }) => {
  const plain = delta.ops.map((op) => (typeof op.insert === 'string' ? op.insert : '\uFFFC')).join('');
  return JSON.stringify({ name, delta: JSON.stringify(delta.ops), plain, length: delta.length() });
});
const text = lines.join('\n') + '\n';

if (process.argv.includes('--check')) {
  const committed = fs.existsSync(target) ? fs.readFileSync(target, 'utf8') : '';
  if (committed !== text) {
    console.error('delta oracle: ' + target + ' differs from what the library gives now; run write-fixture.mjs');
    process.exit(1);
  }
  console.log('delta oracle: fixture current (' + documents.length + ' documents)');
} else {
  fs.writeFileSync(target, text);
  console.log('delta oracle: wrote ' + documents.length + ' documents to ' + target);
}
