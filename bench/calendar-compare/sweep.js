#!/usr/bin/env node
// The lunar conversion of every day 1888-02-12 … 2111-12-31 in lunar-javascript, timed the same
// way as BM_SolarToLunarSweep: the day list is built first, then converted `runs` times. Prints
// one JSON line {"days", "runs", "bestMs", "meanMs"}.
'use strict';

const runs = Number(process.argv[2] || 5);
const { Solar } = require('lunar-javascript');

const days = [];
for (let d = Solar.fromYmd(1888, 2, 12); d.getYear() <= 2111; d = d.next(1)) {
  days.push([d.getYear(), d.getMonth(), d.getDay()]);
}

const times = [];
for (let r = 0; r < runs; ++r) {
  const start = process.hrtime.bigint();
  let sum = 0;
  for (const [y, m, d] of days) {
    const l = Solar.fromYmd(y, m, d).getLunar();
    sum += l.getYear() + l.getMonth() + l.getDay();
  }
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (sum === 0) throw new Error('nothing converted');
}
console.log(JSON.stringify({
  days: days.length,
  runs,
  bestMs: Math.min(...times),
  meanMs: times.reduce((a, b) => a + b, 0) / times.length,
}));
