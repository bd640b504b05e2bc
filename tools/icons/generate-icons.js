#!/usr/bin/env node
// Writes the application's icons as SVG files into assets/icons from the MingCute icon set
// (npm @iconify-json/mingcute, Apache-2.0), with the set's info.json beside them. The icons are
// drawn in black; the program recolours them at run time from the theme. The build never runs
// this: the output is committed, and running it again reproduces it byte for byte.
//
//   cd tools/icons && npm ci && node generate-icons.js
//
// To add an icon, add a line to ICONS (the file name the program uses, then the set's name) and
// run the script again; it rewrites assets/assets.qrc's icon list too.
'use strict';

const fs = require('fs');
const path = require('path');

const set = require('@iconify-json/mingcute/icons.json');
const info = require('@iconify-json/mingcute/info.json');
const pkg = require('@iconify-json/mingcute/package.json');

const root = path.resolve(__dirname, '../..');
const outDir = path.join(root, 'assets/icons');

// file name -> MingCute name
const ICONS = {
  // window caption
  win_close: 'close-line',
  win_min: 'minimize-line',
  win_max: 'square-line',
  win_restore: 'copy-2-line',
  // main pages: selected (fill) and not selected (line)
  task_on: 'task-2-fill',
  task_off: 'task-2-line',
  calendar_on: 'calendar-2-fill',
  calendar_off: 'calendar-2-line',
  focus_on: 'time-fill',
  focus_off: 'time-line',
  more_on: 'user-3-fill',
  more_off: 'user-3-line',
  trob_on: 'target-fill',
  trob_off: 'target-line',
  search_on: 'search-2-fill',
  search_off: 'search-2-line',
  stats_on: 'chart-bar-fill',
  stats_off: 'chart-bar-line',
  person: 'user-3-line',
  sync: 'refresh-2-line',
  undo: 'back-2-line',
  // message cards and dialogs
  info: 'information-fill',
  success: 'check-circle-fill',
  warning: 'warning-fill',
  error: 'close-circle-fill',
  close: 'close-line',
  right: 'right-line',
  down: 'down-line',
  add: 'add-line',
  inbox: 'inbox-line',
  // pickers
  category: 'classify-2-line',
  category_list: 'list-check-line',
  check: 'check-line',
  remove_circle: 'minus-circle-line',
  // entry panel
  edit: 'edit-line',
  delete: 'delete-2-line',
  flag: 'flag-1-fill',
  pin: 'pin-line',
  pin_on: 'pin-fill',
  hashtag: 'hashtag-line',
  send: 'send-plane-fill',
  template: 'copy-line',
  open_detail: 'external-link-line',
  assignee: 'user-add-line',
  date: 'calendar-line',
  memo_on: 'bulb-fill',
  memo_off: 'bulb-line',
  note_on: 'notebook-fill',
  note_off: 'notebook-line',
  // memo and note rows, category menu
  unpin: 'pin-2-line',
  move: 'folder-open-line',
  change_type: 'transfer-3-line',
  restore: 'restore-line',
  sort: 'sort-descending-line',
  // time settings and template cards
  alarm: 'alarm-2-line',
  repeat: 'repeat-line',
  more_vertical: 'more-2-line',
  // task rows
  sub_task: 'list-check-3-line',
  // list pane
  settings: 'settings-3-line',
  // me page and its pages
  me_theme: 'palette-line',
  me_platform: 'cellphone-line',
  me_share: 'share-2-line',
  me_notification: 'notification-line',
  me_guide: 'book-line',
  me_feedback: 'chat-1-line',
  me_about: 'information-line',
  mail: 'mail-line',
  question: 'question-line',
  arrow_forward: 'arrow-right-line',
  // sample categories of the welcome pages
  ic_work: 'briefcase-line',
  ic_study: 'book-2-line',
  ic_life: 'home-4-line',
  ic_health: 'heartbeat-line',
  ic_read: 'book-6-line',
  ic_film: 'film-line',
  ic_travel: 'flight-takeoff-line',
  ic_shopping: 'shopping-bag-1-line',
  ic_memo: 'notebook-2-line',
  ic_plan: 'flag-1-line',
  ic_summary: 'chart-line-line',
  // focus timer
  play: 'play-fill',
  pause: 'pause-fill',
  stop: 'stop-fill',
  skip: 'skip-forward-fill',
  restart: 'refresh-3-line',
  history: 'history-line',
  no_sound: 'volume-off-line',
  rest_walk: 'walk-line',
  rest_water: 'glass-cup-line',
  // week summary page
  bulb: 'bulb-line',
  // a picture that cannot be had (the set has no broken-picture icon: its picture outline)
  image_broken: 'pic-line',
  // members of a shared list
  member_role: 'user-setting-line',
  member_remove: 'user-remove-line',
  logout: 'exit-line',
};

function svgOf(name) {
  const icon = set.icons[name];
  if (!icon) {
    throw new Error(`MingCute has no icon named ${name}`);
  }
  const width = icon.width || set.width || 24;
  const height = icon.height || set.height || 24;
  // Black shapes; the program takes the shape and paints it in a theme colour.
  const body = icon.body.replace(/currentColor/g, '#000');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>\n`;
}

fs.mkdirSync(outDir, { recursive: true });
for (const [file, name] of Object.entries(ICONS)) {
  fs.writeFileSync(path.join(outDir, `${file}.svg`), svgOf(name));
}
fs.writeFileSync(
  path.join(outDir, 'mingcute-info.json'),
  JSON.stringify({ ...info, version: pkg.version }, null, 2) + '\n');
fs.writeFileSync(
  path.join(outDir, 'SOURCES.md'),
  '# Icons\n\n' +
    `Generated by tools/icons/generate-icons.js from ${info.name} (npm @iconify-json/mingcute ${pkg.version}),\n` +
    `licensed under ${info.license.title} (LICENSE-Apache-2.0.txt; the set's own data in mingcute-info.json).\n` +
    'tray_icon.svg is the application\'s own mark and not part of the set.\n\n' +
    '| file | MingCute icon |\n|---|---|\n' +
    Object.entries(ICONS).map(([file, name]) => `| ${file}.svg | ${name} |`).join('\n') + '\n');

// The icon list of the resource file: every SVG in assets/icons, sorted.
const qrcPath = path.join(root, 'assets/assets.qrc');
const qrc = fs.readFileSync(qrcPath, 'utf8');
const svgs = fs.readdirSync(outDir).filter((f) => f.endsWith('.svg')).sort();
const lines = qrc.split('\n').filter((l) => !/<file>icons\/.*\.svg<\/file>/.test(l));
const at = lines.findIndex((l) => l.includes('<qresource'));
lines.splice(at + 1, 0, ...svgs.map((f) => `    <file>icons/${f}</file>`));
fs.writeFileSync(qrcPath, lines.join('\n'));
console.log(`wrote ${Object.keys(ICONS).length} icons`);
