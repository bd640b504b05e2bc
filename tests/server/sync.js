'use strict';
const { createHistory } = require('./history');
// The sync peer of the test server: POST /sync/v2/mutate and POST /sync/v2/pull over one record
// store with one global, increasing revision, the membership rows of shared categories, the live
// "sync" messages after applied changes, and fault hooks per device under /__test/sync/.
//
// The authenticated user is always the one server.js checked (ctx.userId); nothing a request
// says about its user is believed. What this peer decides where the protocol is silent stands in
// README.md beside it.

// Record types: the key of the record's id in payloads and rows, the "syncWho" of the live
// message, and whether a record of the type can live in a shared category tree.
const ENTITIES = {
  category: { idKey: 'categoryIndexId', syncWho: 'category', tree: true },
  todo: { idKey: 'todoIndexId', syncWho: 'todo', tree: true },
  tag: { idKey: 'tagIndexId', syncWho: 'tag' },
  todo_tag: { idKey: 'todoTagsIndexId', syncWho: 'todoTags' },
  trob: { idKey: 'trobIndexId', syncWho: 'trob' },
  summary: { idKey: 'summaryIndexId', syncWho: 'summary' },
  template: { idKey: 'templateIndexId', syncWho: 'template' },
  tomato: { idKey: 'tomatoIndexId', syncWho: 'tomato' },
};
const PULL_TYPES = ['category_member', 'category', 'todo', 'tag', 'todo_tag', 'trob', 'summary', 'template'];
// Payload keys that describe a device's copy, not the record: never stored, never sent back.
const DEVICE_KEYS = ['id', 'userId', 'expanded', 'isSample', 'syncState', 'syncConflictState', 'serverRev',
  'lastModifiedBy', 'lastModifiedDeviceId', 'server_rev', 'last_modified_by', 'last_modified_device_id',
  'assignedByUserId', 'assignedTime'];
const MAX_MUTATIONS = 50;
const MAX_TOTAL_ROWS = 1200;
const MAX_TYPE_ROWS = 300;
const LATE_HOLD_MS = 30000;

const CODE = {
  badMutation: 40000,
  noRight: 40300,
  todoOtherRoot: 40112,
  notCreator: 40116,
  categoryRefused: 40202,
  categoryOtherRoot: 40205,
  unknownParent: 40400,
  notNow: 40900,
};
// What a record names as its parent, per type: the field and the type it names. A server in the
// strict mode (below) refuses an upsert naming one it has never stored.
const PARENTS = {
  category: [['parentIndexId', 'category']],
  todo: [['categoryIndexId', 'category'], ['parentIndexId', 'todo']],
  todo_tag: [['todoIndexId', 'todo'], ['tagIndexId', 'tag']],
  trob: [['todoIndexId', 'todo']],
};

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}
function pick(object, keys) {
  return Object.fromEntries(keys.filter((k) => k in object).map((k) => [k, object[k]]));
}
// A value's JSON with object keys sorted, so equal data gives equal text.
function canonical(v) {
  if (Array.isArray(v)) return `[${v.map(canonical).join(',')}]`;
  if (isObject(v)) return `{${Object.keys(v).sort().map((k) => `${JSON.stringify(k)}:${canonical(v[k])}`).join(',')}}`;
  return JSON.stringify(v);
}
function wholeNumber(v) {
  if (Number.isInteger(v)) return v;
  if (typeof v === 'string' && /^-?\d+$/.test(v.trim())) return Number(v.trim());
  return undefined;
}

// `categories` is server.js's map of shared roots (categoryId -> { ownerId, members: Map(userId -> role) });
// `io` yields the Socket.IO server; `waitFor` and `notify` are server.js's waiting helpers.
function createSync({ categories, io, waitFor, notify, accountOf = () => null }) {
  const history = createHistory({ accountOf, titleOf: (type, id) => (stores[type].get(String(id || '')) || { data: {} }).data.title || '' });
  let revision = 0;
  const stores = Object.fromEntries(Object.keys(ENTITIES).map((t) => [t, new Map()])); // type -> id -> record
  const memberRows = new Map(); // categoryId|userId -> member row
  const leaving = new Map(); // categoryId|userId -> state to record when the membership disappears
  const firstResults = new Map(); // userId \n mutation_id -> result of the applied mutation
  const faults = new Map(); // deviceId|path -> [rule]
  const scripted = new Map(); // deviceId -> [{ mutationId, status, errorCode, errorMessage, count }]
  const late = new Map(); // deviceId|path -> [release fn]
  const appliedLog = new Map(); // userId -> [{ mutation_id, type, id, rev, action, data }] in order
  const refusedLog = new Map(); // userId -> [{ mutation_id, type, id, code, action, data }] in order
  // Per device: { strictParents, refuseOneIn } (see the control endpoint "mode").
  const modes = new Map();
  let eventCount = 0; // orders the applied and the refused log together
  let requestCount = 0; // numbers the requests (and control applies) whose mutations the logs hold
  // userId \n mutation_id -> { request, answer } of the refusals the "refuseOneIn" mode made
  const seededRefusals = new Map();

  // ---------------------------------------------------------------- shared trees
  function roleOf(rootId, userId) {
    const c = categories.get(String(rootId));
    return c ? c.members.get(String(userId)) : undefined;
  }
  // The shared root above (or at) a category, or null. Walks the stored parents; a cycle ends it.
  function sharedRootOf(categoryId) {
    const seen = new Set();
    let id = categoryId ? String(categoryId) : '';
    while (id && !seen.has(id)) {
      if (categories.has(id)) return id;
      seen.add(id);
      const rec = stores.category.get(id);
      id = rec ? String(rec.data.parentIndexId || '') : '';
    }
    return null;
  }
  function rootOfRecord(type, id, data) {
    if (type === 'category') {
      if (categories.has(id)) return id;
      return sharedRootOf(data.parentIndexId);
    }
    if (type === 'todo') return sharedRootOf(data.categoryIndexId);
    return null;
  }
  function canSee(userId, rec) {
    const root = ENTITIES[rec.type].tree ? rootOfRecord(rec.type, rec.id, rec.data) : null;
    return root ? roleOf(root, userId) !== undefined : rec.ownerId === userId;
  }
  // Why `userId` may not write a record in `root` (or privately owned by `ownerId`), or null.
  function writeRefusal(userId, root, ownerId) {
    if (root) {
      const role = roleOf(root, userId);
      if (role === undefined) return '不是该共享清单的成员';
      if (role === 'viewer') return '只读成员不能修改共享清单';
      return null;
    }
    return ownerId !== undefined && ownerId !== userId ? '没有修改权限' : null;
  }

  // ---------------------------------------------------------------- memberships
  // Brings the member rows in line with the shared roots: every change gets a new revision, so a
  // download by cursor sees joins, role changes and departures. Answers the users whose rows changed.
  function reconcileMembers() {
    const changed = new Set();
    const now = Date.now();
    const put = (categoryId, userId, state, role) => {
      const k = `${categoryId}|${userId}`;
      const old = memberRows.get(k);
      if (old && old.state === state && old.role === role) return;
      revision += 1;
      memberRows.set(k, { categoryId, userId, state, role, rev: revision, syncTime: now });
      changed.add(userId);
    };
    for (const [categoryId, c] of categories) {
      for (const [userId, role] of c.members) put(categoryId, String(userId), 1, role);
    }
    for (const [k, row] of memberRows) {
      if (row.state === 1 && roleOf(row.categoryId, row.userId) === undefined) {
        put(row.categoryId, row.userId, leaving.get(k) || 2, row.role);
      }
    }
    leaving.clear();
    return changed;
  }
  function memberRow(row) {
    const admin = row.role === 'owner' || row.role === 'admin';
    return {
      categoryId: row.categoryId, userId: Number(row.userId), state: row.state, isAdmin: admin ? 1 : 0,
      canInvite: admin ? 1 : 0, canWrite: row.role === 'viewer' ? 0 : 1, syncTime: row.syncTime,
      server_rev: row.rev, last_modified_by: 0, last_modified_device_id: '',
    };
  }
  function canSeeMember(userId, row) {
    return row.userId === userId || (memberRows.get(`${row.categoryId}|${userId}`) || {}).state === 1;
  }

  // ---------------------------------------------------------------- rows
  function rowOf(rec) {
    const meta = ENTITIES[rec.type];
    const row = { ...rec.data, [meta.idKey]: rec.id };
    if (meta.tree) row.ownerId = Number(rec.ownerId);
    row.syncState = rec.deleted ? -1 : 100;
    row.server_rev = rec.rev;
    row.last_modified_by = Number(rec.lastModifiedBy);
    row.last_modified_device_id = rec.lastModifiedDeviceId;
    return row;
  }
  function clientAppliedSnapshot(rec) {
    const row = rowOf(rec);
    const snapshot = {
      [ENTITIES[rec.type].idKey]: rec.id, syncTime: wholeNumber(row.syncTime) || 0,
      version: wholeNumber(row.version) || 0, last_modified_by: row.last_modified_by,
      last_modified_device_id: row.last_modified_device_id,
    };
    if (ENTITIES[rec.type].tree) {
      snapshot.ownerId = row.ownerId;
      snapshot.deleteTime = wholeNumber(row.deleteTime) || 0;
    }
    if (rec.type === 'todo') {
      for (const k of ['assignedToUserId', 'assignedByUserId', 'assignedTime']) snapshot[k] = wholeNumber(row[k]) || 0;
    }
    return snapshot;
  }
  function storedData(payload) {
    const data = { ...payload };
    for (const k of DEVICE_KEYS) delete data[k];
    return data;
  }

  // ---------------------------------------------------------------- mutations
  function refused(mutationId, code, message, rec) {
    const result = { mutation_id: mutationId, status: 'error', applied_rev: 0, error_code: code, error_message: message };
    if (rec) result.serverSnapshotBefore = rowOf(rec);
    return result;
  }
  // Every refusal of a well-formed mutation, with the data it would have stored and the message the
  // device shows (for the harness, which must tell a change refused for good from one lost on the
  // way, and which refusal a question was about).
  function logRefusal(userId, item, result) {
    const meta = isObject(item) ? ENTITIES[item.entity_type] : null;
    if (!meta || !isObject(item.payload)) return;
    if (!refusedLog.has(userId)) refusedLog.set(userId, []);
    refusedLog.get(userId).push({
      mutation_id: result.mutation_id, type: item.entity_type, id: String(item.payload[meta.idKey] || ''),
      code: result.error_code, message: result.error_message, action: item.action,
      data: canonical(storedData(item.payload)), at: ++eventCount, request: requestCount,
    });
  }
  // Every applied mutation, with the data it carried, in the order the server took them.
  function logApplied(userId, mutationId, type, id, rev, action, deleted, sent) {
    if (!appliedLog.has(userId)) appliedLog.set(userId, []);
    appliedLog.get(userId).push({
      mutation_id: mutationId, type, id, rev, action, deleted, data: canonical(sent), at: ++eventCount,
      request: requestCount,
    });
  }
  // A small stable hash of a text, for the seeded refusals.
  function hashOf(text) {
    let h = 2166136261;
    for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
    return h;
  }
  // The "refuseOneIn" mode: about one upsert of a stored task or category in n is refused with
  // one of the codes the client settles with the user, as a real server refuses a move, an
  // assignment or a place in the tree, or with a code of no special meaning (40900: not taken
  // now), which the user may retry or give up; so is about one new category in n / 4, twice over, so
  // that a user who retries it may fill it before giving it up. The message of a 40900 names the
  // record. As a real server would, it refuses the same request again (a retry after a lost or
  // late answer) the same way, a 40900 only as often as it said; the mutation sent again with
  // other data (without the refused move or assignment) is not refused this way. With
  // `refuseWithoutCopy` about half the 40900 refusals of an edit carry no server copy.
  // Answers [code, message, withoutCopy] or null.
  function seededRefusal(userId, deviceId, mutationId, type, action, existing, payload) {
    const memo = `${userId}\n${mutationId}`;
    const request = `${action}\n${canonical(payload)}`;
    const before = seededRefusals.get(memo);
    if (before) {
      if (before.request !== request || before.repeats <= 0) return null;
      before.repeats -= 1;
      return before.answer;
    }
    const mode = modes.get(deviceId);
    if (!mode || !mode.refuseOneIn) return null;
    const h = hashOf(`${mode.seed || 0}:${mutationId}`);
    const id = String(payload[ENTITIES[type].idKey]);
    if (action === 'delete') {
      // About one deletion of a stored task, list or tag in n, never with a copy of the record; a
      // retry goes through.
      if (!['todo', 'category', 'tag'].includes(type) || !existing || existing.deleted) return null;
      if ((h >>> 4) % mode.refuseOneIn !== 0) return null;
      const answer = [CODE.notNow, `暂不接受此删除（${type} ${id}）`, true];
      seededRefusals.set(memo, { request, answer, repeats: 0 });
      return answer;
    }
    if (action !== 'upsert') return null;
    if (type !== 'todo' && type !== 'category') return null;
    if (!existing) {
      // New lists are fewer than edits: one in a quarter of n.
      if (type !== 'category' || h % Math.max(1, Math.floor(mode.refuseOneIn / 4)) !== 0) return null;
      const answer = [CODE.notNow, `暂不接受新建的清单（category ${id}）`, true];
      seededRefusals.set(memo, { request, answer, repeats: 1 });
      return answer;
    }
    // Besides the one in n, another one in n is refused for no special reason.
    const special = h % mode.refuseOneIn === 0;
    if (existing.deleted || (!special && (h >>> 20) % mode.refuseOneIn !== 0)) return null;
    // Only what the upsert carries is refused (an assignment, a category, a parent), so the
    // mutation sent again without it goes through.
    const carries = (key) => isObject(payload) && key in payload;
    const notNow = [CODE.notNow, `暂不接受此修改（${type} ${id}）`, Boolean(mode.refuseWithoutCopy) && ((h >>> 8) & 1) === 1];
    const answers = type === 'todo'
      ? [carries('assignedToUserId') && [CODE.notCreator, '只有创建者可以指派'],
          carries('categoryIndexId') && [CODE.todoOtherRoot, '不支持跨清单移动待办']]
      : [[CODE.categoryRefused, '分类不能放在这里'],
          carries('parentIndexId') && [CODE.categoryOtherRoot, '不支持跨清单移动分类']];
    // Half of those are of no special meaning too.
    const possible = answers.filter(Boolean);
    const answer = !special || possible.length === 0 || ((h >>> 12) & 1) === 1
      ? notNow : possible[(h >>> 16) % possible.length];
    seededRefusals.set(memo, { request, answer, repeats: answer[0] === CODE.notNow ? 0 : Infinity });
    return answer;
  }
  // The strict mode: a parent the server has never stored (tombstones count as stored).
  function unknownParent(deviceId, type, action, data) {
    const mode = modes.get(deviceId);
    if (!mode || !mode.strictParents || action !== 'upsert') return null;
    for (const [field, parentType] of PARENTS[type] || []) {
      const parent = data[field] === undefined || data[field] === null ? '' : String(data[field]);
      if (parent && !stores[parentType].has(parent)) return `${field} ${parent} 不存在`;
    }
    return null;
  }
  function takeScripted(deviceId, mutationId) {
    const list = scripted.get(deviceId) || [];
    const i = list.findIndex((s) => s.mutationId === mutationId);
    if (i < 0) return null;
    const script = list[i];
    if (--script.count <= 0) list.splice(i, 1);
    return script;
  }

  // Checks of a category upsert beyond write rights: its place in the tree.
  function categoryRefusal(userId, id, data, existing) {
    const parent = String(data.parentIndexId || '');
    if (categories.has(id)) {
      // A shared root stays a root: moving it would move the members' whole list.
      if (parent) return [CODE.categoryOtherRoot, '共享清单不能移动到其它清单下'];
      return null;
    }
    const parentRecord = stores.category.get(parent);
    if (parentRecord && !canSee(userId, parentRecord)) return [CODE.categoryRefused, '上级分类不存在'];
    const seen = new Set();
    for (let p = parent; p && !seen.has(p);) {
      if (p === id) return [CODE.categoryRefused, '不能移动到自己的子分类下'];
      seen.add(p);
      const rec = stores.category.get(p);
      p = rec ? String(rec.data.parentIndexId || '') : '';
    }
    if (existing && rootOfRecord('category', id, existing.data) !== sharedRootOf(parent)) {
      return [CODE.categoryOtherRoot, '不支持跨清单移动分类'];
    }
    return null;
  }

  // One mutation of `userId` from `deviceId`: answers its result and, when something changed,
  // the stored record.
  function mutateOne(userId, deviceId, item) {
    const mutationId = isObject(item) && typeof item.mutation_id === 'string' ? item.mutation_id : '';
    if (!mutationId) return { result: refused('', CODE.badMutation, '缺少 mutation_id') };
    const memoKey = `${userId}\n${mutationId}`;
    if (firstResults.has(memoKey)) return { result: { ...firstResults.get(memoKey), status: 'duplicate' } };

    const type = item.entity_type;
    const meta = ENTITIES[type];
    const action = item.action;
    const payload = item.payload;
    if (!meta) return { result: refused(mutationId, CODE.badMutation, '未知的数据类型') };
    if (action !== 'upsert' && action !== 'delete') return { result: refused(mutationId, CODE.badMutation, '未知的操作') };
    if (!isObject(payload)) return { result: refused(mutationId, CODE.badMutation, 'payload 不是对象') };
    const id = typeof payload[meta.idKey] === 'string' ? payload[meta.idKey] : '';
    if (!id) return { result: refused(mutationId, CODE.badMutation, `缺少 ${meta.idKey}`) };
    const hasBase = item.base_rev !== undefined && item.base_rev !== null;
    if (hasBase && !Number.isInteger(item.base_rev)) {
      return { result: refused(mutationId, CODE.badMutation, 'base_rev 不是整数') };
    }

    const store = stores[type];
    const existing = store.get(id);
    const script = takeScripted(deviceId, mutationId);
    if (script) {
      const result = refused(mutationId, script.errorCode, script.errorMessage || '', script.noSnapshot ? null : existing);
      result.status = script.status || 'error';
      return { result };
    }
    // The write right comes before any seeded refusal, as on a real server: a change the user may
    // not make is never refused for its place in the tree, which the user could not mend.
    if (existing) {
      const why = writeRefusal(userId, meta.tree ? rootOfRecord(type, id, existing.data) : null, existing.ownerId);
      if (why) return { result: refused(mutationId, CODE.noRight, why) };
    }
    const seeded = seededRefusal(userId, deviceId, mutationId, type, action, existing, payload);
    if (seeded) return { result: refused(mutationId, seeded[0], seeded[1], seeded[2] ? null : existing) };
    // Deleting what is already deleted loses nothing, whatever revision the device saw. It is
    // taken, on the current revision, and kept in the account of what was applied like any
    // other change: a deletion that met another device's has reached the server.
    if (existing && existing.deleted && action === 'delete') {
      const result = { mutation_id: mutationId, status: 'applied', applied_rev: existing.rev };
      firstResults.set(memoKey, result);
      logApplied(userId, mutationId, type, id, existing.rev, action, true, storedData(payload));
      return { result };
    }
    // Any other change to a stored record must name the revision it was made on.
    if (existing && (!hasBase || item.base_rev !== existing.rev)) {
      // Seeded mode (`conflictWithoutRow`): about half the conflicts come without the server's row,
      // as a server may answer one; the device then holds the record without a revision.
      const mode = modes.get(deviceId);
      const withoutRow = Boolean(mode && mode.conflictWithoutRow)
        && ((hashOf(`${mode.seed || 0}:${mutationId}`) >>> 9) & 1) === 1;
      const result = { mutation_id: mutationId, status: 'conflict', applied_rev: 0 };
      if (!withoutRow) result.serverSnapshotBefore = rowOf(existing);
      return { result };
    }

    // A deletion keeps the record as the server knew it and takes only its deletion stamps, so a
    // delete cannot move or re-assign anything on the way out.
    const sent = storedData(payload);
    const data = action === 'delete' && existing
      ? { ...existing.data, ...pick(sent, ['deleteTime', 'syncTime', 'version']) }
      : { ...(existing ? existing.data : {}), ...sent };
    const deleted = action === 'delete' || payload.syncState === -1 || payload.syncState === -2;
    const ownerId = existing ? existing.ownerId : userId;
    const orphan = deleted ? null : unknownParent(deviceId, type, action, data);
    if (orphan) return { result: refused(mutationId, CODE.unknownParent, orphan) };
    if (meta.tree) {
      const why = writeRefusal(userId, rootOfRecord(type, id, data), existing ? undefined : userId);
      if (why) return { result: refused(mutationId, CODE.noRight, why) };
    }
    if (type === 'category') {
      if (action === 'delete' && categories.has(id) && categories.get(id).ownerId !== userId) {
        return { result: refused(mutationId, CODE.categoryRefused, '只有创建者可以删除共享清单', existing) };
      }
      const refusal = action === 'upsert' ? categoryRefusal(userId, id, data, existing) : null;
      if (refusal) return { result: refused(mutationId, refusal[0], refusal[1], existing) };
    }
    if (type === 'todo' && action === 'upsert') {
      if (existing && rootOfRecord(type, id, existing.data) !== rootOfRecord(type, id, data)) {
        return { result: refused(mutationId, CODE.todoOtherRoot, '不支持跨清单移动待办', existing) };
      }
      const before = existing ? wholeNumber(existing.data.assignedToUserId) || 0 : 0;
      const after = 'assignedToUserId' in payload ? wholeNumber(payload.assignedToUserId) || 0 : before;
      if (after !== before) {
        if (ownerId !== userId) return { result: refused(mutationId, CODE.notCreator, '只有创建者可以指派', existing) };
        data.assignedToUserId = after;
        data.assignedByUserId = after > 0 ? Number(userId) : 0;
        data.assignedTime = after > 0 ? Date.now() : 0;
      } else {
        data.assignedToUserId = before;
        data.assignedByUserId = existing ? wholeNumber(existing.data.assignedByUserId) || 0 : 0;
        data.assignedTime = existing ? wholeNumber(existing.data.assignedTime) || 0 : 0;
      }
    }

    revision += 1;
    const rec = { type, id, ownerId, rev: revision, deleted, data, lastModifiedBy: userId, lastModifiedDeviceId: deviceId };
    store.set(id, rec);
    if (type === 'todo') history.record(rec);
    const result = { mutation_id: mutationId, status: 'applied', applied_rev: rec.rev };
    // A confirmed deletion carries no snapshot: the device then retires its copy.
    if (action === 'upsert') result.clientAppliedSnapshot = clientAppliedSnapshot(rec);
    firstResults.set(memoKey, result);
    logApplied(userId, mutationId, type, id, rec.rev, action, deleted, sent);
    return { result, changed: rec };
  }

  function mutateAll(userId, deviceId, mutations) {
    requestCount += 1;
    const results = [];
    const changed = [];
    for (const item of mutations) {
      const outcome = mutateOne(userId, deviceId, item);
      results.push(outcome.result);
      if (outcome.changed) changed.push(outcome.changed);
      if (outcome.result.status === 'error') logRefusal(userId, item, outcome.result);
    }
    announce(userId, deviceId, changed);
    return results;
  }

  // ---------------------------------------------------------------- live messages
  // Tells the author's other devices, and the members of any shared tree that changed, what kind
  // of data changed: one message per kind and request, not per record.
  function announce(userId, deviceId, changed, kinds) {
    const recipients = new Map(); // userId -> Set(syncWho)
    const add = (user, who) => {
      if (!recipients.has(user)) recipients.set(user, new Set());
      recipients.get(user).add(who);
    };
    for (const rec of changed) {
      const who = ENTITIES[rec.type].syncWho;
      add(userId, who);
      add(rec.ownerId, who);
      const root = ENTITIES[rec.type].tree ? rootOfRecord(rec.type, rec.id, rec.data) : null;
      if (root) for (const member of categories.get(root).members.keys()) add(String(member), who);
    }
    for (const [user, who] of kinds || []) add(user, who);
    const server = io();
    for (const [user, whos] of recipients) {
      server.in(`user:${user}`).fetchSockets().then((sockets) => {
        for (const socket of sockets) {
          if (user === userId && socket.data.deviceId === deviceId) continue;
          for (const syncWho of whos) socket.emit('message', { messageType: 'sync', data: { deviceId, syncWho } });
        }
      });
    }
  }

  // Runs a sharing endpoint (join, quit, role change); when it changed a membership, new member
  // rows and a "categoryMember" message to everyone concerned. A member removed by someone else
  // gets state 3, one who left gets 2.
  function sharing(ctx, change) {
    reconcileMembers();
    const result = change();
    if (result && result.refuse) return result;
    const userId = String(ctx.userId);
    const fields = ctx.fields || {};
    const categoryId = String(fields.categoryId || (result && result.categoryId) || '');
    if (fields.quitUserId !== undefined) {
      const target = String(fields.quitUserId);
      leaving.set(`${categoryId}|${target}`, target === userId ? 2 : 3);
    }
    const concerned = reconcileMembers();
    const c = categories.get(categoryId);
    if (c) for (const member of c.members.keys()) concerned.add(String(member));
    announce(userId, ctx.deviceId || '', [], [...concerned].map((u) => [u, 'categoryMember']));
    return result;
  }

  // ---------------------------------------------------------------- pull
  function pull(userId, body) {
    reconcileMembers();
    const cursor = isObject(body.cursor) ? body.cursor : {};
    const limits = isObject(body.limits) ? body.limits : {};
    const clamp = (v, max) => (Number.isInteger(v) && v > 0 ? Math.min(v, max) : max);
    let budget = clamp(limits.total_rows, MAX_TOTAL_ROWS);
    const perType = clamp(limits.per_entity_rows, MAX_TYPE_ROWS);
    const includeDeleted = body.include_deleted !== false;
    const asked = Array.isArray(body.priority) ? body.priority : PULL_TYPES;
    const order = [...new Set(asked.filter((t) => PULL_TYPES.includes(t)))];

    const data = {};
    for (const type of order) {
      const from = Math.max(0, wholeNumber(isObject(cursor[type]) ? cursor[type].rev : undefined) || 0);
      const members = type === 'category_member';
      const entries = [...(members ? memberRows.values() : stores[type].values())]
        .filter((e) => e.rev > from)
        .sort((a, b) => a.rev - b.rev);
      const deliverable = (e) => (members ? canSeeMember(userId, e) : canSee(userId, e) && (includeDeleted || !e.deleted));
      const cap = Math.min(perType, budget);
      const rows = [];
      let next = from;
      let more = false;
      let high = 0;
      for (const e of entries) {
        const ok = deliverable(e);
        if (ok) high = e.rev;
        if (more) continue;
        if (ok && rows.length >= cap) {
          more = true;
        } else {
          // What the user may not see (or a tombstone left out) is passed over, the cursor moving on.
          if (ok) rows.push(members ? memberRow(e) : rowOf(e));
          next = e.rev;
        }
      }
      budget -= rows.length;
      data[type] = { rows, next_cursor: { rev: next }, has_more: more, high_watermark_rev: Math.max(high, next) };
    }
    return data;
  }

  // Every record a user can see, tombstones and focus records included (for the harness); with
  // `all`, every record of every user.
  function recordsOf(userId, all) {
    reconcileMembers();
    const out = { category_member: [...memberRows.values()].filter((r) => all || canSeeMember(userId, r)).map(memberRow) };
    for (const type of Object.keys(ENTITIES)) {
      out[type] = [...stores[type].values()].filter((r) => all || canSee(userId, r)).map(rowOf);
    }
    return out;
  }

  // The user's focus records that stand (not deleted), each with the title, category title and
  // tag titles of its task as the server holds them now; and the completion times of the tasks
  // the user sees that are finished. What the statistics endpoint computes from.
  // `more` may add focus records by hand (their data as a synced record's) and take synced ones
  // away by id (`gone`), as the history endpoints do.
  function focusOf(userId, more = {}) {
    const gone = more.gone || new Set();
    const live = (type) => [...stores[type].values()].filter((r) => !r.deleted && canSee(userId, r));
    const titleIn = (type, id) => {
      const rec = stores[type].get(String(id || ''));
      return rec && !rec.deleted && typeof rec.data.title === 'string' ? rec.data.title : '';
    };
    const tagsOf = new Map();
    for (const link of live('todo_tag')) {
      const title = titleIn('tag', link.data.tagIndexId);
      if (!title) continue;
      const id = String(link.data.todoIndexId || '');
      tagsOf.set(id, [...(tagsOf.get(id) || []), title]);
    }
    const synced = live('tomato').filter((r) => !gone.has(String(r.id))).map((r) => r.data);
    const records = [...synced, ...(more.added || [])].map((data) => {
      const r = { data };
      const todoId = String(r.data.todoIndexId || '');
      const todo = stores.todo.get(todoId);
      return {
        focusLength: wholeNumber(r.data.focusLength) || 0, startTime: wholeNumber(r.data.startTime) || 0,
        endTime: wholeNumber(r.data.endTime) || 0, todoTitle: titleIn('todo', todoId),
        categoryTitle: todo ? titleIn('category', todo.data.categoryIndexId) : '', tagTitles: tagsOf.get(todoId) || [],
      };
    });
    const finished = live('todo').filter((r) => wholeNumber(r.data.complete) === 1)
      .map((r) => wholeNumber(r.data.completeTime) || 0);
    return { records, finished };
  }

  // ---------------------------------------------------------------- faults
  function takeFault(k) {
    const list = faults.get(k) || [];
    const rule = list[0];
    if (rule && --rule.count <= 0) list.shift();
    return rule;
  }
  function releaseLate(k) {
    for (const release of late.get(k) || []) release();
    late.delete(k);
  }
  // Holds a request; `open` tells whether its client still waits for the reply (a client that
  // timed out has closed the connection).
  function holdLate(k, ctx) {
    return new Promise((resolve) => {
      if (!late.has(k)) late.set(k, []);
      const entry = () => resolve();
      entry.open = true;
      if (ctx && ctx.res) ctx.res.on('close', () => { entry.open = false; });
      late.get(k).push(entry);
      setTimeout(resolve, LATE_HOLD_MS);
      notify();
    });
  }
  // A reply of the wrong shape: for a pull, a chunk whose rows and cursor are of the wrong kinds.
  function malformed(results, shape) {
    if (!Array.isArray(results)) return { ...results, todo: { rows: 'rows', next_cursor: 7, has_more: true } };
    if (shape === 'data') return { results };
    if (shape === 'items') return [7, ...results];
    // An applied result whose snapshot holds a stamp of the wrong kind.
    if (shape === 'snapshot') {
      const at = results.findIndex((r) => r.status === 'applied' && r.clientAppliedSnapshot);
      return results.map((r, i) => (i === at ? { ...r, clientAppliedSnapshot: { ...r.clientAppliedSnapshot, syncTime: 'later' } } : r));
    }
    return results.map((r, i) => (i === 0 ? { ...r, status: 7, clientAppliedSnapshot: 'snapshot' } : r));
  }

  // Serves one sync request under the device's fault rules. `run` does the work and yields the
  // reply's data; the answer is what server.js puts in the envelope, or { replied } when this
  // function answered (or dropped) the request itself.
  async function serve(ctx, path, run) {
    const deviceId = ctx.deviceId || '';
    const k = `${deviceId}|${path}`;
    const rule = takeFault(k);
    try {
      if (!rule) return run();
      switch (rule.mode) {
        case 'status':
          ctx.res.writeHead(Number(rule.status || 500), { 'Content-Type': 'text/plain' });
          ctx.res.end(rule.body || 'server error');
          return { replied: true };
        case 'drop':
          run();
          ctx.req.socket.destroy();
          return { replied: true };
        case 'twice':
          run();
          return run();
        case 'late':
          // Held until the device's next request on this path has been served (its retry), then applied.
          await holdLate(k, ctx);
          return run();
        case 'partial': {
          const data = run();
          if (!Array.isArray(data)) return data;
          const keep = rule.keep === undefined ? Math.floor(data.length / 2) : Number(rule.keep);
          return data.slice(0, keep);
        }
        case 'malformed':
          return malformed(run(), rule.shape);
        default:
          return { refuse: [400, `unknown fault mode ${rule.mode}`] };
      }
    } finally {
      if (!rule || rule.mode !== 'late') releaseLate(k);
    }
  }

  function parseBody(ctx) {
    try {
      const body = JSON.parse(ctx.body.toString('utf8') || '{}');
      return isObject(body) ? body : null;
    } catch (e) {
      return null;
    }
  }

  return {
    mutate(ctx) {
      const body = parseBody(ctx);
      if (!body || !Array.isArray(body.mutations) || body.mutations.length === 0) {
        return { refuse: [400, 'mutations 不能为空'] };
      }
      if (body.mutations.length > MAX_MUTATIONS) return { refuse: [400, `一次最多 ${MAX_MUTATIONS} 条`] };
      history.device(ctx);
      return serve(ctx, '/sync/v2/mutate', () => mutateAll(String(ctx.userId), ctx.deviceId || '', body.mutations));
    },
    pull(ctx) {
      const body = parseBody(ctx);
      if (!body) return { refuse: [400, '请求格式错误'] };
      return serve(ctx, '/sync/v2/pull', () => pull(String(ctx.userId), body));
    },
    sharing,
    focusOf: (userId, more) => focusOf(String(userId), more),
    history: (ctx) => history.list(ctx, (id) => !stores.todo.has(id) || canSee(String(ctx.userId), stores.todo.get(id))),

    // Control endpoints under /__test/sync/; `arg` is the query and JSON body merged.
    async control(name, arg) {
      const k = `${arg.deviceId || ''}|${arg.path || '/sync/v2/mutate'}`;
      switch (name) {
        case 'fault':
          // { deviceId, path, mode: status|drop|twice|late|partial|malformed, count, status, keep, shape }
          if (!faults.has(k)) faults.set(k, []);
          faults.get(k).push({ ...arg, count: Number(arg.count || 1) });
          return { ok: true };
        case 'script': {
          // { deviceId, mutationId, errorCode, errorMessage, status, count, noSnapshot }: the result
          // of that mutation (with the server record unless noSnapshot).
          const list = scripted.get(arg.deviceId || '') || [];
          list.push({ ...arg, errorCode: Number(arg.errorCode || 0), count: Number(arg.count || 1) });
          scripted.set(arg.deviceId || '', list);
          return { ok: true };
        }
        case 'late':
          await waitFor(() => (late.get(k) || []).length >= Number(arg.atLeast || 0));
          return { count: (late.get(k) || []).length };
        case 'holding': {
          // How many requests of the device the server holds while their client still waits.
          let open = 0;
          for (const [key, list] of late) {
            if (key.startsWith(`${arg.deviceId || ''}|`)) open += list.filter((e) => e.open).length;
          }
          return { open };
        }
        case 'mode':
          // { deviceId, strictParents, refuseOneIn, seed }: rules of this server for the device's
          // requests. strictParents: an upsert naming a parent (category, parent task, a link's
          // task or tag, a mark's task) this server never stored is refused with 40400.
          // refuseOneIn: about one upsert of a stored task or category in n is refused (40112,
          // 40116, 40202, 40205 or 40900), and one new category in n (40900), until "clear";
          // refuseWithoutCopy: some 40900 refusals of an edit carry no copy of the record.
          // conflictWithoutRow: about half the conflicts come without the server's row.
          modes.set(String(arg.deviceId || ''), {
            strictParents: Boolean(arg.strictParents), refuseOneIn: Number(arg.refuseOneIn || 0),
            seed: Number(arg.seed || 0), refuseWithoutCopy: Boolean(arg.refuseWithoutCopy),
            conflictWithoutRow: Boolean(arg.conflictWithoutRow),
          });
          return { ok: true };
        case 'records':
          return recordsOf(String(arg.userId), Boolean(arg.all));
        case 'applied':
          // Every mutation applied for `userId`, in order, with the data it stored (keys sorted),
          // and every refusal of a well-formed mutation with the data it would have stored; `request`
          // tells which mutations came in the same request.
          return { applied: appliedLog.get(String(arg.userId)) || [], refused: refusedLog.get(String(arg.userId)) || [] };
        case 'clear':
          // The device's fault rules and scripted results are dropped; held requests are let go.
          for (const key of [...faults.keys()]) if (key.startsWith(`${arg.deviceId || ''}|`)) faults.delete(key);
          scripted.delete(arg.deviceId || '');
          if (modes.has(String(arg.deviceId || ''))) {
            Object.assign(modes.get(String(arg.deviceId || '')), { refuseOneIn: 0, conflictWithoutRow: false });
          }
          for (const key of [...late.keys()]) if (key.startsWith(`${arg.deviceId || ''}|`)) releaseLate(key);
          return { ok: true };
        case 'apply':
          // Mutations made by another device of `userId`, under the same rules as the endpoint.
          return { results: mutateAll(String(arg.userId), String(arg.deviceId || 'server-side'), arg.mutations || []) };
        default:
          return null;
      }
    },
  };
}

module.exports = { createSync };
