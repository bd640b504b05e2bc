'use strict';
// The focus history of the test server: a user's focus records are the focus records ("tomato")
// their devices uploaded through sync, plus the ones added by hand through
// POST /statistics/createFocusRecord/v1, minus the ones deleted through
// POST /statistics/deleteFocusRecord/v1. GET /statistics/getFocusDetails/v1 answers one day of them.
//
// `recordsOf(userId)` is the one list every focus endpoint reads (the statistics too).
//
// Days are days of China Standard Time (UTC+8, no daylight saving), whatever the zone this
// process runs in: the server serves one market and must not depend on the machine's zone.

const DAY_MS = 24 * 3600 * 1000;
const ZONE_OFFSET_MS = 8 * 3600 * 1000;

function wholeNumber(v) {
  if (Number.isInteger(v)) return v;
  if (typeof v === 'string' && /^-?\d+$/.test(v.trim())) return Number(v.trim());
  return undefined;
}
// Epoch milliseconds of the start of "yyyy-MM-dd" in UTC+8, or undefined.
function dayStart(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text || ''));
  if (!m) return undefined;
  const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const utc = Date.UTC(year, month - 1, day);
  const back = new Date(utc);
  if (back.getUTCFullYear() !== year || back.getUTCMonth() !== month - 1 || back.getUTCDate() !== day) return undefined;
  return utc - ZONE_OFFSET_MS;
}

// `sync` is the sync peer (sync.js): its "records" control gives what a user can see.
function createFocus({ sync }) {
  const added = new Map(); // userId -> Map(tomatoIndexId -> record)
  const deleted = new Map(); // userId -> Set(tomatoIndexId)
  let nextId = 1;

  const addedOf = (userId) => {
    if (!added.has(userId)) added.set(userId, new Map());
    return added.get(userId);
  };
  const deletedOf = (userId) => {
    if (!deleted.has(userId)) deleted.set(userId, new Set());
    return deleted.get(userId);
  };

  // The user's focus records, oldest start first, each with the title and content of its task
  // when the user can see that task.
  async function recordsOf(userId) {
    const id = String(userId);
    const seen = await sync.control('records', { userId: id });
    const todos = new Map((seen.todo || []).filter((t) => t.syncState !== -1).map((t) => [String(t.todoIndexId), t]));
    const gone = deletedOf(id);
    const out = [];
    const push = (r) => {
      if (!r.tomatoIndexId || gone.has(r.tomatoIndexId)) return;
      const todo = todos.get(String(r.todoIndexId || ''));
      out.push({
        tomatoIndexId: String(r.tomatoIndexId),
        todoIndexId: String(r.todoIndexId || ''),
        tomatoType: wholeNumber(r.tomatoType) || 1,
        completeType: wholeNumber(r.completeType) || 1,
        focusLength: wholeNumber(r.focusLength) || 0,
        startTime: wholeNumber(r.startTime) || 0,
        endTime: wholeNumber(r.endTime) || 0,
        todoTitle: todo ? String(todo.title || '') : '',
        todoContent: todo ? String(todo.content || '') : '',
      });
    };
    for (const r of seen.tomato || []) if (r.syncState !== -1) push(r);
    for (const r of addedOf(id).values()) push(r);
    out.sort((a, b) => a.startTime - b.startTime || (a.tomatoIndexId < b.tomatoIndexId ? -1 : 1));
    return out;
  }

  return {
    recordsOf,

    // What the history endpoints changed for a user: records added by hand, and ids deleted.
    handEditsOf(userId) {
      const id = String(userId);
      const gone = new Set(deletedOf(id));
      return { added: [...addedOf(id).values()].filter((r) => !gone.has(r.tomatoIndexId)), gone };
    },

    // { targetDate: "yyyy-MM-dd" } -> { records, totalFocusLength } of that day (by start).
    async details(ctx) {
      const from = dayStart(ctx.params.targetDate);
      if (from === undefined) return { refuse: [400, '日期格式错误'] };
      const records = (await recordsOf(ctx.userId)).filter((r) => r.startTime >= from && r.startTime < from + DAY_MS);
      return { records, totalFocusLength: records.reduce((sum, r) => sum + r.focusLength, 0) };
    },

    // { todoIndexId, tomatoType 1|2, startTime, endTime }: a period the user adds by hand.
    create(ctx) {
      const f = ctx.fields;
      const start = wholeNumber(f.startTime);
      const end = wholeNumber(f.endTime);
      const type = wholeNumber(f.tomatoType);
      if (start === undefined || end === undefined || start <= 0 || end <= start) {
        return { refuse: [400, '开始时间必须早于结束时间'] };
      }
      if (type !== 1 && type !== 2) return { refuse: [400, '计时类型无效'] };
      const tomatoIndexId = `manual-${Date.now()}-${nextId++}`;
      addedOf(String(ctx.userId)).set(tomatoIndexId, {
        tomatoIndexId, todoIndexId: String(f.todoIndexId || ''), tomatoType: type, completeType: 1,
        focusLength: Math.round((end - start) / 1000), startTime: start, endTime: end,
      });
      return null;
    },

    // { tomatoIndexId }: only a record of the caller's own list; anyone else's reads as absent.
    async remove(ctx) {
      const id = String(ctx.fields.tomatoIndexId || '');
      const mine = (await recordsOf(ctx.userId)).some((r) => r.tomatoIndexId === id);
      if (!id || !mine) return { refuse: [40400, '专注记录不存在'] };
      deletedOf(String(ctx.userId)).add(id);
      return null;
    },
  };
}

module.exports = { createFocus, dayStart };
