'use strict';
// The task history of the test server: every version of a task, memo or note as the sync peer
// applied it, and GET /sync/v2/todo/history/list over them.
//
// sync.js tells it which device sent a mutation request (`device`) and hands it each applied task
// (`record`); it never decides whether a change is applied. Who may read a task's history is the
// sync peer's rule for seeing the task (`canSee`).

function createHistory({ accountOf, titleOf }) {
  const versions = new Map(); // todoIndexId -> [version, oldest first]
  const devices = new Map(); // deviceId -> { deviceType, brand, model } of its last request
  let nextLogId = 1;

  const decode = (text) => {
    try {
      return decodeURIComponent(String(text || ''));
    } catch (e) {
      return String(text || '');
    }
  };

  return {
    // The headers of a device's request: platform, maker and model of the device.
    device(ctx) {
      const h = (ctx.req && ctx.req.headers) || {};
      devices.set(ctx.deviceId || '', {
        deviceType: Number.parseInt(h.devicetype, 10) || 0, brand: decode(h.brand), model: decode(h.model),
      });
    },

    // One applied change of a task (the sync peer's stored record).
    record(rec) {
      const list = versions.get(rec.id) || [];
      versions.set(rec.id, list);
      const device = devices.get(rec.lastModifiedDeviceId) || { deviceType: 0, brand: '', model: '' };
      const account = accountOf(String(rec.lastModifiedBy)) || {};
      const snapshot = { ...rec.data, todoIndexId: rec.id, ownerId: Number(rec.ownerId) };
      list.push({
        version: list.length + 1, createTimeMs: Date.now(), ...device,
        actorUserId: Number(rec.lastModifiedBy), actorDisplayName: account.username || '',
        actorAvatar: account.avatar || '', displayType: Number.parseInt(rec.data.type, 10) || 1,
        snapshot, logId: nextLogId++, operationType: rec.deleted ? 3 : list.length === 0 ? 1 : 2,
      });
    },

    // GET /sync/v2/todo/history/list?todoIndexId&limit&offset: newest first. Category and parent
    // titles are the ones the server holds now.
    list(ctx, canSee) {
      const id = String((ctx.params && ctx.params.todoIndexId) || '');
      if (!id) return { refuse: [400, '缺少 todoIndexId'] };
      if (!canSee(id)) return { refuse: [40300, '没有权限查看该待办的历史'] };
      const limit = Math.min(Math.max(Number.parseInt(ctx.params.limit, 10) || 50, 1), 100);
      const offset = Math.max(Number.parseInt(ctx.params.offset, 10) || 0, 0);
      const all = (versions.get(id) || []).slice().reverse();
      const records = all.slice(offset, offset + limit).map((v) => ({
        ...v, categoryTitle: titleOf('category', v.snapshot.categoryIndexId),
        parentTitle: titleOf('todo', v.snapshot.parentIndexId),
        title: typeof v.snapshot.title === 'string' ? v.snapshot.title : null,
      }));
      return { records, hasMore: offset + limit < all.length };
    },
  };
}

module.exports = { createHistory };
