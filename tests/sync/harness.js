'use strict';
// Runs seeded sync schedules against one test server of its own: each schedule is one device
// process (sync_device) with a fresh profile and a user of its own, several at a time. Most
// schedules meet server faults; every 8th fails the upload's database accesses one by one; every
// 8th (another) kills its device in the middle of an upload run and lets a second process on the
// same profile finish the work; every 8th (another) makes edits, assignments most of all, between
// the database steps of its upload runs; and every 8th (another) meets a server that also refuses
// about one change in twenty (moves, assignments, places in the tree, or for no special reason, which
// the user retries or gives up) and one new list in five (twice: the user retries it, adds a task to
// it, then gives it up, in some schedules adding another task to it as 放弃 is pressed), as a real
// one may. The server refuses every record sent before its parent.
// The user closes the first question about some refusals without a button, which gives nothing up.
// Of the schedules whose device is neither killed nor failed in its database steps, one in four
// ends with a change given up for the server's copy of a task another device moved to the trash
// (its sub-task, tag link and key-task mark stay as the server holds them, and the task comes back
// with them), one in four with rows kept as an application from before revisions kept them (in
// step at revision 0, no download cursors), changed offline and given up or deleted before the
// first download, and one in four with a task retitled while its move to another shared list is
// out (the refused move is put back as its answer is taken, and told once). Prints every failing
// seed with its report and exits 1 if any failed.
//
// With --pairs each schedule runs two devices at once (two processes, two profiles, one server),
// step by step as the seed orders: even seeds are two devices of one user, odd seeds two users
// sharing a category (the owner shares it, the other joins by its code; in some the owner makes
// the member a viewer for a while; in some the member leaves or the owner removes the member, with
// tasks the member made in the category and has not sent yet). Both edit, delete, move and assign
// records, some while offline, sync one after the other or at the same time, while the server
// fails, drops, doubles, holds and garbles their uploads and downloads (and in every third
// schedule refuses some changes and deletions, some without sending its copy of the record, answers
// some conflicts without its row, and the devices delete records such a conflict left without a
// revision, and close some questions without a button); a conflict is settled by the device's
// seeded choice, keep local or keep server. Then, the faults over, the owner shares a second category holding a sub-list, a
// task with a sub-task and a task; the member joins, goes offline and changes what the server holds
// (retitles a task, renames the sub-list, or deletes a sub-task and retitles its parent) and then
// leaves or is removed before the change is sent; or deletes a task or the sub-list offline while
// the owner makes the member a viewer.
//
// Then the faults end and each device syncs as the application would (the sync button, then the
// runs it asks for itself) until the server applies nothing more, and checks itself
// (tests/sync/device/UploadedFields.h has the rules):
// - nothing left to send: nothing waits for upload by the rule the status mark reads, within the
//   application's own runs (a refused change the user can act on, a category placed where it
//   cannot be, the user moves as the notice asks);
// - agreement: every record the server lets the user see is held by the device with the same
//   uploaded fields, and the device holds nothing else live; no refusal excuses a difference;
// - nothing lost: every edit, recorded when it was made (also during a run), is on the server
//   under its id, or under the new id of the copy that took its place when the user lost the
//   shared list, or overruled: by a later edit of the same field (here or on another device), by
//   the user's choice of the server's version, by the refusal of the mutation that carried it when
//   the user gave that mutation up or the refused move was put back (settled, whatever became of
//   the record since), or by a refusal after which the record here equals the server's row (a
//   question closed without a button gives nothing up: that mutation's change must still reach
//   the server); a change held here unsent is lost. tests/sync/device/RuleChecks.cpp judges fixed
//   stories by these rules (the test sync_harness_rules);
// - refusals settled as answered: a record whose refused edit the user gave up (and did not edit
//   again) equals the server's row; a task made in a list after the list's refused creation was
//   retried, or as it was given up, is on the server, whatever became of the list;
// - a give-up leaves what the server holds under the record (tasks in a list; a task's sub-tasks,
//   links and marks) as the server holds it;
// - nothing applied twice, and no record sent before its parent;
// - a device alone meets no conflict but one a held copy of its own upload explains (applied after
//   the retry of that mutation was refused).
//
//   node harness.js --device PATH --from A --to B [--pairs] [--jobs N] [--work DIR] [--keep] [--verbose]
//   [--timing]
// --work: where the profiles go (default: a new folder under /dev/shm); --keep: keep passing
// seeds' profiles too; --verbose: the devices' steps as they are taken; --timing: each schedule's
// duration. A failing seed's report always carries its devices' steps: a fault that needs a loaded
// machine to show may not show again.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function options(argv) {
  const o = { from: 1, to: 200, jobs: 2, keep: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--keep') o.keep = true;
    else if (a === '--pairs') o.pairs = true;
    else if (a === '--verbose') o.verbose = true;
    else if (a === '--timing') o.timing = true;
    else o[a.replace(/^--/, '')] = argv[++i];
  }
  o.from = Number(o.from);
  o.to = Number(o.to);
  o.jobs = Number(o.jobs) || 2;
  // Profiles live in memory where the machine allows (a device writes its database many times a
  // second), each run in a folder of its own.
  if (!o.work) {
    const memory = fs.existsSync('/dev/shm') ? '/dev/shm' : os.tmpdir();
    o.work = fs.mkdtempSync(path.join(memory, 'tarnwick-sync-harness-'));
    o.madeWork = true;
  }
  return o;
}

// The schedule's kind, fixed by its seed so a failing seed runs again the same way.
function modeOf(seed) {
  if (seed % 8 === 3) return 'dbfaults';
  if (seed % 8 === 6) return 'kill';
  if (seed % 8 === 1) return 'interleave';
  if (seed % 8 === 5) return 'refusals';
  return 'faults';
}

function startServer(work) {
  return new Promise((resolve, reject) => {
    const log = fs.openSync(path.join(work, 'server.log'), 'w');
    const child = spawn(process.execPath, [path.join(__dirname, '..', 'server', 'server.js')], {
      env: { ...process.env, PORT: '0' },
      stdio: ['ignore', 'pipe', log],
    });
    let text = '';
    const timer = setTimeout(() => reject(new Error('test server did not start')), 15000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /listening (\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ child, base: `http://127.0.0.1:${m[1]}` });
      }
    });
    child.on('exit', (code) => reject(new Error(`test server ended early (${code})`)));
  });
}

function runDevice(o, base, seed, profile, mode, resume) {
  return new Promise((resolve) => {
    const args = ['--server', base, '--seed', String(seed), '--user', String(7000000 + seed), '--profile', profile,
      '--mode', mode];
    if (resume) args.push('--resume');
    // The device tells its steps always; they are shown only for a seed that fails.
    args.push('--verbose');
    const child = spawn(o.device, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    child.stderr.on('data', (c) => { err += c; });
    child.on('exit', (code, signal) => resolve({ code, signal, err }));
  });
}

async function schedule(o, base, seed) {
  const profile = path.join(o.work, `seed-${seed}`);
  fs.rmSync(profile, { recursive: true, force: true });
  const mode = modeOf(seed);
  const began = Date.now();
  let outcome = await runDevice(o, base, seed, profile, mode, false);
  let report = outcome.err;
  if (mode === 'kill' && outcome.signal === 'SIGKILL') {
    outcome = await runDevice(o, base, seed, profile, mode, true);
    report += outcome.err;
  }
  const ok = outcome.code === 0;
  if (o.timing) console.log(`seed ${seed} (${mode}): ${((Date.now() - began) / 1000).toFixed(2)} s`);
  if (ok && !o.keep) fs.rmSync(profile, { recursive: true, force: true });
  return { seed, mode, ok, report: ok ? '' : report || `exit ${outcome.code} ${outcome.signal || ''}` };
}

// ---------------------------------------------------------------- two-device schedules

// A small seeded generator (mulberry32), so a seed replays the same steps.
function seeded(seed) {
  let t = (seed * 2654435761) >>> 0;
  const next = () => {
    t = (t + 0x6d2b79f5) >>> 0;
    let r = Math.imul(t ^ (t >>> 15), 1 | t);
    r = (r + Math.imul(r ^ (r >>> 7), 61 | r)) ^ r;
    return ((r ^ (r >>> 14)) >>> 0) / 4294967296;
  };
  return { below: (n) => Math.floor(next() * n), chance: (percent) => next() * 100 < percent };
}

function controlCall(base, what, args) {
  return fetch(`${base}/__test/${what}`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(args),
  }).then((r) => r.json());
}

// A device taking its steps from the harness: step(line) answers with the device's JSON line.
function servedDevice(o, base, seed, mode, name, profile, userId, extra) {
  const args = ['--server', base, '--seed', String(seed), '--user', String(userId), '--profile', profile,
    '--serve', '--mode', mode, '--name', name, ...extra, '--verbose'];
  const child = spawn(o.device, args, { stdio: ['pipe', 'pipe', 'pipe'] });
  const device = { name, err: '', ended: null, waiting: [] };
  child.stderr.on('data', (c) => {
    device.err += c;
    if (o.verbose) process.stderr.write(c);
  });
  let buffer = '';
  child.stdout.on('data', (c) => {
    buffer += c;
    for (let i = buffer.indexOf('\n'); i >= 0; i = buffer.indexOf('\n')) {
      const line = buffer.slice(0, i);
      buffer = buffer.slice(i + 1);
      const w = device.waiting.shift();
      if (w) w.resolve(JSON.parse(line));
    }
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    device.ended = `device ${name} ended (${code === null ? signal : `exit ${code}`})`;
    for (const w of device.waiting.splice(0)) w.reject(new Error(device.ended));
    resolve();
  }));
  child.stdin.on('error', () => {});
  device.step = (line) => new Promise((resolve, reject) => {
    if (device.ended) return reject(new Error(device.ended));
    device.waiting.push({ resolve, reject });
    child.stdin.write(`${line}\n`);
  });
  device.end = () => {
    if (!device.ended) child.stdin.end('quit\n');
    return exited;
  };
  device.kill = () => { if (!device.ended) child.kill('SIGKILL'); };
  return device;
}

// The schedule's kind for --pairs.
function pairModeOf(seed) {
  return seed % 2 === 0 ? 'pair' : 'share';
}

// The second shared category of a two-user schedule: the member changes, while offline, records the
// server already holds, and loses the category (leaving or removed by the owner) or the right to
// change it (made a viewer) before the change is sent. The choices come from a generator of their
// own, so the steps before stay those the seed always had.
async function loseWhatWasChanged(seed, owner, member, memberId, step, failures)
{
    const r = seeded(seed * 7919 + 17);
    const what = [ 'retitle', 'rename', 'delete-subtask', 'delete' ][r.below(4)];
    const shared = await step(owner, 'share 2');
    await step(owner, `tree ${shared.categoryId}`);
    await step(owner, 'settle');
    let joined = {};
    for (let i = 0; i < 3 && !joined.joined; i++)
        joined = await step(member, `join ${shared.code}`);
    if (!joined.joined) {
        failures.push(`the member could not join with code "${shared.code}"`);
        return;
    }
    await step(member, 'disconnect');
    await step(member, `shared ${shared.categoryId} ${what}`);
    if (what === 'delete') {
        await step(owner, `role ${shared.categoryId} ${memberId} viewer`);
        await step(member, 'reconnect');
    } else if (r.chance(50)) {
        await step(owner, `unshare ${shared.categoryId} ${memberId}`);
        await step(member, 'reconnect');
    } else {
        // Back online, the member leaves before anything asks for an upload.
        await step(member, 'reconnect quietly');
        await step(member, `unshare ${shared.categoryId} ${memberId}`);
    }
}

async function pairSchedule(o, base, seed) {
  const profile = path.join(o.work, `pair-${seed}`);
  fs.rmSync(profile, { recursive: true, force: true });
  const mode = pairModeOf(seed);
  const r = seeded(seed);
  const began = Date.now();
  let devices;
  let users;
  let share = null;
  if (mode === 'pair') {
    const user = 8000000 + seed;
    const token = ['--token', `pair-token-${seed}`];
    users = [user];
    devices = [servedDevice(o, base, seed, mode, 'a', path.join(profile, 'a'), user, token),
      servedDevice(o, base, seed, mode, 'b', path.join(profile, 'b'), user, token)];
  } else {
    const owner = 8300000 + seed;
    const member = 8600000 + seed;
    users = [owner, member];
    devices = [servedDevice(o, base, seed, mode, 'owner', path.join(profile, 'owner'), owner,
      ['--token', `owner-token-${seed}`, '--peer-user', String(member)]),
      servedDevice(o, base, seed, mode, 'member', path.join(profile, 'member'), member,
        ['--token', `member-token-${seed}`, '--peer-user', String(owner)])];
    // 0: both stay; 1: the member leaves; 2: the owner removes the member.
    share = { owner, member, ending: r.below(3), viewerFrom: r.chance(35) ? r.below(3) : -1 };
  }
  const story = [];
  const step = async (d, line) => {
    story.push(`${d.name}: ${line}`);
    const answer = await d.step(line);
    if (answer.error) story.push(`  ${d.name} answered: ${answer.error}`);
    return answer;
  };
  const failures = [];
  try {
    const [first, second] = devices;
    if (share) {
      await step(first, `edit ${1 + r.below(4)}`);
      const shared = await step(first, 'share');
      share.categoryId = shared.categoryId;
      await step(second, `edit ${r.below(4)}`);
      // A join whose reply timed out on the fast fake clock is tried again, as a user would.
      let joined = {};
      for (let i = 0; i < 3 && !joined.joined; i++) joined = await step(second, `join ${shared.code}`);
      if (!joined.joined) failures.push(`the member could not join with code "${shared.code}"`);
    }
    if (seed % 3 === 0) for (const d of devices) await step(d, 'refusals');
    const rounds = 3 + r.below(4);
    const endingAt = r.below(rounds);
    for (let round = 0; round < rounds; round++) {
      if (share && round === share.viewerFrom) await step(first, `role ${share.categoryId} ${share.member} viewer`);
      if (share && share.viewerFrom >= 0 && round === share.viewerFrom + 1) {
        await step(first, `role ${share.categoryId} ${share.member} editor`);
      }
      for (const d of r.chance(50) ? [first, second] : [second, first]) {
        await step(d, r.chance(15) ? `offline ${r.below(3)}` : `edit ${1 + r.below(6)}`);
      }
      for (const d of devices) if (r.chance(55)) await step(d, 'fault');
      // A record a conflict left without its revision here is deleted before the revision returns.
      if (seed % 3 === 0) for (const d of devices) await step(d, 'delete-held');
      const how = r.below(4);
      if (how === 0) {
        await step(first, 'sync');
        await step(second, 'sync');
      } else if (how === 1) {
        await Promise.all([step(first, 'sync'), step(second, 'sync')]);
      } else if (how === 2) {
        await Promise.all([step(first, 'sync'), step(second, 'pull')]);
      } else {
        await step(devices[r.below(2)], 'sync');
      }
      if (share && share.ending && round === endingAt) {
        // The member has made tasks in the category that have not reached the server yet.
        await step(second, `shared-task ${share.categoryId} ${1 + r.below(2)}`);
        const by = share.ending === 1 ? second : first;
        await step(by, `unshare ${share.categoryId} ${share.member}`);
      }
    }
    // The faults end; then, for two users, the second category; then both settle until the server
    // applies nothing more.
    for (const d of devices) await step(d, 'clear');
    if (share)
        await loseWhatWasChanged(seed, first, second, share.member, step, failures);
    const appliedCount = async () => {
      let n = 0;
      for (const user of users) n += (await controlCall(base, 'sync/applied', { userId: user })).applied.length;
      return n;
    };
    let before = -1;
    for (let i = 0; i < 6; i++) {
      for (const d of devices) await step(d, 'settle');
      const now = await appliedCount();
      if (now === before) break;
      before = now;
    }
    for (const d of devices) {
      const answer = await step(d, 'check');
      if (!answer.same) failures.push(`device ${d.name} differs from the server`);
    }
  } catch (e) {
    failures.push(String(e.message || e));
  }
  for (const d of devices) d.kill();
  await Promise.all(devices.map((d) => d.end()));
  const ok = failures.length === 0;
  if (o.timing) console.log(`seed ${seed} (${mode}): ${((Date.now() - began) / 1000).toFixed(2)} s`);
  if (ok && !o.keep) fs.rmSync(profile, { recursive: true, force: true });
  const report = ok ? '' : [...failures, ...devices.map((d) => d.err), 'steps:', ...story].join('\n');
  return { seed, mode, ok, report };
}

async function main() {
  const o = options(process.argv.slice(2));
  if (!o.device) {
    console.error('usage: harness.js --device PATH --from A --to B [--pairs] [--jobs N] [--work DIR] [--keep] [--verbose]');
    process.exit(2);
  }
  fs.mkdirSync(o.work, { recursive: true });
  const { child, base } = await startServer(o.work);
  const started = Date.now();
  const seeds = [];
  for (let s = o.from; s <= o.to; s++) seeds.push(s);
  const failures = [];
  let next = 0;
  async function worker() {
    while (next < seeds.length) {
      const seed = seeds[next++];
      const result = o.pairs ? await pairSchedule(o, base, seed) : await schedule(o, base, seed);
      if (!result.ok) {
        failures.push(result);
        process.stdout.write(`FAILED seed ${result.seed} (${result.mode}):\n${result.report}\n`);
      }
    }
  }
  await Promise.all(Array.from({ length: o.jobs }, worker));
  child.kill();
  if (o.madeWork && !failures.length && !o.keep) fs.rmSync(o.work, { recursive: true, force: true });
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`${seeds.length} schedules (seeds ${o.from}-${o.to}) in ${seconds} s, ${failures.length} failed`);
  if (failures.length) {
    console.log(`failing seeds: ${failures.map((f) => f.seed).join(' ')} (their profiles are in ${o.work})`);
    console.log(`run one again: ${process.argv[0]} ${__filename} --device ${o.device} --from SEED --to SEED${o.pairs ? ' --pairs' : ''} --verbose`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
