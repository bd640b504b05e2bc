'use strict';
// GET /statistics/getStatisticsData/v1 of the test server: the focus statistics of one user,
// computed from that user's focus records by a pure function, so tests can feed it a fixture.
//
// A focus record here is { focusLength (s), startTime (ms), endTime (ms), todoTitle,
// categoryTitle, tagTitles: [text] }; a finished task is its completion time (ms). Days are
// China's calendar days (UTC+8, no daylight saving), whatever zone the server process runs in.
// A record belongs to the day, month and year its start falls in; only the last week's hour
// average spreads a record over the hours it spanned.

const DAY_MS = 86400000;
const HOUR_MS = 3600000;
const ZONE_MS = 8 * HOUR_MS;
const WEEK_MS = 7 * DAY_MS;
const GROUP_NONE = ['未关联任务', '未分类', '无标签'];
const QUERY_KEYS = ['focusAndThingsYear', 'focusAndThingsMonth', 'focusAndThingsDay', 'timeLengthDistributeFromYear',
  'timeLengthDistributeFromMonth', 'timeLengthDistributeFromDay', 'timeLengthDistributeToYear',
  'timeLengthDistributeToMonth', 'timeLengthDistributeToDay', 'monthTimeDistributeYear', 'monthTimeDistributeMonth',
  'yearTimeDistributeYear', 'timeLengthDistributeType'];

// Epoch ms of 00:00 of a China calendar day; month and day may run over (Date.UTC carries them).
function dayStart(year, month, day) {
  return Date.UTC(year, month - 1, day) - ZONE_MS;
}
// { year, month, day } of the China calendar day holding an instant.
function chinaDate(ms) {
  const d = new Date(ms + ZONE_MS);
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() + 1, day: d.getUTCDate() };
}
function whole(v) {
  const n = Number(v);
  return Number.isFinite(n) ? Math.trunc(n) : 0;
}

// The query's 13 integers, or a refusal naming the first one missing or out of range.
function parseQuery(query) {
  const q = {};
  for (const k of QUERY_KEYS) {
    const text = String((query && query[k]) ?? '').trim();
    if (!/^-?\d+$/.test(text)) return { refuse: [400, `参数 ${k} 不是整数`] };
    q[k] = Number(text);
  }
  const dates = [['focusAndThings', true], ['timeLengthDistributeFrom', true], ['timeLengthDistributeTo', true],
    ['monthTimeDistribute', false], ['yearTimeDistribute', false]];
  for (const [prefix, hasDay] of dates) {
    const year = q[`${prefix}Year`];
    const month = q[`${prefix}Month`] ?? 1;
    const day = hasDay ? q[`${prefix}Day`] : 1;
    const d = new Date(Date.UTC(year, month - 1, day));
    if (year < 1970 || year > 9999 || d.getUTCMonth() !== month - 1 || d.getUTCDate() !== day) {
      return { refuse: [400, `参数 ${prefix} 不是有效日期`] };
    }
  }
  if (![0, 1, 2].includes(q.timeLengthDistributeType)) return { refuse: [400, '参数 timeLengthDistributeType 只能是 0、1 或 2'] };
  return { q };
}

// The hint under a day figure: how it compares with the day before.
function compareHint(today, yesterday, unit, scale = 1) {
  const diff = Math.trunc((today - yesterday) / scale);
  if (diff === 0) return { text: '与前一天持平', icon: 0 };
  return { text: `比前一天${diff > 0 ? '多' : '少'} ${Math.abs(diff)} ${unit}`, icon: diff > 0 ? 1 : -1 };
}

function sumOver(records, from, to) {
  let times = 0;
  let length = 0;
  for (const r of records) {
    if (r.startTime >= from && r.startTime < to) {
      times += 1;
      length += r.focusLength;
    }
  }
  return { times, length };
}

// The reply of the statistics endpoint, or { refuse: [code, message] } for a bad query.
// `records` are the user's focus records, `finished` the completion times of the user's finished
// tasks, `now` epoch ms.
function statisticsData(records, query, now, finished = []) {
  const parsed = parseQuery(query);
  if (parsed.refuse) return parsed;
  const q = parsed.q;
  const list = (records || []).map((r) => ({
    ...r, focusLength: Math.max(whole(r.focusLength), 0), startTime: whole(r.startTime), endTime: whole(r.endTime),
  }));
  const done = (finished || []).map(whole).filter((t) => t > 0);

  const totalLength = list.reduce((sum, r) => sum + r.focusLength, 0);

  const dayFrom = dayStart(q.focusAndThingsYear, q.focusAndThingsMonth, q.focusAndThingsDay);
  const day = sumOver(list, dayFrom, dayFrom + DAY_MS);
  const before = sumOver(list, dayFrom - DAY_MS, dayFrom);
  const finishedIn = (from, to) => done.filter((t) => t >= from && t < to).length;
  const dayFinish = finishedIn(dayFrom, dayFrom + DAY_MS);
  const hints = [
    compareHint(day.times, before.times, '次'),
    compareHint(day.length, before.length, '分钟', 60),
    compareHint(dayFinish, finishedIn(dayFrom - DAY_MS, dayFrom), '件'),
  ];

  // Distribution over the chosen days, both ends included; an upside-down range is read the
  // right way round.
  let rangeFrom = dayStart(q.timeLengthDistributeFromYear, q.timeLengthDistributeFromMonth, q.timeLengthDistributeFromDay);
  let rangeTo = dayStart(q.timeLengthDistributeToYear, q.timeLengthDistributeToMonth, q.timeLengthDistributeToDay);
  if (rangeTo < rangeFrom) [rangeFrom, rangeTo] = [rangeTo, rangeFrom];
  const groups = new Map();
  for (const r of list) {
    if (r.startTime < rangeFrom || r.startTime >= rangeTo + DAY_MS) continue;
    const type = q.timeLengthDistributeType;
    let titles;
    if (type === 0) titles = [r.todoTitle];
    else if (type === 1) titles = [r.categoryTitle];
    else titles = Array.isArray(r.tagTitles) && r.tagTitles.length ? r.tagTitles : [''];
    for (const t of new Set(titles.map((x) => (typeof x === 'string' && x ? x : GROUP_NONE[type])))) {
      groups.set(t, (groups.get(t) || 0) + r.focusLength);
    }
  }
  const timeLengthDistributeList = [...groups.entries()].map(([title, focusLength]) => ({ title, focusLength }))
    .sort((a, b) => b.focusLength - a.focusLength || (a.title < b.title ? -1 : a.title > b.title ? 1 : 0));

  // Average seconds per hour of the day over the last 7 × 24 hours: a record's length is spread
  // over the hours its start-to-end span covers.
  const hours = new Array(24).fill(0);
  const weekFrom = now - WEEK_MS;
  for (const r of list) {
    const span = r.endTime - r.startTime;
    if (span <= 0) {
      if (r.startTime >= weekFrom && r.startTime < now) hours[new Date(r.startTime + ZONE_MS).getUTCHours()] += r.focusLength;
      continue;
    }
    let at = Math.max(r.startTime, weekFrom);
    const end = Math.min(r.endTime, now);
    while (at < end) {
      const next = Math.min(Math.floor((at + ZONE_MS) / HOUR_MS) * HOUR_MS + HOUR_MS - ZONE_MS, end);
      hours[new Date(at + ZONE_MS).getUTCHours()] += (r.focusLength * (next - at)) / span;
      at = next;
    }
  }
  const focusAverageList = hours.map((s) => Math.floor(s / 7));

  const monthLengthList = new Array(31).fill(0);
  const yearLengthList = new Array(12).fill(0);
  for (const r of list) {
    const d = chinaDate(r.startTime);
    if (d.year === q.monthTimeDistributeYear && d.month === q.monthTimeDistributeMonth) {
      monthLengthList[d.day - 1] += r.focusLength;
    }
    if (d.year === q.yearTimeDistributeYear) yearLengthList[d.month - 1] += r.focusLength;
  }

  return {
    totalFocusDict: { totalFocusTimes: list.length, totalFocusLength: totalLength, totalFinishThings: done.length },
    dayFocusDict: {
      dayFocusTimes: day.times, dayFocusLength: day.length, dayFinishThings: dayFinish,
      strDayFocusTimes: hints[0].text, strDayFocusLength: hints[1].text, strDayFinishThings: hints[2].text,
      dayFocusTimesIcon: hints[0].icon, dayFocusLengthIcon: hints[1].icon, dayFinishThingsIcon: hints[2].icon,
    },
    timeLengthDistributeList, focusAverageList, monthLengthList, yearLengthList,
  };
}

module.exports = { statisticsData, dayStart };
