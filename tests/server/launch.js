'use strict';
// Starts the test server in the background for a ctest fixture and stops it again:
//   node launch.js start STATE_DIR   -> STATE_DIR/port and STATE_DIR/pid once it listens
//   node launch.js stop STATE_DIR
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [command, stateDir] = process.argv.slice(2);
if (!stateDir) {
  console.error('usage: launch.js start|stop STATE_DIR');
  process.exit(2);
}
const pidFile = path.join(stateDir, 'pid');
const portFile = path.join(stateDir, 'port');

function stop() {
  try {
    process.kill(Number(fs.readFileSync(pidFile, 'utf8')), 'SIGTERM');
  } catch (e) {
    // Already gone.
  }
  fs.rmSync(pidFile, { force: true });
  fs.rmSync(portFile, { force: true });
}

if (command === 'stop') {
  stop();
} else if (command === 'start') {
  fs.mkdirSync(stateDir, { recursive: true });
  stop();
  const log = fs.openSync(path.join(stateDir, 'server.log'), 'w');
  const child = spawn(process.execPath, [path.join(__dirname, 'server.js')], {
    detached: true,
    stdio: ['ignore', 'pipe', log],
  });
  let text = '';
  const timer = setTimeout(() => {
    console.error('test server did not start');
    child.kill();
    process.exit(1);
  }, 15000);
  child.stdout.on('data', (chunk) => {
    text += chunk;
    const m = /listening (\d+)/.exec(text);
    if (m) {
      clearTimeout(timer);
      fs.writeFileSync(pidFile, String(child.pid));
      fs.writeFileSync(portFile, m[1]);
      child.stdout.destroy();
      child.unref();
      console.log(`test server on 127.0.0.1:${m[1]}`);
      process.exit(0);
    }
  });
  child.on('exit', (code) => {
    console.error(`test server ended early (${code}); see ${path.join(stateDir, 'server.log')}`);
    process.exit(1);
  });
} else {
  console.error(`unknown command ${command}`);
  process.exit(2);
}
