// Writes corpus.txt: a few thousand task titles built from the recogniser's phrase grammar
// (dates, weekdays, durations, parts of the day, clock times, reminders) mixed with task words,
// whitespace, tags and titles that hold no phrase. Seeded, so the file is the same every run.
'use strict';
const fs = require('fs');
const path = require('path');

let seed = 20250115;
function random() {
  // mulberry32
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
const cn = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十', '十一', '十二', '两'];
const weekdays = ['一', '二', '三', '四', '五', '六', '日', '天'];

const date = () => pick([
  () => pick(['今天', '明天', '后天', '大后天']),
  () => pick(['周', '星期', '本周', '下周', '下星期']) + pick(weekdays),
  () => pick(['周末', '本周末']),
  () => `${int(1, 12)}月${int(1, 31)}${pick(['日', '号'])}`,
  () => `${int(1, 31)}${pick(['日', '号'])}`,
  () => `${int(2024, 2027)}年${int(1, 12)}月${int(1, 28)}日`,
  () => pick(['明年', '今年', '后年']) + `${int(1, 12)}月${int(1, 28)}号`,
  () => pick(['下个月', '下月', '本月']) + `${int(1, 28)}号`,
  () => pick(['明年', '下个月', '本月', '下下个月']),
  () => `${int(1, 30)}${pick(['天后', '个月后', '小时后', '个小时后', '分钟后'])}`,
  () => `${pick(cn)}${pick(['天后', '个小时后', '小时后'])}`,
  () => pick(['半小时后', '一个半小时后', '两个半小时后', `${int(1, 5)}小时${int(1, 59)}分钟后`]),
])();
const period = () => pick(['早上', '上午', '中午', '下午', '傍晚', '晚上', '今早', '今晚', '明早', '明晚']);
const time = () => pick([
  () => `${int(0, 23)}:${String(int(0, 59)).padStart(2, '0')}`,
  () => `${int(1, 12)}点`,
  () => `${int(1, 12)}点半`,
  () => `${int(1, 12)}点${int(1, 59)}分`,
  () => `${pick(cn)}点`,
  () => `${pick(cn)}点半`,
  () => `${pick(cn)}点${pick(['十', '十五', '二十', '三十', '四十五', '零五'])}分`,
  () => `${pick(cn)}点钟`,
])();
const reminder = () => pick([
  '提醒我', '提醒',
  `提前${int(1, 30)}${pick(['分钟', '小时', '天'])}提醒我`,
  `提前${pick(['半', '一', '两', '十'])}${pick(['小时', '天'])}提醒`,
]);
const task = () => pick([
  '开会', '写周报', '交报告', '去医院复查', '给妈妈打电话', '还信用卡', '买菜', '取快递', '健身',
  '项目评审', '团建聚餐', '缴纳水电费', '接孩子放学', '预约理发', '读完第三章', '提交报销单',
  '和客户沟通需求', '准备演讲稿', '整理房间', '看电影',
]);
const tag = () => pick(['#工作', '#生活', '#学习', '#家庭', '#健康']);
const space = () => pick(['', '', '', ' ', '  ', '\u3000']);

function phrase() {
  const parts = [];
  const shape = int(0, 9);
  if (shape <= 5) parts.push(date());
  if (shape === 2 || shape === 3 || shape === 6) parts.push(period());
  if (shape === 3 || shape === 4 || shape === 6 || shape === 7) parts.push(time());
  if (parts.length === 0) parts.push(period());
  return parts.join(space());
}

function title() {
  const kind = int(0, 19);
  if (kind === 0) return task(); // no phrase at all
  if (kind === 1) return `${task()}${space()}${task()}`;
  const pieces = [];
  const before = random() < 0.5;
  if (before) pieces.push(phrase(), task());
  else pieces.push(task(), phrase());
  if (random() < 0.2) pieces.push(reminder());
  if (random() < 0.15) pieces.push(tag());
  if (random() < 0.05) pieces.push(phrase()); // a second, separate phrase
  return pieces.join(random() < 0.5 ? '' : ' ');
}

const count = Number(process.argv[2] || 3000);
const lines = [];
for (let i = 0; i < count; ++i) lines.push(title());
const out = path.join(__dirname, 'corpus.txt');
fs.writeFileSync(out, lines.join('\n') + '\n');
console.log(`wrote ${lines.length} titles to ${out}`);
