'use strict';
// The test server's sync peer, spoken to over HTTP and its live connection as a device would.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const path = require('node:path');
const WebSocket = require('ws');
const { parseOrdered, valueText } = require('./signing');

const CONSTANT = 'TESTCONSTANT0123456789ABCDEFGH';
let base;
let serverProcess;

test.before(async () => {
  serverProcess = spawn(process.execPath, [path.join(__dirname, 'server.js')], {
    env: { ...process.env, PORT: '0', TARNWICK_TEST_SIGNING_CONSTANT: CONSTANT },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    serverProcess.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /listening (\d+)/.exec(text);
      if (m) resolve(m[1]);
    });
    serverProcess.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
  base = `http://127.0.0.1:${port}`;
});
test.after(() => serverProcess.kill());

// ---------------------------------------------------------------- devices
const md5 = (text) => crypto.createHash('md5').update(text, 'utf8').digest('hex').toUpperCase();
let nextUser = 1000;

async function control(name, args = {}) {
  const res = await fetch(`${base}/__test/${name}`, { method: 'POST', body: JSON.stringify(args) });
  return res.json();
}
// A signed-in user with a token the server knows; each device of it signs its own requests.
async function newUser() {
  const userId = String(nextUser++);
  const token = `token-${userId}`;
  await control('user', { userId, token });
  return { userId, token, device: (deviceId) => new Device(userId, token, deviceId) };
}
class Device {
  constructor(userId, token, deviceId) {
    Object.assign(this, { userId, token, deviceId });
  }
  async post(apiPath, body, query, signal) {
    const text = JSON.stringify(body);
    const signed = query ? { ...query } : {};
    if (!query) for (const [name, value] of parseOrdered(text).entries) signed[name] = valueText(value, false);
    const h = {
      devicetype: '5',
      userid: this.userId, token: this.token, timestamp: String(Date.now()), package: 'test', appversion: '1',
      deviceid: this.deviceId, model: 'm', brand: 'b', manufacturer: 'f', channel: 'c', sdkversion: '1',
      apiversion: 'v20241019',
    };
    let signingText = `userId=${h.userid}&token=${h.token}&timestamp=${h.timestamp}&package=${h.package}`
      + `&appVersion=${h.appversion}&deviceId=${h.deviceid}&model=${h.model}&brand=${h.brand}`
      + `&manufacturer=${h.manufacturer}&channel=${h.channel}&sdkVersion=${h.sdkversion}&apiVersion=${h.apiversion}`;
    for (const k of Object.keys(signed).sort()) signingText += `&${k}=${signed[k]}`;
    h.sign = md5(md5(signingText) + CONSTANT);
    const res = await fetch(query ? `${base}${apiPath}?${new URLSearchParams(query)}` : `${base}${apiPath}`, {
      method: query ? 'GET' : 'POST', headers: { ...h, 'content-type': 'application/json' },
      body: query ? undefined : text, signal,
    });
    return res.status === 200 ? res.json() : { httpStatus: res.status };
  }
  async mutate(...mutations) {
    const reply = await this.post('/sync/v2/mutate', { mutations });
    return reply.data;
  }
  async pull(cursor = {}, extra = {}) {
    const full = Object.fromEntries(['category_member', 'category', 'todo', 'tag', 'todo_tag', 'trob', 'summary',
      'template'].map((t) => [t, { rev: cursor[t] || 0 }]));
    const reply = await this.post('/sync/v2/pull', {
      cursor: full, limits: { total_rows: 1200, per_entity_rows: 300 },
      priority: ['category_member', 'category', 'todo', 'tag', 'todo_tag', 'trob', 'summary', 'template'],
      include_deleted: true, ...extra,
    });
    return reply.data;
  }
  fault(mode, extra = {}) {
    return control('sync/fault', { deviceId: this.deviceId, mode, ...extra });
  }
}

let seq = 0;
const mid = (device, type, id) => `${device.deviceId}:${device.userId}:${type}:${id}:${Date.now()}:${seq++}`;
const uid = (prefix) => `${prefix}-${crypto.randomBytes(4).toString('hex')}`;
function upsert(device, type, idKey, id, fields = {}, baseRev) {
  const item = {
    entity_type: type, action: 'upsert', mutation_id: mid(device, type, id),
    payload: { id: 9, [idKey]: id, syncState: 1, syncTime: 100, version: 1, userId: Number(device.userId), ...fields },
  };
  if (baseRev !== undefined) item.base_rev = baseRev;
  return item;
}
const category = (device, id, fields, baseRev) => upsert(device, 'category', 'categoryIndexId', id,
  { parentIndexId: '', title: id, ...fields }, baseRev);
const todo = (device, id, fields, baseRev) => upsert(device, 'todo', 'todoIndexId', id,
  { categoryIndexId: '', title: id, deleteTime: 0, ...fields }, baseRev);
const tag = (device, id, fields, baseRev) => upsert(device, 'tag', 'tagIndexId', id, { title: id, ...fields }, baseRev);
const remove = (item, baseRev) => ({
  ...item, action: 'delete', mutation_id: `${item.mutation_id}:del`, base_rev: baseRev,
  payload: { ...item.payload, syncState: -1, deleteTime: 1700 },
});
async function records(user, type) {
  return (await control('sync/records', { userId: user.userId }))[type];
}
// A shared root `rootId` of `owner` with the other users in their roles.
async function sharedRoot(owner, rootId, roles) {
  const members = { [owner.userId]: 'owner' };
  for (const [user, role] of roles) members[user.userId] = role;
  await control('category', { categoryId: rootId, ownerId: owner.userId, inviteCode: uid('code'), members });
  const [r] = await owner.device('owner-setup').mutate(category(owner.device('owner-setup'), rootId));
  assert.equal(r.status, 'applied');
  return r.applied_rev;
}

// ---------------------------------------------------------------- tests

test('an applied upsert gets the next global revision and a snapshot of what was stored', async () => {
  // Revisions increase across users and types, and the stored record keeps no device-only fields.
  const a = (await newUser()).device('a1');
  const b = (await newUser()).device('b1');
  const [c] = await a.mutate(category(a, uid('cat')));
  const [t] = await b.mutate(todo(b, uid('todo'), { assignedByUserId: 99, expanded: 1 }));
  assert.equal(c.status, 'applied');
  assert.ok(t.applied_rev > c.applied_rev);
  assert.deepEqual(Object.keys(t.clientAppliedSnapshot).sort(), ['assignedByUserId', 'assignedTime', 'assignedToUserId',
    'deleteTime', 'last_modified_by', 'last_modified_device_id', 'ownerId', 'syncTime', 'todoIndexId', 'version']);
  assert.equal(t.clientAppliedSnapshot.ownerId, Number(b.userId));
  assert.equal(t.clientAppliedSnapshot.last_modified_device_id, 'b1');
  assert.equal(t.clientAppliedSnapshot.assignedByUserId, 0);
  const [row] = await records({ userId: b.userId }, 'todo');
  assert.equal(row.syncState, 100);
  assert.equal(row.server_rev, t.applied_rev);
  for (const k of ['id', 'userId', 'expanded', 'serverRev', 'syncConflictState']) assert.ok(!(k in row), k);
});

test('a mutation id repeated by its user is a duplicate with the first result, and is per user', async () => {
  // The repeat does not apply its (newer) payload; another user's identical id is a mutation of its own.
  const a = (await newUser()).device('dup-a');
  const b = (await newUser()).device('dup-b');
  const first = tag(a, uid('tag'), { title: '第一次' });
  const [applied] = await a.mutate(first);
  const [again] = await a.mutate({ ...first, payload: { ...first.payload, title: '改过' } });
  assert.equal(again.status, 'duplicate');
  assert.equal(again.applied_rev, applied.applied_rev);
  assert.equal((await records(a, 'tag'))[0].title, '第一次');

  const theirs = { ...tag(b, uid('tag')), mutation_id: first.mutation_id };
  const [other] = await b.mutate(theirs);
  assert.equal(other.status, 'applied');
  assert.equal((await records(b, 'tag')).length, 1);
});

test('a change needs the revision it was made on; otherwise a conflict carries the whole server record', async () => {
  // Stale and missing base revisions never overwrite; the matching one does.
  const a = (await newUser()).device('rev-a');
  const id = uid('todo');
  const [created] = await a.mutate(todo(a, id, { title: '原文', content: '内容' }));
  const [edited] = await a.mutate(todo(a, id, { title: '第二版' }, created.applied_rev));
  assert.equal(edited.status, 'applied');

  for (const baseRev of [created.applied_rev, undefined]) {
    const [r] = await a.mutate(todo(a, id, { title: '旧设备的版本' }, baseRev));
    assert.equal(r.status, 'conflict');
    assert.equal(r.applied_rev, 0);
    const s = r.serverSnapshotBefore;
    assert.equal(s.todoIndexId, id);
    assert.equal(s.title, '第二版');
    assert.equal(s.content, '内容');
    assert.equal(s.server_rev, edited.applied_rev);
    assert.equal(s.syncState, 100);
    assert.equal(s.deleteTime, 0);
  }
  assert.equal((await records(a, 'todo'))[0].title, '第二版');
});

test('a keep-local resolution is judged on the revision the user saw, like any change', async () => {
  // On the current revision it wins (a repeat is a duplicate); on a passed one it is a conflict with the newer row.
  const a = (await newUser()).device('res-a');
  const other = new Device(a.userId, a.token, 'res-b');
  const id = uid('todo');
  const [created] = await a.mutate(todo(a, id, { title: '原文' }));
  const [theirs] = await other.mutate(todo(other, id, { title: '另一台' }, created.applied_rev));
  const resolve = (baseRev, n) => ({
    entity_type: 'todo', action: 'upsert', base_rev: baseRev,
    mutation_id: `${a.deviceId}:resolve:${a.userId}:todo:${id}:${Date.now()}:7:${n}`,
    payload: { id: 3, todoIndexId: id, title: '本机', syncState: 1, syncConflictState: 1, serverRev: created.applied_rev },
  });
  const [stale] = await a.mutate(resolve(created.applied_rev, 1));
  assert.equal(stale.status, 'conflict');
  assert.equal(stale.serverSnapshotBefore.title, '另一台');
  assert.equal(stale.serverSnapshotBefore.server_rev, theirs.applied_rev);

  const kept = resolve(theirs.applied_rev, 2);
  const [won] = await a.mutate(kept);
  assert.equal(won.status, 'applied');
  assert.equal(won.clientAppliedSnapshot.last_modified_device_id, 'res-a');
  const [again] = await a.mutate(kept);
  assert.equal(again.status, 'duplicate');
  assert.equal(again.applied_rev, won.applied_rev);
  const [row] = await records(a, 'todo');
  assert.equal(row.title, '本机');
  assert.equal(row.syncState, 100);
});

test('members see a shared tree; a viewer or an outsider cannot change it', async () => {
  // Rights follow the member's role in the shared root; refusals change nothing.
  const owner = await newUser();
  const viewer = await newUser();
  const editor = await newUser();
  const outsider = await newUser();
  const root = uid('root');
  await sharedRoot(owner, root, [[viewer, 'viewer'], [editor, 'editor']]);
  const o = owner.device('o');
  const id = uid('todo');
  const [created] = await o.mutate(todo(o, id, { categoryIndexId: root }));

  for (const who of [viewer, outsider]) {
    const d = who.device('w');
    // The missing right comes first even where the seeded mode would refuse every edit otherwise.
    await control('sync/mode', { deviceId: d.deviceId, refuseOneIn: 1, seed: 1 });
    const [r] = await d.mutate(todo(d, id, { categoryIndexId: root, title: '改' }, created.applied_rev));
    assert.equal(r.status, 'error');
    assert.equal(r.error_code, 40300);
    const [n] = await d.mutate(todo(d, uid('new'), { categoryIndexId: root }));
    assert.equal(n.error_code, 40300);
  }
  const e = editor.device('e');
  const [ok] = await e.mutate(todo(e, id, { categoryIndexId: root, title: '编辑者改' }, created.applied_rev));
  assert.equal(ok.status, 'applied');
  assert.equal(ok.clientAppliedSnapshot.ownerId, Number(owner.userId));

  assert.deepEqual((await viewer.device('v').pull()).todo.rows.map((r) => r.title), ['编辑者改']);
  assert.deepEqual((await outsider.device('x').pull()).todo.rows, []);
});

test('moves and assignments the server refuses come back with their codes and the server record', async () => {
  // 40112 task to another root, 40116 assignment by a non-creator, 40205 category into another root, 40202 cycle.
  const owner = await newUser();
  const editor = await newUser();
  const root = uid('root');
  const revs = { [root]: await sharedRoot(owner, root, [[editor, 'editor']]) };
  const o = owner.device('o');
  const e = editor.device('e');
  const [privateCat, child, grandChild, sharedTask, privateTask] = [uid('p'), uid('c'), uid('g'), uid('t'), uid('u')];
  for (const [id, item] of [[privateCat, category(o, privateCat)], [child, category(o, child, { parentIndexId: privateCat })],
    [grandChild, category(o, grandChild, { parentIndexId: child })], [sharedTask, todo(o, sharedTask, { categoryIndexId: root })],
    [privateTask, todo(o, privateTask, { categoryIndexId: privateCat })]]) {
    revs[id] = (await o.mutate(item))[0].applied_rev;
  }
  const cases = [
    [o, todo(o, sharedTask, { categoryIndexId: privateCat }, revs[sharedTask]), 40112, 'categoryIndexId', root],
    [o, todo(o, privateTask, { categoryIndexId: root }, revs[privateTask]), 40112, 'categoryIndexId', privateCat],
    [e, todo(e, sharedTask, { categoryIndexId: root, assignedToUserId: Number(e.userId) }, revs[sharedTask]), 40116,
      'assignedToUserId', 0],
    [o, category(o, child, { parentIndexId: root }, revs[child]), 40205, 'parentIndexId', privateCat],
    [o, category(o, root, { parentIndexId: privateCat }, revs[root]), 40205, 'parentIndexId', ''],
    [o, category(o, privateCat, { parentIndexId: grandChild }, revs[privateCat]), 40202, 'parentIndexId', ''],
  ];
  for (const [device, item, code, key, serverValue] of cases) {
    const [r] = await device.mutate(item);
    assert.equal(r.status, 'error', `${code} ${key}`);
    assert.equal(r.error_code, code);
    assert.equal(r.serverSnapshotBefore[key], serverValue, `${code} ${key}`);
  }
  // The creator may assign; the assignment is stamped by the server.
  const [assigned] = await o.mutate(todo(o, sharedTask, { categoryIndexId: root, assignedToUserId: Number(e.userId) },
    revs[sharedTask]));
  assert.equal(assigned.clientAppliedSnapshot.assignedToUserId, Number(e.userId));
  assert.equal(assigned.clientAppliedSnapshot.assignedByUserId, Number(o.userId));
});

test('deletions stay as tombstones for later downloads and are confirmed without a snapshot', async () => {
  // A trashed task keeps its deletion time; an initial download leaves tombstones out but moves past them.
  const a = (await newUser()).device('del');
  const item = todo(a, uid('todo'));
  const [created] = await a.mutate(item);
  const [deleted] = await a.mutate(remove(item, created.applied_rev));
  assert.equal(deleted.status, 'applied');
  assert.ok(!('clientAppliedSnapshot' in deleted));
  const [unknown] = await a.mutate(remove(todo(a, uid('never-seen'))));
  assert.equal(unknown.status, 'applied');

  const later = (await a.pull({ todo: created.applied_rev })).todo;
  assert.equal(later.rows.length, 2);
  assert.deepEqual([later.rows[0].syncState, later.rows[0].deleteTime], [-1, 1700]);
  const initial = (await a.pull({}, { include_deleted: false })).todo;
  assert.deepEqual(initial.rows, []);
  assert.equal(initial.next_cursor.rev, unknown.applied_rev);
  assert.equal(initial.has_more, false);
  // Deleting again, on whatever revision, loses nothing and is confirmed.
  const [twice] = await a.mutate(remove({ ...item, mutation_id: `${item.mutation_id}:2` }, created.applied_rev));
  assert.equal(twice.status, 'applied');
});

test('a download pages by revision cursor within the per-type and total limits, in priority order', async () => {
  // Other users' rows are passed over, and has_more holds exactly while rows remain.
  const a = (await newUser()).device('page');
  const other = (await newUser()).device('other');
  for (let i = 0; i < 5; ++i) {
    await a.mutate(tag(a, uid(`t${i}`)));
    await other.mutate(tag(other, uid('noise')));
  }
  const [task] = await a.mutate(todo(a, uid('todo')));
  const pages = [];
  let rev = 0;
  for (;;) {
    const chunk = (await a.pull({ tag: rev }, { limits: { total_rows: 1200, per_entity_rows: 2 } })).tag;
    pages.push([chunk.rows.length, chunk.has_more]);
    assert.ok(chunk.rows.every((r, i) => i === 0 || r.server_rev > chunk.rows[i - 1].server_rev));
    rev = chunk.next_cursor.rev;
    if (!chunk.has_more) break;
  }
  assert.deepEqual(pages, [[2, true], [2, true], [1, false]]);
  assert.equal((await a.pull({ tag: rev })).tag.rows.length, 0);

  // Total budget of 4: tags (asked first) take it all; the task waits, its cursor short of it.
  const data = await a.pull({}, { limits: { total_rows: 4, per_entity_rows: 300 }, priority: ['tag', 'todo'] });
  assert.deepEqual(Object.keys(data), ['tag', 'todo']);
  assert.deepEqual([data.tag.rows.length, data.tag.has_more], [4, true]);
  assert.deepEqual([data.todo.rows.length, data.todo.has_more], [0, true]);
  assert.ok(data.todo.next_cursor.rev < task.applied_rev);
});

test('membership changes arrive as member rows; a removed member keeps seeing only their own row', async () => {
  // Joining gives rows of every member; removal by the owner is state 3 and hides the tree.
  const owner = await newUser();
  const member = await newUser();
  const root = uid('root');
  await sharedRoot(owner, root, []);
  const o = owner.device('o');
  await o.mutate(todo(o, uid('shared'), { categoryIndexId: root }));
  const invite = await o.post(`/sync/getCategoryInviteCode?categoryId=${root}`, {});
  assert.equal(invite.code, 200);
  const m = member.device('m');
  const joined = await m.post('/sync/joinCategory', { code: invite.data.code });
  assert.equal(joined.code, 200);
  const afterJoin = await m.pull();
  assert.deepEqual(afterJoin.category_member.rows.map((r) => [r.userId, r.state, r.canWrite]).sort(),
    [[Number(owner.userId), 1, 1], [Number(member.userId), 1, 1]].sort());
  assert.equal(afterJoin.todo.rows.length, 1);

  const quit = await o.post('/sync/quitCategory', { categoryId: root, quitUserId: member.userId });
  assert.equal(quit.code, 200);
  const cursor = { category_member: afterJoin.category_member.next_cursor.rev };
  const afterRemoval = await m.pull(cursor);
  assert.deepEqual(afterRemoval.category_member.rows.map((r) => [r.userId, r.state]), [[Number(member.userId), 3]]);
  assert.deepEqual((await m.pull()).todo.rows, []);
});

// A live connection of one device, speaking Socket.IO over its WebSocket.
function liveDevice(user, deviceId) {
  const messages = [];
  const ws = new WebSocket(`${base.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket`);
  const registered = new Promise((resolve) => {
    ws.on('message', (raw) => {
      const text = raw.toString();
      if (text.startsWith('0')) ws.send(`40${JSON.stringify({ userId: user.userId, token: user.token })}`);
      else if (text === '2') ws.send('3');
      else if (text.startsWith('40')) ws.send(`42${JSON.stringify(['register', { userId: user.userId, deviceId, client_type: 'pc' }])}`);
      else if (text.startsWith('42')) {
        const [event, payload] = JSON.parse(text.slice(2));
        if (event === 'register_response') resolve();
        if (event === 'message') messages.push(payload);
      }
    });
  });
  return { messages, registered, close: () => ws.close() };
}
// Resolves once test() holds, or after 20 s of real time (the assertions after it then say what
// is missing): a loaded machine may take long before the live messages arrive.
async function until(test) {
  const deadline = Date.now() + 20000;
  while (!test() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 10));
}

test('an applied change is announced to the other devices of its user and to the members of its tree', async () => {
  // The device that made the change hears nothing; refused changes announce nothing; nor do others' data.
  const owner = await newUser();
  const member = await newUser();
  const root = uid('root');
  await sharedRoot(owner, root, [[member, 'viewer']]);
  const sender = liveDevice(owner, 'phone');
  const sibling = liveDevice(owner, 'desk');
  const theirs = liveDevice(member, 'their-desk');
  await Promise.all([sender.registered, sibling.registered, theirs.registered]);

  const m = member.device('their-desk');
  const [refused] = await m.mutate(todo(m, uid('todo'), { categoryIndexId: root }));
  assert.equal(refused.status, 'error');
  const o = owner.device('phone');
  await o.mutate(todo(o, uid('todo'), { categoryIndexId: root }), todo(o, uid('todo'), { categoryIndexId: root }));
  await o.mutate(tag(o, uid('tag')));
  const sync = (who) => ({ messageType: 'sync', data: { deviceId: 'phone', syncWho: who } });
  await until(() => sibling.messages.length >= 2 && theirs.messages.length >= 1);
  assert.deepEqual(sibling.messages, [sync('todo'), sync('tag')]);
  assert.deepEqual(theirs.messages, [sync('todo')]);
  assert.deepEqual(sender.messages, []);

  // A membership change is news for the member and the owner's other devices.
  assert.equal((await o.post('/sync/quitCategory', { categoryId: root, quitUserId: member.userId })).code, 200);
  await until(() => sibling.messages.length >= 3 && theirs.messages.length >= 2);
  assert.deepEqual(sibling.messages.slice(2), [sync('categoryMember')]);
  assert.deepEqual(theirs.messages.slice(1), [sync('categoryMember')]);
  assert.deepEqual(sender.messages, []);
  for (const d of [sender, sibling, theirs]) d.close();
});

test('fault hooks of one device: 5xx, lost reply, double delivery, late delivery, short and malformed lists', async () => {
  // Each fault is the device's alone and fires once; what the server applied stays exactly-once.
  const user = await newUser();
  const d = user.device(uid('faulty'));
  const calm = user.device(uid('calm'));
  const item = () => tag(d, uid('tag'));

  await d.fault('status', { status: 503 });
  const lost = item();
  assert.equal((await calm.mutate(tag(calm, uid('tag'))))[0].status, 'applied');
  assert.deepEqual(await d.post('/sync/v2/mutate', { mutations: [lost] }), { httpStatus: 503 });
  assert.equal((await d.mutate(lost))[0].status, 'applied');

  await d.fault('drop');
  const dropped = item();
  await assert.rejects(d.mutate(dropped));
  const [resent] = await d.mutate(dropped);
  assert.equal(resent.status, 'duplicate');

  await d.fault('twice');
  const [twice] = await d.mutate(item());
  assert.equal(twice.status, 'duplicate');
  assert.ok(twice.applied_rev > resent.applied_rev);

  // Held past the device's time-out: the retry is applied first, the held copy after it.
  await d.fault('late');
  const slow = item();
  const held = d.mutate(slow);
  await control('sync/late', { deviceId: d.deviceId, atLeast: 1 });
  const [retry] = await d.mutate(slow);
  assert.equal(retry.status, 'applied');
  assert.equal((await held)[0].status, 'duplicate');

  await d.fault('partial');
  const four = [item(), item(), item(), item()];
  assert.deepEqual((await d.mutate(...four)).map((r) => r.mutation_id), [four[0].mutation_id, four[1].mutation_id]);
  assert.deepEqual((await d.mutate(...four)).map((r) => r.status), ['duplicate', 'duplicate', 'duplicate', 'duplicate']);

  await d.fault('malformed');
  const bad = await d.mutate(item(), item());
  assert.equal(bad[0].status, 7);
  assert.equal(bad[1].status, 'applied');
  await d.fault('malformed', { shape: 'data' });
  assert.ok(Array.isArray((await d.mutate(item())).results));
  await d.fault('malformed', { path: '/sync/v2/pull' });
  assert.equal((await d.pull()).todo.rows, 'rows');

  const tags = await records(user, 'tag');
  const sent = [lost, dropped, slow, ...four].map((m) => m.payload.tagIndexId);
  for (const id of sent) assert.equal(tags.filter((t) => t.tagIndexId === id).length, 1, id);
  assert.equal((await d.mutate(item()))[0].status, 'applied');
});

test('a scripted result for one mutation id replaces what the server would do with it', async () => {
  // The scripted mutation is not applied; the rest of its request is.
  const user = await newUser();
  const d = user.device(uid('scripted'));
  const [one, two] = [todo(d, uid('todo')), todo(d, uid('todo'))];
  await control('sync/script', { deviceId: d.deviceId, mutationId: one.mutation_id, errorCode: 40116, errorMessage: '不行' });
  const results = await d.mutate(one, two);
  assert.deepEqual([results[0].status, results[0].error_code, results[0].error_message], ['error', 40116, '不行']);
  assert.equal(results[1].status, 'applied');
  assert.equal((await records(user, 'todo')).length, 1);
  assert.equal((await d.mutate(one))[0].status, 'applied');
});

test('records made server-side by another device are downloaded and guarded like any other', async () => {
  // The harness's own writes take revisions and obey base revisions too.
  const user = await newUser();
  const d = user.device('mine');
  const id = uid('tag');
  const { results: [made] } = await control('sync/apply', { userId: user.userId, deviceId: 'elsewhere',
    mutations: [tag(d, id, { title: '别处' })] });
  assert.equal(made.status, 'applied');
  const [row] = (await d.pull()).tag.rows;
  assert.deepEqual([row.tagIndexId, row.title, row.last_modified_device_id], [id, '别处', 'elsewhere']);
  const { results: [stale] } = await control('sync/apply', { userId: user.userId, mutations: [tag(d, id, {}, 1)] });
  assert.equal(stale.status, 'conflict');
});

test('the history of a task lists each applied version, newest first, with its author and device', async () => {
  // Versions from two devices of the owner and a member of the shared tree, refused changes left out.
  const owner = await newUser();
  const member = await newUser();
  const rootId = uid('root');
  await sharedRoot(owner, rootId, [[member, 'editor']]);
  const a = owner.device('history-a');
  const b = member.device('history-b');
  const id = uid('todo');
  const [v1] = await a.mutate(todo(a, id, { categoryIndexId: rootId, title: '买菜', type: 2 }));
  const [v2] = await b.mutate(todo(b, id, { categoryIndexId: rootId, title: '买菜和水果' }, v1.applied_rev));
  const [stale] = await a.mutate(todo(a, id, { categoryIndexId: rootId, title: '旧' }, v1.applied_rev));
  assert.equal(stale.status, 'conflict');
  await b.mutate(todo(b, id, { categoryIndexId: rootId, title: '买菜和水果', complete: 1 }, v2.applied_rev));

  const reply = await a.post('/sync/v2/todo/history/list', {}, { todoIndexId: id, limit: '2', offset: '0' });
  assert.equal(reply.code, 200);
  const { records, hasMore } = reply.data;
  assert.equal(hasMore, true);
  assert.deepEqual(records.map((r) => r.version), [3, 2]);
  assert.equal(records[0].actorUserId, Number(member.userId));
  assert.equal(records[0].deviceType, 5);
  assert.equal(records[0].brand, 'b');
  assert.equal(records[0].categoryTitle, rootId);
  assert.equal(records[0].displayType, 2);
  assert.equal(records[0].snapshot.title, '买菜和水果');
  assert.equal(records[0].snapshot.todoIndexId, id);
  assert.equal(records[0].snapshot.ownerId, Number(owner.userId));
  assert.equal(records[1].snapshot.complete, undefined);
  const older = await a.post('/sync/v2/todo/history/list', {}, { todoIndexId: id, limit: '50', offset: '2' });
  assert.deepEqual(older.data.records.map((r) => [r.version, r.snapshot.title]), [[1, '买菜']]);
});

test('only users who may see a task read its history', async () => {
  // Another user's private task is refused; an id the server never saw has no versions.
  const owner = (await newUser()).device('history-owner');
  const stranger = (await newUser()).device('history-stranger');
  const id = uid('todo');
  await owner.mutate(todo(owner, id, { title: '私事' }));
  const refused = await stranger.post('/sync/v2/todo/history/list', {}, { todoIndexId: id, limit: '50', offset: '0' });
  assert.equal(refused.code, 40300);
  const unknown = await stranger.post('/sync/v2/todo/history/list', {}, { todoIndexId: uid('none'), limit: '50', offset: '0' });
  assert.deepEqual(unknown.data.records, []);
});

test('the applied log names every applied change once; clearing a device drops its faults and scripts', async () => {
  // A duplicate or a refused mutation leaves no entry; an entry carries the data the server stored.
  const user = await newUser();
  const d = user.device(uid('logged'));
  const first = tag(d, uid('tag'), { title: '一' });
  const [made] = await d.mutate(first);
  assert.equal((await d.mutate(first))[0].status, 'duplicate');
  assert.equal((await d.mutate(tag(d, first.payload.tagIndexId, { title: '旧' })))[0].status, 'conflict');
  await d.mutate(tag(d, first.payload.tagIndexId, { title: '二' }, made.applied_rev));
  const { applied } = await control('sync/applied', { userId: user.userId });
  assert.deepEqual(applied.map((e) => [e.id, e.rev, JSON.parse(e.data).title]),
    [[first.payload.tagIndexId, made.applied_rev, '一'], [first.payload.tagIndexId, made.applied_rev + 1, '二']]);

  await d.fault('status', { count: 3 });
  const scripted = tag(d, uid('tag'));
  await control('sync/script', { deviceId: d.deviceId, mutationId: scripted.mutation_id, errorCode: 40000 });
  await control('sync/clear', { deviceId: d.deviceId });
  assert.equal((await d.mutate(scripted))[0].status, 'applied');
});

test('the strict mode refuses a record whose parent was never stored, and logs every refusal', async () => {
  // A parent stored earlier, in the same request before it, or as a tombstone counts; a deletion
  // is never refused for its parent. Another device of the same user is not in the mode.
  const user = await newUser();
  const d = user.device(uid('strict'));
  const loose = user.device(uid('loose'));
  await control('sync/mode', { deviceId: d.deviceId, strictParents: true });
  const parent = uid('cat');
  const [orphan, made, child] = await d.mutate(category(d, uid('cat'), { parentIndexId: uid('never') }),
    category(d, parent), category(d, uid('cat'), { parentIndexId: parent }));
  assert.deepEqual([orphan.status, orphan.error_code], ['error', 40400]);
  assert.deepEqual([made.status, child.status], ['applied', 'applied']);
  const gone = uid('cat');
  const [kept] = await d.mutate(category(d, gone));
  await d.mutate(remove(category(d, gone), kept.applied_rev));
  const task = todo(d, uid('todo'), { categoryIndexId: gone });
  const link = upsert(d, 'todo_tag', 'todoTagsIndexId', uid('link'), { todoIndexId: task.payload.todoIndexId, tagIndexId: uid('tag') });
  const results = await d.mutate(task, link, remove(todo(d, uid('todo'), { categoryIndexId: uid('never') })));
  assert.deepEqual(results.map((r) => r.status), ['applied', 'error', 'applied']);
  assert.equal((await loose.mutate(todo(loose, uid('todo'), { parentIndexId: uid('never') })))[0].status, 'applied');
  const { refused } = await control('sync/applied', { userId: user.userId });
  assert.deepEqual(refused.map((r) => [r.type, r.code]), [['category', 40400], ['todo_tag', 40400]]);
  assert.equal(JSON.parse(refused[0].data).parentIndexId, orphan.error_message.split(' ')[1]);
  // The message the device shows, and the request each refusal came with.
  assert.equal(refused[0].message, orphan.error_message);
  assert.ok(refused[1].request > refused[0].request);
});

test('the refusing mode answers some upserts of stored tasks and categories with the codes the client settles', async () => {
  // About one in n, always with the server record; the same request sent again (a retry) is
  // refused again (a 40900 only once), the mutation sent again with other data is not; "clear"
  // ends it. New lists are refused too.
  const user = await newUser();
  const d = user.device(uid('refused'));
  const ids = Array.from({ length: 40 }, () => uid('todo'));
  const made = await d.mutate(...ids.map((id) => todo(d, id)));
  await control('sync/mode', { deviceId: d.deviceId, strictParents: true, refuseOneIn: 4, seed: 3 });
  const edits = ids.map((id, i) => todo(d, id, { title: '改' }, made[i].applied_rev));
  const first = await d.mutate(...edits);
  const refusedNow = first.filter((r) => r.status === 'error');
  assert.ok(refusedNow.length > 0 && refusedNow.length < 40);
  for (const r of refusedNow) {
    assert.ok([40112, 40116, 40900].includes(r.error_code));
    assert.equal(r.serverSnapshotBefore.title, r.serverSnapshotBefore.todoIndexId);
    if (r.error_code === 40900) assert.ok(r.error_message.includes(`todo ${r.serverSnapshotBefore.todoIndexId}`));
  }
  // A 40900, of no special meaning, lets the same request through the second time; the others
  // refuse it again.
  const refusedEdits = edits.filter((e, i) => first[i].status === 'error');
  const retried = await d.mutate(...refusedEdits);
  assert.deepEqual(retried.map((r) => r.error_code || r.status),
    refusedNow.map((r) => (r.error_code === 40900 ? 'applied' : r.error_code)));
  const resent = refusedEdits.filter((e, i) => retried[i].status === 'error')
    .map((e) => ({ ...e, payload: { ...e.payload, title: '改过' } }));
  const again = await d.mutate(...resent);
  assert.ok(again.every((r) => r.status === 'applied'));
  await control('sync/clear', { deviceId: d.deviceId });
  const rows = await records(user, 'todo');
  const after = await d.mutate(...ids.map((id) => todo(d, id, { title: '再改' }, rows.find((t) => t.todoIndexId === id).server_rev)));
  assert.ok(after.every((r) => r.status === 'applied'));
  // A new list (one in a quarter of n, here every one) is refused twice with 40900 and no copy,
  // then stored.
  await control('sync/mode', { deviceId: d.deviceId, strictParents: true, refuseOneIn: 4, seed: 3 });
  const list = upsert(d, 'category', 'categoryIndexId', uid('list'), { title: '新清单' });
  for (let i = 0; i < 2; i++) {
    const [r] = await d.mutate(list);
    assert.deepEqual([r.error_code, 'serverSnapshotBefore' in r], [40900, false]);
  }
  assert.equal((await d.mutate(list))[0].status, 'applied');
  await control('sync/clear', { deviceId: d.deviceId });
  // The strict rule outlives "clear": it is a rule of the server, not a fault.
  assert.equal((await d.mutate(todo(d, uid('todo'), { categoryIndexId: uid('never') })))[0].error_code, 40400);
});

test('a held request counts as holding only while its client still waits', async () => {
  const user = await newUser();
  const d = user.device(uid('held'));
  await d.fault('late');
  const controller = new AbortController();
  const held = d.post('/sync/v2/mutate', { mutations: [tag(d, uid('tag'))] }, undefined, controller.signal).catch(() => null);
  await control('sync/late', { deviceId: d.deviceId, atLeast: 1 });
  assert.equal((await control('sync/holding', { deviceId: d.deviceId })).open, 1);
  controller.abort();
  await held;
  for (let i = 0; i < 100 && (await control('sync/holding', { deviceId: d.deviceId })).open > 0; i++) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  assert.equal((await control('sync/holding', { deviceId: d.deviceId })).open, 0);
  await control('sync/clear', { deviceId: d.deviceId });
});

test('the statistics are computed from the uploaded focus records of the user alone, with task titles', async () => {
  // A deleted record and another user's record do not count; a period names its task's title.
  const user = await newUser();
  const d = user.device(uid('stats'));
  const other = (await newUser()).device(uid('stats-other'));
  const task = uid('todo');
  const start = Date.now() - 3600000;
  const tomato = (device, fields) => upsert(device, 'tomato', 'tomatoIndexId', uid('tomato'), {
    todoIndexId: task, tomatoType: 1, completeType: 1, focusLength: 1500, startTime: start, endTime: start + 1500000,
    ...fields,
  });
  const gone = tomato(d);
  const results = await d.mutate(todo(d, task, { title: '统计任务' }), tomato(d), tomato(d, { focusLength: 600 }), gone);
  await d.mutate(remove(gone, results[3].applied_rev));
  await other.mutate(tomato(other, { focusLength: 999 }));
  const day = new Date(start + 8 * 3600000);
  const y = String(day.getUTCFullYear());
  const m = String(day.getUTCMonth() + 1);
  const dd = String(day.getUTCDate());
  const query = {
    focusAndThingsYear: y, focusAndThingsMonth: m, focusAndThingsDay: dd, timeLengthDistributeFromYear: y,
    timeLengthDistributeFromMonth: m, timeLengthDistributeFromDay: dd, timeLengthDistributeToYear: y,
    timeLengthDistributeToMonth: m, timeLengthDistributeToDay: dd, monthTimeDistributeYear: y,
    monthTimeDistributeMonth: m, yearTimeDistributeYear: y, timeLengthDistributeType: '0',
  };
  const reply = await d.post('/statistics/getStatisticsData/v1', {}, query);
  assert.equal(reply.code, 200);
  assert.deepEqual(reply.data.totalFocusDict, { totalFocusTimes: 2, totalFocusLength: 2100, totalFinishThings: 0 });
  assert.deepEqual(reply.data.timeLengthDistributeList, [{ title: '统计任务', focusLength: 2100 }]);
  assert.equal(reply.data.monthLengthList[Number(dd) - 1], 2100);
  const refused = await d.post('/statistics/getStatisticsData/v1', {}, { ...query, timeLengthDistributeType: '7' });
  assert.equal(refused.code, 400);
});
