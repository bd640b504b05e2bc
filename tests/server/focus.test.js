'use strict';
// The test server's focus history, spoken to as the desktop's history page does: the day's records
// come from what the user's devices synced, plus what was added and minus what was deleted by hand.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const path = require('node:path');
const { dayStart } = require('./focus');

const SIGNING = 'TESTCONSTANT0123456789ABCDEFGH';
let server;
let origin;

test.before(async () => {
  server = spawn(process.execPath, [path.join(__dirname, 'server.js')], {
    env: { ...process.env, PORT: '0', TARNWICK_TEST_SIGNING_CONSTANT: SIGNING },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  origin = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening (\d+)/.exec(out);
      if (m) resolve(`http://127.0.0.1:${m[1]}`);
    });
    server.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
});
test.after(() => server.kill());

const upperMd5 = (text) => crypto.createHash('md5').update(text, 'utf8').digest('hex').toUpperCase();
let userSeq = 7000;

async function testControl(name, args = {}) {
  return (await fetch(`${origin}/__test/${name}`, { method: 'POST', body: JSON.stringify(args) })).json();
}
// A signed-in user whose calls are signed as the client signs them: a GET's query or a POST's
// form fields (multipart, as the client sends them).
async function signedInUser() {
  const userId = String(userSeq++);
  const token = `token-${userId}`;
  await testControl('user', { userId, token });
  const call = async (apiPath, fields, method) => {
    const h = {
      userid: userId, token, timestamp: String(Date.now()), package: 'test', appversion: '1', deviceid: `dev-${userId}`,
      model: 'm', brand: 'b', manufacturer: 'f', channel: 'c', sdkversion: '1', apiversion: 'v20241019',
    };
    let text = `userId=${h.userid}&token=${h.token}&timestamp=${h.timestamp}&package=${h.package}`
      + `&appVersion=${h.appversion}&deviceId=${h.deviceid}&model=${h.model}&brand=${h.brand}`
      + `&manufacturer=${h.manufacturer}&channel=${h.channel}&sdkVersion=${h.sdkversion}&apiVersion=${h.apiversion}`;
    for (const k of Object.keys(fields).sort()) text += `&${k}=${fields[k]}`;
    h.sign = upperMd5(upperMd5(text) + SIGNING);
    if (method === 'GET') {
      return (await fetch(`${origin}${apiPath}?${new URLSearchParams(fields)}`, { headers: h })).json();
    }
    const form = new FormData();
    for (const [k, v] of Object.entries(fields)) form.append(k, String(v));
    return (await fetch(`${origin}${apiPath}`, { method: 'POST', headers: h, body: form })).json();
  };
  return {
    userId,
    day: (targetDate) => call('/statistics/getFocusDetails/v1', { targetDate }, 'GET'),
    create: (fields) => call('/statistics/createFocusRecord/v1', fields, 'POST'),
    remove: (tomatoIndexId) => call('/statistics/deleteFocusRecord/v1', { tomatoIndexId }, 'POST'),
    // The whole-history totals of the statistics page.
    totals: async () => {
      const q = { focusAndThingsYear: 2026, focusAndThingsMonth: 4, focusAndThingsDay: 1 };
      for (const k of ['timeLengthDistributeFrom', 'timeLengthDistributeTo']) {
        Object.assign(q, { [`${k}Year`]: 2026, [`${k}Month`]: 4, [`${k}Day`]: 1 });
      }
      Object.assign(q, { monthTimeDistributeYear: 2026, monthTimeDistributeMonth: 4, yearTimeDistributeYear: 2026 });
      q.timeLengthDistributeType = 0;
      return (await call('/statistics/getStatisticsData/v1', q, 'GET')).data.totalFocusDict;
    },
    // Records uploaded by one of the user's devices through sync.
    sync: async (entity, idKey, rows) => {
      const mutations = rows.map((row) => ({
        entity_type: entity, action: 'upsert', mutation_id: `${userId}:${row[idKey]}:${Date.now()}`,
        payload: { syncState: 1, version: 1, ...row },
      }));
      const { results } = await testControl('sync/apply', { userId, deviceId: 'phone', mutations });
      for (const r of results) assert.equal(r.status, 'applied');
    },
  };
}
// Epoch ms of a China Standard Time wall-clock moment.
const at = (date, hh, mm = 0) => dayStart(date) + (hh * 60 + mm) * 60000;
const tomato = (id, startTime, seconds, extra = {}) => ({
  tomatoIndexId: id, todoIndexId: '', tomatoType: 1, completeType: 1, focusLength: seconds, startTime,
  endTime: startTime + seconds * 1000, ...extra,
});

test('a day lists the synced focus records of that day with their task titles and the total', async () => {
  // Only records starting inside the day (UTC+8) count, in order of their start; another user's never.
  const u = await signedInUser();
  const other = await signedInUser();
  await u.sync('todo', 'todoIndexId', [{ todoIndexId: 'todo-read', categoryIndexId: '', title: '读书', content: '第三章' }]);
  await u.sync('tomato', 'tomatoIndexId', [
    tomato('t-late', at('2026-03-10', 23, 30), 1500, { todoIndexId: 'todo-read' }),
    tomato('t-early', at('2026-03-10', 0, 0), 600, { tomatoType: 2 }),
    tomato('t-before', at('2026-03-10', 0, 0) - 1, 900),
    tomato('t-next', at('2026-03-11', 0, 0), 900),
  ]);
  await other.sync('tomato', 'tomatoIndexId', [tomato('t-other', at('2026-03-10', 9), 1500)]);

  const reply = await u.day('2026-03-10');
  assert.equal(reply.code, 200);
  assert.deepEqual(reply.data.records.map((r) => [r.tomatoIndexId, r.tomatoType, r.todoTitle, r.todoContent]), [
    ['t-early', 2, '', ''],
    ['t-late', 1, '读书', '第三章'],
  ]);
  assert.equal(reply.data.totalFocusLength, 2100);
  assert.deepEqual((await u.day('2026-03-12')).data, { records: [], totalFocusLength: 0 });
  for (const bad of ['2026-3-10', '2026-02-30', '', 'today']) {
    assert.equal((await u.day(bad)).code, 400, bad);
  }
});

test('records added by hand join the day and the statistics and deleted ones leave them, for their owner only', async () => {
  // A record is deleted only from its owner's list; anyone else's id reads as absent and stays.
  const u = await signedInUser();
  const other = await signedInUser();
  await u.sync('todo', 'todoIndexId', [{ todoIndexId: 'todo-run', categoryIndexId: '', title: '跑步' }]);
  await u.sync('tomato', 'tomatoIndexId', [tomato('t-synced', at('2026-04-01', 8), 1500)]);
  await other.sync('tomato', 'tomatoIndexId', [tomato('t-theirs', at('2026-04-01', 8), 1500)]);

  const added = await u.create({
    todoIndexId: 'todo-run', tomatoType: 2, startTime: at('2026-04-01', 10), endTime: at('2026-04-01', 10, 45),
  });
  assert.equal(added.code, 200);
  let day = (await u.day('2026-04-01')).data;
  assert.deepEqual(day.records.map((r) => [r.todoTitle, r.tomatoType, r.focusLength]), [['', 1, 1500], ['跑步', 2, 2700]]);
  assert.equal(day.totalFocusLength, 4200);
  // The statistics count what the history shows.
  assert.deepEqual(await u.totals(), { totalFocusTimes: 2, totalFocusLength: 4200, totalFinishThings: 0 });
  const manualId = day.records[1].tomatoIndexId;

  assert.equal((await other.remove(manualId)).code, 40400);
  assert.equal((await u.remove('t-theirs')).code, 40400);
  assert.equal((await u.remove('')).code, 40400);
  assert.equal((await other.day('2026-04-01')).data.records.length, 1);

  assert.equal((await u.remove(manualId)).code, 200);
  assert.equal((await u.remove('t-synced')).code, 200);
  assert.equal((await u.remove('t-synced')).code, 40400);
  day = (await u.day('2026-04-01')).data;
  assert.deepEqual(day, { records: [], totalFocusLength: 0 });
  assert.deepEqual(await u.totals(), { totalFocusTimes: 0, totalFocusLength: 0, totalFinishThings: 0 });
});

test('a record added by hand needs a start before its end and a known timer type', async () => {
  // Refused records are not stored.
  const u = await signedInUser();
  const start = at('2026-05-02', 9);
  const cases = [
    [{ tomatoType: 1, startTime: start, endTime: start }, 400],
    [{ tomatoType: 1, startTime: start, endTime: start - 60000 }, 400],
    [{ tomatoType: 3, startTime: start, endTime: start + 60000 }, 400],
    [{ tomatoType: 1, startTime: 'soon', endTime: start + 60000 }, 400],
    [{ tomatoType: 1, startTime: start, endTime: start + 60000 }, 200],
  ];
  for (const [fields, code] of cases) {
    assert.equal((await u.create({ todoIndexId: '', ...fields })).code, code, JSON.stringify(fields));
  }
  const day = (await u.day('2026-05-02')).data;
  assert.deepEqual(day.records.map((r) => r.focusLength), [60]);
});
