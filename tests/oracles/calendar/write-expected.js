#!/usr/bin/env node
// Writes the lunar date of every day from 1888-02-12 to 2111-12-31 and the 24 solar terms of
// every year 1890-2110 as computed by lunar-javascript, for the C++ side to compare against.
//
//   node write-expected.js <output-dir>
// writes <output-dir>/lunar.txt (one "year month day" line per Gregorian day in order, a
// negative month for a leap month) and <output-dir>/solar-terms.txt (one line per year: the
// year, then 24 "yyyyMMdd" + name texts in the order 立春 … 冬至, 小寒, 大寒).
'use strict';

const fs = require('fs');
const path = require('path');

let lunar;
try {
  lunar = require('lunar-javascript');
} catch (e) {
  console.error(
    'calendar oracle: lunar-javascript is not installed in ' + __dirname +
      '. Run scripts/install-node-deps.sh (npm ci in tests/oracles/calendar) first.');
  process.exit(2);
}
const { Solar, Lunar } = lunar;

const outDir = process.argv[2];
if (!outDir) {
  console.error('usage: node write-expected.js <output-dir>');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const lines = [];
for (let day = Solar.fromYmd(1888, 2, 12); day.getYear() <= 2111; day = day.next(1)) {
  const l = day.getLunar();
  lines.push(`${l.getYear()} ${l.getMonth()} ${l.getDay()}`);
}
fs.writeFileSync(path.join(outDir, 'lunar.txt'), lines.join('\n') + '\n');

// The term table of lunar year y runs from the 冬至 of December y-1 to the 惊蛰 of March y+1;
// its Chinese-named entries 小寒 … 大雪 and the entry DONG_ZHI (冬至 of December y) are the
// terms of Gregorian year y.
const ORDER = ['立春', '雨水', '惊蛰', '春分', '清明', '谷雨', '立夏', '小满', '芒种', '夏至', '小暑', '大暑',
  '立秋', '处暑', '白露', '秋分', '寒露', '霜降', '立冬', '小雪', '大雪', '冬至', '小寒', '大寒'];
const pad = (n) => String(n).padStart(2, '0');
const termLines = [];
for (let year = 1890; year <= 2110; ++year) {
  const table = Lunar.fromYmd(year, 1, 1).getJieQiTable();
  const terms = ORDER.map((name) => {
    const solar = table[name === '冬至' ? 'DONG_ZHI' : name];
    if (solar.getYear() !== year) {
      throw new Error(`${name} of ${year} found in ${solar.getYear()}`);
    }
    return `${solar.getYear()}${pad(solar.getMonth())}${pad(solar.getDay())}${name}`;
  });
  termLines.push(`${year} ${terms.join(' ')}`);
}
fs.writeFileSync(path.join(outDir, 'solar-terms.txt'), termLines.join('\n') + '\n');
console.log(`calendar oracle: ${lines.length} days, ${termLines.length} years of solar terms in ${outDir}`);
