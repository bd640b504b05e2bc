'use strict';
// Runs seeded sync schedules against one test server of its own: each schedule is one device
// process (sync_device) with a fresh profile and a user of its own, several at a time. Most
// schedules meet server faults; every 8th fails the upload's database accesses one by one; every
// 8th (another) kills its device in the middle of an upload run and lets a second process on the
// same profile finish the work. Prints every failing seed with its report and exits 1 if any failed.
//
//   node harness.js --device PATH --from A --to B [--jobs N] [--work DIR] [--keep] [--verbose] [--timing]
// --work: where the profiles go (default: a new folder under /dev/shm); --keep: keep passing
// seeds' profiles too; --verbose: the devices' steps; --timing: each schedule's duration.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function options(argv) {
  const o = { from: 1, to: 200, jobs: 2, keep: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--keep') o.keep = true;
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
    if (o.verbose) args.push('--verbose');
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

async function main() {
  const o = options(process.argv.slice(2));
  if (!o.device) {
    console.error('usage: harness.js --device PATH --from A --to B [--jobs N] [--work DIR] [--keep] [--verbose]');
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
      const result = await schedule(o, base, seeds[next++]);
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
    console.log(`run one again: ${process.argv[0]} ${__filename} --device ${o.device} --from SEED --to SEED --verbose`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
