'use strict';
// The focus statistics the test server computes from a user's focus records.
const test = require('node:test');
const assert = require('node:assert/strict');
const { statisticsData } = require('./statistics');

// China time (UTC+8) as epoch ms.
const at = (text) => Date.parse(`${text}+08:00`);
const record = (start, end, focusLength, todoTitle = '', categoryTitle = '', tagTitles = []) => ({
  startTime: at(start), endTime: at(end), focusLength, todoTitle, categoryTitle, tagTitles,
});
const RECORDS = [
  record('2026-03-05T09:30:00', '2026-03-05T10:30:00', 3600, '读书', '学习', ['阅读', '晚间']),
  record('2026-03-04T23:50:00', '2026-03-05T00:15:00', 1500, '写作', '工作'),
  record('2026-02-26T08:00:00', '2026-02-26T08:20:00', 1200),
  record('2026-01-10T10:00:00', '2026-01-10T10:10:00', 600, '读书', '学习'),
  record('2025-12-31T23:00:00', '2025-12-31T23:25:00', 1500, '读书', '学习'),
];
const FINISHED = [at('2026-03-05T08:00:00'), at('2026-03-04T20:00:00'), at('2026-03-04T21:00:00')];
const NOW = at('2026-03-05T12:00:00');
const query = (over = {}) => ({
  focusAndThingsYear: '2026', focusAndThingsMonth: '3', focusAndThingsDay: '5',
  timeLengthDistributeFromYear: '2026', timeLengthDistributeFromMonth: '2', timeLengthDistributeFromDay: '26',
  timeLengthDistributeToYear: '2026', timeLengthDistributeToMonth: '3', timeLengthDistributeToDay: '5',
  monthTimeDistributeYear: '2026', monthTimeDistributeMonth: '3', yearTimeDistributeYear: '2026',
  timeLengthDistributeType: '0', ...over,
});

test('totals, the chosen day with its comparison to the day before, and the calendar lists', () => {
  const data = statisticsData(RECORDS, query(), NOW, FINISHED);
  assert.deepEqual(data.totalFocusDict, { totalFocusTimes: 5, totalFocusLength: 8400, totalFinishThings: 3 });
  // A period belongs to the day it started on: the one across midnight counts for 4 March.
  assert.deepEqual(data.dayFocusDict, {
    dayFocusTimes: 1, dayFocusLength: 3600, dayFinishThings: 1,
    strDayFocusTimes: '与前一天持平', strDayFocusLength: '比前一天多 35 分钟', strDayFinishThings: '比前一天少 1 件',
    dayFocusTimesIcon: 0, dayFocusLengthIcon: 1, dayFinishThingsIcon: -1,
  });
  const month = new Array(31).fill(0);
  month[3] = 1500;
  month[4] = 3600;
  assert.deepEqual(data.monthLengthList, month);
  assert.deepEqual(data.yearLengthList, [600, 1200, 5100, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  // Last 7 × 24 hours only (the 26 February record started before them), each length spread
  // over the hours its span covered, divided by 7 days.
  const hours = new Array(24).fill(0);
  hours[9] = 257;
  hours[10] = 257;
  hours[23] = 85;
  hours[0] = 128;
  assert.deepEqual(data.focusAverageList, hours);
});

test('the distribution over the range groups by task, category or tag, longest first', () => {
  const cases = [
    ['0', [['读书', 3600], ['写作', 1500], ['未关联任务', 1200]]],
    ['1', [['学习', 3600], ['工作', 1500], ['未分类', 1200]]],
    // A record counts once for each tag of its task.
    ['2', [['晚间', 3600], ['阅读', 3600], ['无标签', 2700]]],
  ];
  for (const [type, expected] of cases) {
    const data = statisticsData(RECORDS, query({ timeLengthDistributeType: type }), NOW, FINISHED);
    assert.deepEqual(data.timeLengthDistributeList.map((i) => [i.title, i.focusLength]), expected, `type ${type}`);
  }
  // One day alone, and a range given upside down, read the same way.
  const oneDay = statisticsData(RECORDS, query({ timeLengthDistributeFromMonth: '3', timeLengthDistributeFromDay: '5' }), NOW);
  assert.deepEqual(oneDay.timeLengthDistributeList, [{ title: '读书', focusLength: 3600 }]);
  const reversed = statisticsData(RECORDS, query({
    timeLengthDistributeFromMonth: '3', timeLengthDistributeFromDay: '5',
    timeLengthDistributeToMonth: '2', timeLengthDistributeToDay: '26',
  }), NOW);
  assert.deepEqual(reversed.timeLengthDistributeList, statisticsData(RECORDS, query(), NOW).timeLengthDistributeList);
});

test('no records give zeros of the full lengths', () => {
  const data = statisticsData([], query(), NOW);
  assert.deepEqual(data.totalFocusDict, { totalFocusTimes: 0, totalFocusLength: 0, totalFinishThings: 0 });
  assert.equal(data.dayFocusDict.strDayFocusLength, '与前一天持平');
  assert.deepEqual(data.timeLengthDistributeList, []);
  assert.deepEqual([data.focusAverageList.length, data.monthLengthList.length, data.yearLengthList.length], [24, 31, 12]);
  assert.ok([...data.focusAverageList, ...data.monthLengthList, ...data.yearLengthList].every((v) => v === 0));
});

test('a query with a missing, non-integer or impossible field is refused', () => {
  const cases = [
    [{ focusAndThingsDay: undefined }, /focusAndThingsDay/],
    [{ monthTimeDistributeMonth: '3.5' }, /monthTimeDistributeMonth/],
    [{ focusAndThingsMonth: '2', focusAndThingsDay: '30' }, /focusAndThings/],
    [{ monthTimeDistributeMonth: '13' }, /monthTimeDistribute/],
    [{ timeLengthDistributeType: '3' }, /timeLengthDistributeType/],
  ];
  for (const [over, message] of cases) {
    const reply = statisticsData(RECORDS, query(over), NOW);
    assert.equal(reply.refuse && reply.refuse[0], 400, JSON.stringify(over));
    assert.match(reply.refuse[1], message);
  }
});
