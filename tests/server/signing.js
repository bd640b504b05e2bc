'use strict';
// The value texts of the request signature, read from the raw JSON body: JSON.parse would lose
// the key order of nested maps (integer-like keys move first) and the text of numbers.

// Parses JSON into { kind, ... } nodes that keep object key order and number texts.
function parseOrdered(text) {
  let i = 0;
  const ws = () => {
    while (i < text.length && ' \t\r\n'.includes(text[i])) i += 1;
  };
  const fail = (what) => {
    throw new Error(`${what} at ${i}`);
  };
  function value() {
    ws();
    const c = text[i];
    if (c === '{') {
      i += 1;
      const entries = [];
      ws();
      if (text[i] === '}') {
        i += 1;
        return { kind: 'object', entries };
      }
      for (;;) {
        ws();
        if (text[i] !== '"') fail('key expected');
        const k = string();
        ws();
        if (text[i] !== ':') fail('colon expected');
        i += 1;
        entries.push([k, value()]);
        ws();
        if (text[i] === ',') {
          i += 1;
          continue;
        }
        if (text[i] === '}') {
          i += 1;
          return { kind: 'object', entries };
        }
        fail('comma expected');
      }
    }
    if (c === '[') {
      i += 1;
      const items = [];
      ws();
      if (text[i] === ']') {
        i += 1;
        return { kind: 'array', items };
      }
      for (;;) {
        items.push(value());
        ws();
        if (text[i] === ',') {
          i += 1;
          continue;
        }
        if (text[i] === ']') {
          i += 1;
          return { kind: 'array', items };
        }
        fail('comma expected');
      }
    }
    if (c === '"') return { kind: 'string', value: string() };
    for (const [word, node] of [['true', { kind: 'bool', value: true }], ['false', { kind: 'bool', value: false }],
      ['null', { kind: 'null' }]]) {
      if (text.startsWith(word, i)) {
        i += word.length;
        return node;
      }
    }
    const m = /^-?\d+(\.\d+)?([eE][+-]?\d+)?/.exec(text.slice(i));
    if (!m) fail('value expected');
    i += m[0].length;
    return { kind: 'number', raw: m[0] };
  }
  function string() {
    const start = i;
    i += 1;
    while (i < text.length && text[i] !== '"') i += text[i] === '\\' ? 2 : 1;
    i += 1;
    return JSON.parse(text.slice(start, i));
  }
  const result = value();
  ws();
  if (i !== text.length) fail('trailing text');
  return result;
}

// The signature's text of a value: texts raw, integers as written, other numbers in their
// shortest form (whole ones keeping ".0"), null as "" at the top and "null" inside, lists as
// "[a, b]" and maps as "{k: v}" in their own order.
function valueText(node, nested) {
  switch (node.kind) {
    case 'null':
      return nested ? 'null' : '';
    case 'bool':
      return String(node.value);
    case 'string':
      return node.value;
    case 'number': {
      if (!/[.eE]/.test(node.raw)) return node.raw;
      const n = Number(node.raw);
      return Number.isInteger(n) && Math.abs(n) < 1e21 ? `${n}.0` : String(n);
    }
    case 'array':
      return `[${node.items.map((v) => valueText(v, true)).join(', ')}]`;
    case 'object':
      return `{${node.entries.map(([k, v]) => `${k}: ${valueText(v, true)}`).join(', ')}}`;
    default:
      return '';
  }
}

module.exports = { parseOrdered, valueText };
