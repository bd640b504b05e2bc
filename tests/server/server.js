'use strict';
// Local stand-in for the API server: the REST endpoints the client calls (signature and token
// checked with a test-only constant), the live connection (the real socket.io server on the same
// port), a fake object-storage bucket, and control endpoints under /__test/ that let tests inject
// faults and wait for what the client did. Binds 127.0.0.1 only and prints "listening <port>".
//
// Fault rules, counters and held requests are kept per device id (the "deviceId" header), so test
// processes running side by side against one server do not see each other's faults.

const http = require('http');
const crypto = require('crypto');
const { Server } = require('socket.io');
const { parseOrdered, valueText } = require('./signing');
const { createSync } = require('./sync');
const { createFocus } = require('./focus');
const { statisticsData } = require('./statistics');

const CONSTANT = process.env.TARNWICK_TEST_SIGNING_CONSTANT || 'TESTCONSTANT0123456789ABCDEFGH';
const PING_INTERVAL = Number(process.env.TARNWICK_TEST_PING_INTERVAL || 300);
const PING_TIMEOUT = Number(process.env.TARNWICK_TEST_PING_TIMEOUT || 600);
const BUCKET = 'test-bucket';
// How long a sign-in QR token and a text-message code stay usable, and how many wrong codes a
// phone number may try before its code is void.
const TEMP_TOKEN_TTL_MS = Number(process.env.TARNWICK_TEST_TEMP_TOKEN_TTL_MS || 120000);
const SMS_CODE_TTL_MS = Number(process.env.TARNWICK_TEST_SMS_CODE_TTL_MS || 300000);
const SMS_CODE_TRIES = 5;

// ---------------------------------------------------------------- state
const tokens = new Map(); // userId -> token
const rules = new Map(); // deviceId|path -> [rule]
const arrivals = new Map(); // deviceId|path -> count
const held = new Map(); // deviceId|path -> [release fn]
const waiters = []; // { test: () => bool, resolve }
const categories = new Map(); // categoryId -> { ownerId, inviteCode, members: Map(userId -> role) }
const cosCredentials = new Map(); // tmpSecretId -> { key, session }
const objects = new Map(); // key -> { type, bytes }
const cosFailures = new Map(); // userId -> { nth, seen }
const socketEvents = new Map(); // userId -> { registers: [], connects, rejects, pongs, disconnects }
const accounts = new Map(); // userId -> { username, avatar, phone, deleted }
const phones = new Map(); // phone -> userId
const tempTokens = new Map(); // tempToken -> { deviceId, state, userId, avatar, expiresAt, used }
const latestTempToken = new Map(); // deviceId -> tempToken
const smsCodes = new Map(); // phone -> { code, expiresAt, triesLeft }
const smsInbox = new Map(); // phone -> [code]: what the simulated phone received
const errorReports = []; // { userId, platform, body }: the error reports received, in order
let nextUserId = 5000000000;

function key(deviceId, path) {
  return `${deviceId}|${path}`;
}
function notify() {
  for (let i = waiters.length - 1; i >= 0; --i) {
    if (waiters[i].test()) {
      waiters[i].resolve();
      waiters.splice(i, 1);
    }
  }
}
// Resolves when test() holds (at once if it does), or after 15 s.
function waitFor(test) {
  return new Promise((resolve) => {
    if (test()) return resolve();
    const entry = { test, resolve };
    waiters.push(entry);
    setTimeout(() => {
      const i = waiters.indexOf(entry);
      if (i >= 0) waiters.splice(i, 1);
      resolve();
    }, 15000);
  });
}
function eventsOf(userId) {
  const id = String(userId);
  if (!socketEvents.has(id)) {
    socketEvents.set(id, { registers: [], connects: 0, rejects: 0, pongs: 0, disconnects: 0 });
  }
  return socketEvents.get(id);
}

// ---------------------------------------------------------------- helpers
function send(res, status, body, headers = {}) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', ...headers });
  res.end(text);
}
function envelope(res, code, msg, data) {
  const reply = { code, msg };
  if (data !== undefined) reply.data = data;
  send(res, 200, reply);
}
function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', () => resolve(Buffer.alloc(0)));
  });
}
// Form fields of a multipart body, as texts.
function parseMultipart(contentType, body) {
  const fields = {};
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!match) return fields;
  const boundary = `--${match[1] || match[2]}`;
  const text = body.toString('utf8');
  for (const raw of text.split(boundary).slice(1)) {
    if (raw.startsWith('--')) break;
    const part = raw.replace(/^\r\n/, '');
    const split = part.indexOf('\r\n\r\n');
    if (split < 0) continue;
    const head = part.slice(0, split);
    const value = part.slice(split + 4).replace(/\r\n$/, '');
    const name = /name="([^"]*)"/i.exec(head);
    if (name) fields[name[1]] = value;
  }
  return fields;
}
function sortedKeys(object) {
  // UTF-16 code unit order, a prefix first: JavaScript's default string comparison.
  return Object.keys(object).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}
function md5Upper(text) {
  return crypto.createHash('md5').update(text, 'utf8').digest('hex').toUpperCase();
}
function signingText(h, signed) {
  let text = `userId=${h.userid}&token=${h.token || ''}&timestamp=${h.timestamp}&package=${h.package}` +
    `&appVersion=${h.appversion}&deviceId=${h.deviceid}&model=${h.model}&brand=${h.brand}` +
    `&manufacturer=${h.manufacturer}&channel=${h.channel}&sdkVersion=${h.sdkversion}&apiVersion=${h.apiversion}`;
  for (const k of sortedKeys(signed)) text += `&${k}=${signed[k]}`;
  return text;
}

// ---------------------------------------------------------------- fixture replies
const FIXTURES = {
  '/healthz': () => ({}),
  '/account/refreshState': (ctx) => {
    const account = accountOf(ctx.userId);
    return {
      userId: Number(ctx.userId), username: account.username, avatar: account.avatar, extraMsg: '',
      extraMsgColor: '#000000', isSeedUser: false, isDonateUser: false,
    };
  },
  '/account/pcGetTempToken': (ctx) => qr.issue(ctx),
  '/account/getScanState': (ctx) => qr.state(ctx),
  '/account/tempTokenLogin': (ctx) => qr.login(ctx),
  '/account/getVerifyCode': (ctx) => sms.send(ctx),
  '/account/verifyCode': (ctx) => sms.verify(ctx),
  '/account/queryUserInfo/v1': (ctx) => profile.query(ctx),
  '/account/updateUsername/v1': (ctx) => profile.username(ctx),
  '/account/updateGender/v1': (ctx) => profile.gender(ctx),
  '/account/updateMobile/v1': (ctx) => profile.mobile(ctx),
  '/account/updateAvatar/v1': (ctx) => profile.avatar(ctx),
  '/account/deleteAllAccount/v1': (ctx) => profile.remove(ctx),
  '/other/getCosInfo/v1': (ctx) => newCredentials(ctx.userId),
  '/other/getCosInfoSubImage/v1': (ctx) => newCredentials(ctx.userId),
  '/console/getChineseHoliday/v1': () => ({
    serverTime: Date.now(), maxUpdateTime: '2025-01-01 00:00:00',
    holidays: [{ date: '2025-01-01', name: '元旦' }], workdays: [{ date: '2025-01-26', name: '春节' }],
  }),
  '/console/appUpdate/v1': () => ({
    lastestVersionName: '9.9.9', lastestVersionCode: 90909, updateContent: '测试更新', downloadUrl: 'https://127.0.0.1/',
    huaweiValid: false, honorValid: false, miuiValid: false, oppoValid: false, vivoValid: false, meizuValid: false,
    isForce: false, isBeta: false,
  }),
  '/console/launchDialog': () => ({ id: 1, type: 0, title: '公告', image: '', param1: 'https://127.0.0.1/', param2: '', param3: '', param4: '' }),
  '/console/getBindCode': () => ({ userBindId: 'BIND-1' }),
  '/console/sendTestMsg': () => null,
  '/statistics/getStatisticsData/v1': (ctx) => statisticsOf(ctx),
  '/statistics/getFocusDetails/v1': (ctx) => focus.details(ctx),
  '/statistics/createFocusRecord/v1': (ctx) => focus.create(ctx),
  '/statistics/deleteFocusRecord/v1': (ctx) => focus.remove(ctx),
  '/sync/getCategoryInviteCode': (ctx) => sharing.inviteCode(ctx),
  '/sync/getCategoryMembers': (ctx) => sharing.members(ctx),
  '/sync/joinCategory': (ctx) => sync.sharing(ctx, () => sharing.join(ctx)),
  '/sync/quitCategory': (ctx) => sync.sharing(ctx, () => sharing.quit(ctx)),
  '/sync/updateCategoryMemberRole': (ctx) => sync.sharing(ctx, () => sharing.role(ctx)),
  '/sync/v2/mutate': (ctx) => sync.mutate(ctx),
  '/sync/v2/pull': (ctx) => sync.pull(ctx),
  '/sync/v2/todo/history/list': (ctx) => sync.history(ctx),
};
const PUBLIC_PATHS = new Set(['/healthz', '/account/pcGetTempToken', '/account/getScanState', '/account/tempTokenLogin',
  '/account/getVerifyCode', '/account/verifyCode', '/console/getChineseHoliday/v1', '/console/appUpdate/v1',
  '/console/launchDialog']);

function accountOf(userId) {
  const id = String(userId);
  if (!accounts.has(id)) accounts.set(id, { username: '测试用户', avatar: '', phone: '', gender: 0, deleted: false });
  return accounts.get(id);
}
// A new session of `userId`: the token every later call of that user must carry.
function loginResult(userId, type = 0) {
  const token = `token-${userId}-${crypto.randomBytes(8).toString('hex')}`;
  tokens.set(String(userId), token);
  const account = accountOf(userId);
  return {
    type, userId: Number(userId), token, username: account.username, avatar: account.avatar,
    isDonateUser: false, isSeedUser: false,
  };
}

// QR sign-in. A temporary token starts "not scanned" (0); the phone of a signed-in user scans it
// (1, bound to that user) and confirms it (2); past its lifetime it reads "expired" (3). The
// desktop's sign-in takes the user from the confirmed token, never from the user id it sends,
// and a token signs in once.
const qr = {
  current(tempToken) {
    const t = tempTokens.get(String(tempToken || ''));
    if (t && t.state !== 3 && Date.now() >= t.expiresAt) t.state = 3;
    return t;
  },
  issue(ctx) {
    const tempToken = crypto.randomBytes(16).toString('hex');
    tempTokens.set(tempToken, {
      deviceId: ctx.deviceId, state: 0, userId: -1, avatar: '', expiresAt: Date.now() + TEMP_TOKEN_TTL_MS, used: false,
    });
    latestTempToken.set(ctx.deviceId, tempToken);
    notify();
    return { tempToken };
  },
  state(ctx) {
    const t = qr.current(ctx.fields.tempToken);
    if (!t) return { refuse: [20110, '二维码无效'] };
    return { resultTempTokenState: t.state, resultAvatar: t.avatar, resultUserId: t.userId };
  },
  login(ctx) {
    const t = qr.current(ctx.fields.tempToken);
    if (!t || t.used) return { refuse: [20110, '二维码无效'] };
    if (t.state === 3) return { refuse: [20111, '二维码已过期'] };
    if (t.state !== 2) return { refuse: [20112, '请在移动端确认登录'] };
    t.used = true;
    return loginResult(t.userId);
  },
  // The phone's side: `userId` must be signed in on the phone (hold a session token).
  phone(arg, action) {
    const t = qr.current(arg.tempToken);
    const userId = String(arg.userId || '');
    if (!t) return { ok: false, error: 'no such temp token' };
    if (!tokens.has(userId)) return { ok: false, error: 'the phone user is not signed in' };
    if (action === 'scan') {
      if (t.state !== 0) return { ok: false, error: `state ${t.state}` };
      Object.assign(t, { state: 1, userId: Number(userId), avatar: arg.avatar || accountOf(userId).avatar });
    } else {
      if (t.state !== 1 || String(t.userId) !== userId) return { ok: false, error: `state ${t.state}` };
      t.state = 2;
    }
    return { ok: true };
  },
};

// Text-message codes: one code per phone number, replaced by the next request, void after its
// lifetime or after SMS_CODE_TRIES wrong tries. A number without an account registers only when
// the client says so (needCheck 0) after the server's 20117; the code stays valid for that.
const sms = {
  send(ctx) {
    const phone = ctx.fields.phone || '';
    if (!/^1\d{10}$/.test(phone)) return { refuse: [20113, '手机号格式不正确'] };
    const code = String(crypto.randomInt(0, 10000)).padStart(4, '0');
    smsCodes.set(phone, { code, expiresAt: Date.now() + SMS_CODE_TTL_MS, triesLeft: SMS_CODE_TRIES });
    if (!smsInbox.has(phone)) smsInbox.set(phone, []);
    smsInbox.get(phone).push(code);
    notify();
    return null;
  },
  verify(ctx) {
    const phone = ctx.fields.phone || '';
    const entry = smsCodes.get(phone);
    if (!entry || Date.now() >= entry.expiresAt) {
      smsCodes.delete(phone);
      return { refuse: [20116, '验证码已失效，请重新获取'] };
    }
    if (entry.code !== ctx.fields.code) {
      if (--entry.triesLeft <= 0) {
        smsCodes.delete(phone);
        return { refuse: [20116, '错误次数过多，请重新获取验证码'] };
      }
      return { refuse: [20115, '验证码错误'] };
    }
    const existing = phones.get(phone);
    if (existing === undefined && ctx.fields.needCheck !== '0') {
      return { refuse: [20117, '该手机号尚未注册，是否使用该手机号注册新账号？'] };
    }
    smsCodes.delete(phone);
    if (existing !== undefined) return loginResult(existing, 0);
    const userId = String(nextUserId++);
    accounts.set(userId, { username: `用户${phone.slice(-4)}`, avatar: '', phone, deleted: false });
    phones.set(phone, userId);
    return loginResult(userId, 1);
  },
};
// The profile of the caller's own account, as the account page reads and changes it. Every
// change is the caller's: no request names another user.
const USERNAME_MAX = 15;
const profile = {
  query(ctx) {
    const a = accountOf(ctx.userId);
    return {
      avatar: a.avatar, username: a.username, gender: a.gender, mobileNumber: a.phone, mobile: Boolean(a.phone),
      qq: false, wx: false, apple: false, huawei: false,
    };
  },
  username(ctx) {
    const name = ctx.fields.username || '';
    if (!name.trim()) return { refuse: [20120, '用户名不能为空'] };
    if ([...name].length > USERNAME_MAX) return { refuse: [20121, `用户名不能超过${USERNAME_MAX}个字符`] };
    accountOf(ctx.userId).username = name;
    return null;
  },
  gender(ctx) {
    const gender = ctx.fields.gender;
    if (!['0', '1', '2'].includes(gender)) return { refuse: [20122, '性别无效'] };
    accountOf(ctx.userId).gender = Number(gender);
    return null;
  },
  // The new number needs the code last sent to it; a number bound to another account is refused.
  mobile(ctx) {
    const phone = ctx.fields.mobile || '';
    if (!/^1\d{10}$/.test(phone)) return { refuse: [20113, '手机号格式不正确'] };
    const owner = phones.get(phone);
    if (owner !== undefined && owner !== ctx.userId) return { refuse: [20118, '该手机号已绑定其它账号'] };
    const entry = smsCodes.get(phone);
    if (!entry || Date.now() >= entry.expiresAt) {
      smsCodes.delete(phone);
      return { refuse: [20116, '验证码已失效，请重新获取'] };
    }
    if (entry.code !== ctx.fields.code) {
      if (--entry.triesLeft <= 0) smsCodes.delete(phone);
      return { refuse: [20115, '验证码错误'] };
    }
    smsCodes.delete(phone);
    const account = accountOf(ctx.userId);
    if (account.phone && phones.get(account.phone) === ctx.userId) phones.delete(account.phone);
    account.phone = phone;
    phones.set(phone, ctx.userId);
    return null;
  },
  // Only a picture of the test bucket under the caller's own prefix that was uploaded there.
  avatar(ctx) {
    let url;
    try {
      url = new URL(ctx.fields.avatar || '');
    } catch (e) {
      return { refuse: [20123, '头像地址无效'] };
    }
    const prefix = `/cos/${BUCKET}/`;
    const objectKey = url.pathname.startsWith(prefix) ? decodeURIComponent(url.pathname.slice(prefix.length)) : '';
    if (!objectKey.startsWith(`${ctx.userId}/`) || !objects.has(objectKey)) return { refuse: [20123, '头像地址无效'] };
    accountOf(ctx.userId).avatar = ctx.fields.avatar;
    return null;
  },
  // The account is gone for good: every later call of its user is answered 20003.
  remove(ctx) {
    const account = accountOf(ctx.userId);
    account.deleted = true;
    if (account.phone && phones.get(account.phone) === ctx.userId) phones.delete(account.phone);
    notify();
    return null;
  },
};

// Temporary storage credentials of one user: the bucket takes them only for keys under that
// user's prefix ("<userId>/").
function newCredentials(userId) {
  const id = `AKID${crypto.randomBytes(6).toString('hex')}`;
  const secret = crypto.randomBytes(12).toString('hex');
  const session = crypto.randomBytes(12).toString('hex');
  cosCredentials.set(id, { key: secret, session, userId: String(userId) });
  const now = Math.floor(Date.now() / 1000);
  return {
    expiredTime: now + 1800, expiration: new Date((now + 1800) * 1000).toISOString(),
    credentials: { sessionToken: session, tmpSecretId: id, tmpSecretKey: secret }, requestId: 'req-1', startTime: now,
  };
}

// Shared categories, with the owner and role rules the server must enforce.
const ROLES = ['owner', 'admin', 'editor', 'viewer'];
const sharing = {
  roleOf(categoryId, userId) {
    const c = categories.get(String(categoryId));
    return c ? c.members.get(String(userId)) : undefined;
  },
  inviteCode(ctx) {
    const role = this.roleOf(ctx.params.categoryId, ctx.userId);
    if (role !== 'owner' && role !== 'admin') return { refuse: [403, '没有邀请权限'] };
    return { code: categories.get(ctx.params.categoryId).inviteCode };
  },
  members(ctx) {
    const c = categories.get(String(ctx.params.categoryId));
    if (!c || !c.members.has(ctx.userId)) return { refuse: [403, '不是该分类的成员'] };
    return [...c.members].map(([userId, role]) => ({
      userId: Number(userId), username: `用户${userId}`, avatar: '', isOwner: role === 'owner', isAdmin: role === 'admin',
      canInvite: role === 'owner' || role === 'admin', canWrite: role !== 'viewer',
    }));
  },
  join(ctx) {
    for (const [categoryId, c] of categories) {
      if (c.inviteCode === ctx.fields.code) {
        if (!c.members.has(ctx.userId)) c.members.set(ctx.userId, 'editor');
        return { categoryId, ownerId: Number(c.ownerId) };
      }
    }
    return { refuse: [404, '邀请码无效'] };
  },
  quit(ctx) {
    const c = categories.get(String(ctx.fields.categoryId));
    const target = String(ctx.fields.quitUserId);
    if (!c || !c.members.has(target)) return { refuse: [404, '成员不存在'] };
    const mine = c.members.get(ctx.userId);
    if (target !== ctx.userId) {
      // Removing someone else: owners remove anyone but themselves, admins only editors and viewers.
      const theirs = c.members.get(target);
      const allowed = mine === 'owner' || (mine === 'admin' && (theirs === 'editor' || theirs === 'viewer'));
      if (!allowed) return { refuse: [403, '没有移除权限'] };
    } else if (mine === 'owner') {
      return { refuse: [403, '创建者不能退出'] };
    }
    c.members.delete(target);
    return null;
  },
  role(ctx) {
    const c = categories.get(String(ctx.fields.categoryId));
    const target = String(ctx.fields.targetUserId);
    if (!ROLES.includes(ctx.fields.role) || ctx.fields.role === 'owner') return { refuse: [400, '角色无效'] };
    if (!c || !c.members.has(target)) return { refuse: [404, '成员不存在'] };
    if (c.members.get(ctx.userId) !== 'owner' || target === ctx.userId) return { refuse: [403, '没有修改权限'] };
    c.members.set(target, ctx.fields.role);
    return null;
  },
};

// ---------------------------------------------------------------- API requests
async function handleApi(req, res, url, body) {
  const h = req.headers;
  const path = url.pathname;
  const deviceId = h.deviceid || '';
  const k = key(deviceId, path);
  arrivals.set(k, (arrivals.get(k) || 0) + 1);
  notify();

  // Faults, in the order they were set; each rule counts down.
  const list = rules.get(k) || [];
  const rule = list[0];
  if (rule) {
    if (--rule.count <= 0) list.shift();
    if (rule.mode === 'drop') return req.socket.destroy();
    if (rule.mode === 'status') return send(res, rule.status, rule.body || '', rule.statusText ? {} : {});
    if (rule.mode === 'raw') return send(res, 200, rule.body);
    if (rule.mode === 'delay') await new Promise((r) => setTimeout(r, rule.delayMs));
    if (rule.mode === 'hold') {
      await new Promise((release) => {
        if (!held.has(k)) held.set(k, []);
        held.get(k).push(release);
        notify();
      });
    }
  }

  const fixture = FIXTURES[path];
  if (!fixture) return send(res, 404, { error: 'no such path' });
  if (req.method !== 'GET' && req.method !== 'POST') return send(res, 405, { error: 'method' });

  // The signed parameters: the query of a GET, the body of a POST.
  const query = Object.fromEntries(url.searchParams);
  let fields = {};
  let signed = {};
  const type = h['content-type'] || '';
  if (type.startsWith('multipart/form-data')) {
    fields = parseMultipart(type, body);
  } else if (type.startsWith('application/json') && body.length) {
    try {
      const parsed = parseOrdered(body.toString('utf8'));
      if (parsed.kind === 'object') {
        for (const [name, value] of parsed.entries) {
          fields[name] = valueText(value, false);
        }
      }
    } catch (e) {
      return envelope(res, 400, `bad json: ${e.message}`);
    }
  }
  signed = req.method === 'GET' ? query : fields;
  const expected = md5Upper(md5Upper(signingText(h, signed)) + CONSTANT);
  if (h.sign !== expected) return envelope(res, 40001, '签名错误');

  const userId = h.userid;
  if (userId !== '-1' && tokens.get(userId) !== h.token) return envelope(res, 20002, '登录已失效，请重新登录');
  if (!PUBLIC_PATHS.has(path) && userId === '-1') return envelope(res, 20002, '请先登录');

  if (userId !== '-1' && accounts.has(userId) && accounts.get(userId).deleted) {
    return envelope(res, 20003, '账号已注销');
  }

  const result = await fixture({ userId, params: query, fields, deviceId, body, req, res });
  if (result && result.replied) return undefined;
  if (result && result.refuse) return envelope(res, result.refuse[0], result.refuse[1]);
  if (rule && rule.mode === 'envelope') return envelope(res, rule.code, rule.msg || '');
  return envelope(res, 200, 'ok', result === null ? undefined : result);
}

// The focus statistics of the signed-in user, from the focus records the sync peer holds and
// those the history endpoints added or deleted.
function statisticsOf(ctx) {
  const { records, finished } = sync.focusOf(ctx.userId, focus.handEditsOf(ctx.userId));
  return statisticsData(records, ctx.params, Date.now(), finished);
}

// ---------------------------------------------------------------- object storage
function hmacSha1(keyText, text) {
  return crypto.createHmac('sha1', keyText).update(text, 'utf8').digest('hex');
}
// The credentials an authorised request was signed with, or null.
function cosAuthorized(req, path) {
  const auth = Object.fromEntries((req.headers.authorization || '').split('&').map((p) => {
    const i = p.indexOf('=');
    return [p.slice(0, i), p.slice(i + 1)];
  }));
  const cred = cosCredentials.get(auth['q-ak']);
  if (!cred || auth['q-sign-algorithm'] !== 'sha1') return false;
  if (req.headers['x-cos-security-token'] !== cred.session) return false;
  const [start, end] = (auth['q-key-time'] || '').split(';').map(Number);
  const now = Math.floor(Date.now() / 1000);
  if (!(start <= now + 60 && now <= end)) return false;
  const headerList = (auth['q-header-list'] || '').split(';').filter(Boolean);
  const httpHeaders = headerList.map((n) => `${n}=${encodeURIComponent(req.headers[n] || '')}`).join('&');
  const httpString = `${req.method.toLowerCase()}\n${path}\n\n${httpHeaders}\n`;
  const stringToSign = `sha1\n${auth['q-sign-time']}\n${crypto.createHash('sha1').update(httpString).digest('hex')}\n`;
  const signKey = hmacSha1(cred.key, auth['q-key-time']);
  return hmacSha1(signKey, stringToSign) === auth['q-signature'] ? cred : null;
}
function handleCos(req, res, url, body) {
  const prefix = `/cos/${BUCKET}/`;
  const objectKey = decodeURIComponent(url.pathname.slice(prefix.length));
  if (req.method === 'GET') {
    const object = objects.get(objectKey);
    if (!object) return send(res, 404, '');
    res.writeHead(200, { 'Content-Type': object.type, 'Content-Length': object.bytes.length });
    return res.end(object.bytes);
  }
  if (req.method !== 'PUT') return send(res, 405, '');
  const cred = cosAuthorized(req, url.pathname);
  if (!cred) return send(res, 403, '<Error><Code>SignatureDoesNotMatch</Code></Error>');
  const userId = objectKey.split('/')[0];
  if (userId !== cred.userId || objectKey.includes('..')) {
    return send(res, 403, '<Error><Code>AccessDenied</Code></Error>');
  }
  const failure = cosFailures.get(userId);
  if (failure && ++failure.seen === failure.nth) return send(res, 500, '<Error><Code>InternalError</Code></Error>');
  objects.set(objectKey, { type: req.headers['content-type'] || '', bytes: body });
  notify();
  res.writeHead(200, { ETag: `"${crypto.createHash('md5').update(body).digest('hex')}"` });
  return res.end();
}

// ---------------------------------------------------------------- error reports
// An application's uncaught error: a JSON object POSTed with the headers "userId" and "platform",
// unsigned (the reporter sends no token). Kept for the tests; the reply carries nothing.
function receiveErrorReport(req, res, body) {
  if (req.method !== 'POST') return send(res, 405, { error: 'method' });
  let report;
  try {
    report = JSON.parse(body.toString('utf8'));
  } catch (e) {
    return send(res, 400, { error: 'not JSON' });
  }
  if (!report || typeof report !== 'object' || Array.isArray(report)) return send(res, 400, { error: 'not an object' });
  errorReports.push({ userId: String(req.headers.userid || ''), platform: String(req.headers.platform || ''), body: report });
  notify();
  return send(res, 200, { code: 200, msg: '', data: null });
}

// ---------------------------------------------------------------- control endpoints
async function handleControl(req, res, url, body) {
  const q = Object.fromEntries(url.searchParams);
  const input = body.length ? JSON.parse(body.toString('utf8')) : {};
  const arg = { ...q, ...input };
  const k = key(arg.deviceId || '', arg.path || '');
  switch (url.pathname) {
    case '/__test/user':
      tokens.set(String(arg.userId), arg.token);
      return send(res, 200, { ok: true });
    case '/__test/account': {
      // An account with a phone number and profile (and, with `token`, a session on a phone).
      const id = String(arg.userId);
      Object.assign(accountOf(id), {
        username: arg.username || accountOf(id).username, avatar: arg.avatar || '', phone: arg.phone || '',
      });
      if (arg.phone) phones.set(arg.phone, id);
      if (arg.token) tokens.set(id, arg.token);
      return send(res, 200, { ok: true });
    }
    case '/__test/account/state': {
      // What the server holds for an account: its profile, whether it is deleted, its session.
      const id = String(arg.userId);
      const a = accounts.get(id);
      if (arg.deleted) await waitFor(() => Boolean(accounts.get(id) && accounts.get(id).deleted));
      return send(res, 200, a ? { ...a, hasSession: tokens.has(id) } : {});
    }
    case '/__test/account/revoke':
      // The session ends on the server: the next call of the user is answered 20002.
      tokens.delete(String(arg.userId));
      return send(res, 200, { ok: true });
    case '/__test/account/delete':
      // The account is gone: every call of the user is answered 20003.
      accountOf(arg.userId).deleted = true;
      return send(res, 200, { ok: true });
    case '/__test/qr/latest':
      // The temp token last issued to a device, once there is one; the QR code the phone reads.
      await waitFor(() => latestTempToken.has(arg.deviceId) && (!arg.not || latestTempToken.get(arg.deviceId) !== arg.not));
      return send(res, 200, { tempToken: latestTempToken.get(arg.deviceId) || '' });
    case '/__test/qr/scan':
      return send(res, 200, qr.phone(arg, 'scan'));
    case '/__test/qr/confirm':
      return send(res, 200, qr.phone(arg, 'confirm'));
    case '/__test/qr/expire': {
      const t = tempTokens.get(String(arg.tempToken || ''));
      if (t) t.expiresAt = 0;
      return send(res, 200, { ok: Boolean(t) });
    }
    case '/__test/sms/inbox': {
      // The codes sent to a phone number, waiting for at least `atLeast` of them.
      const phone = String(arg.phone || '');
      await waitFor(() => (smsInbox.get(phone) || []).length >= Number(arg.atLeast || 0));
      return send(res, 200, { codes: smsInbox.get(phone) || [] });
    }
    case '/__test/fault':
      if (!rules.has(k)) rules.set(k, []);
      rules.get(k).push({ count: 1, ...arg });
      return send(res, 200, { ok: true });
    case '/__test/arrivals':
      await waitFor(() => (arrivals.get(k) || 0) >= Number(arg.atLeast || 0));
      return send(res, 200, { count: arrivals.get(k) || 0 });
    case '/__test/held':
      await waitFor(() => (held.get(k) || []).length >= Number(arg.atLeast || 0));
      return send(res, 200, { count: (held.get(k) || []).length });
    case '/__test/release': {
      const queue = held.get(k) || [];
      const n = Math.min(Number(arg.count || 1), queue.length);
      for (const release of queue.splice(0, n)) release();
      return send(res, 200, { released: n });
    }
    case '/__test/category':
      categories.set(String(arg.categoryId), {
        ownerId: String(arg.ownerId), inviteCode: arg.inviteCode,
        members: new Map(Object.entries(arg.members || {}).map(([u, r]) => [String(u), r])),
      });
      return send(res, 200, { ok: true });
    case '/__test/members': {
      const c = categories.get(String(arg.categoryId));
      return send(res, 200, c ? Object.fromEntries(c.members) : {});
    }
    case '/__test/errorReports': {
      // The error reports that named `userId`, waiting for at least `atLeast` of them.
      const of = () => errorReports.filter((r) => r.userId === String(arg.userId));
      await waitFor(() => of().length >= Number(arg.atLeast || 0));
      return send(res, 200, { reports: of() });
    }
    case '/__test/cos/fail':
      cosFailures.set(String(arg.userId), { nth: Number(arg.nth), seen: 0 });
      return send(res, 200, { ok: true });
    case '/__test/cos/object': {
      const object = objects.get(arg.key);
      return send(res, 200, object ? { type: object.type, size: object.bytes.length } : {});
    }
    case '/__test/socket/state': {
      const e = eventsOf(arg.userId);
      await waitFor(() => e.registers.length >= Number(arg.registers || 0) && e.connects >= Number(arg.connects || 0)
        && e.rejects >= Number(arg.rejects || 0) && e.pongs >= Number(arg.pongs || 0)
        && e.disconnects >= Number(arg.disconnects || 0));
      const sockets = await io.in(`user:${arg.userId}`).fetchSockets();
      return send(res, 200, { ...e, connected: sockets.length });
    }
    case '/__test/socket/emit':
      io.to(`user:${arg.userId}`).emit(arg.event || 'message', arg.payload);
      return send(res, 200, { ok: true });
    case '/__test/socket/close-transport':
      for (const s of await io.in(`user:${arg.userId}`).fetchSockets()) s.conn.close();
      return send(res, 200, { ok: true });
    case '/__test/socket/disconnect':
      io.in(`user:${arg.userId}`).disconnectSockets(true);
      return send(res, 200, { ok: true });
    default: {
      const reply = url.pathname.startsWith('/__test/sync/') ? await sync.control(url.pathname.slice(13), arg) : null;
      return reply ? send(res, 200, reply) : send(res, 404, { error: 'no such control' });
    }
  }
}

// ---------------------------------------------------------------- server
const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const body = await readBody(req);
  try {
    if (url.pathname.startsWith('/__test/')) return await handleControl(req, res, url, body);
    if (url.pathname.startsWith(`/cos/${BUCKET}/`)) return handleCos(req, res, url, body);
    if (url.pathname === '/console/errorReport/v1') return receiveErrorReport(req, res, body);
    return await handleApi(req, res, url, body);
  } catch (e) {
    if (!res.headersSent) send(res, 500, { error: String(e && e.stack || e) });
  }
});

const io = new Server(server, { transports: ['websocket'], pingInterval: PING_INTERVAL, pingTimeout: PING_TIMEOUT });
// "register" says who a socket claims to be; the token in the CONNECT auth proves it.
io.use((socket, next) => {
  const auth = socket.handshake.auth || {};
  const userId = String(auth.userId || '');
  if (!userId || tokens.get(userId) !== auth.token) {
    eventsOf(userId || 'unknown').rejects += 1;
    notify();
    return next(new Error('unauthorized'));
  }
  socket.data.userId = userId;
  return next();
});
const sync = createSync({ categories, io: () => io, waitFor, notify, accountOf: (id) => accounts.get(id) });
// A user's focus records: the synced ones and those added and deleted through the history endpoints.
const focus = createFocus({ sync });
io.on('connection', (socket) => {
  const userId = socket.data.userId;
  const events = eventsOf(userId);
  events.connects += 1;
  socket.join(`user:${userId}`);
  socket.conn.on('packet', (packet) => {
    if (packet.type === 'pong') {
      events.pongs += 1;
      notify();
    }
  });
  socket.on('register', (payload, ack) => {
    events.registers.push(payload);
    socket.data.deviceId = String((payload && payload.deviceId) || '');
    notify();
    if (typeof ack === 'function') ack({ code: 200 });
    socket.emit('register_response', { code: 200 });
  });
  socket.on('disconnect', () => {
    events.disconnects += 1;
    notify();
  });
  notify();
});

server.listen(Number(process.env.PORT || 0), '127.0.0.1', () => {
  process.stdout.write(`listening ${server.address().port}\n`);
});
