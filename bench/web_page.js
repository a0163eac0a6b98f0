#!/usr/bin/env node
// The page's figures, in Debian's headless Chromium on this machine, for one build or several
// side by side:
//  - its weight: each of its files raw and gzipped (-9): the three, and where a build has them
//    the service worker, the manifest and the icons (the README it links to is no part of it);
//  - navigation start to the first picture on the canvas, over RUNS loads (median, worst), and to
//    the program's start (the module loaded and compiled); beside them the same for a bare page
//    that draws one picture from a trivial module on a canvas in its first animation frame (what
//    the browser costs by itself for a first picture this way);
//  - key to canvas for the keys of the demo's first screens: milliseconds from the key event to
//    the drawn picture, and the animation frames in between (0: drawn in the next frame);
//  - idle: the CPU of the browser's processes while the demo waits for SECONDS, as a percentage
//    of one core: all of them, the page's own (its renderer and the GPU process that draws its
//    frames), each kind alone, and the renderer's main-thread time (the browser's TaskDuration
//    metric); at the introduction (its text cursor blinks: a frame each blink edge) and at the
//    grid (nothing blinks); the page's turns and frames meanwhile, and the time the program's
//    turns took (where the build counts it);
//  - the mouse over the grid: the pointer moves a text cell a step across the grid, as often as
//    the browser takes the moves up to 120 a second, for SECONDS; the renderers' CPU a move, the
//    whole browser's, the main thread's, the program's turns', and the frames drawn; the
//    renderers' and the main thread's a move also less the empty page's (what the browser costs
//    for a move by itself).
// Idle and mouse are measured 3 times, the builds in turn, each in a fresh browser with a
// 1024x800 page, 5 s after the screen is up, and the medians shown; beside them the same for a
// bare canvas that does only what any page showing the demo this way must (a cell drawn at each
// blink edge and for each move: what the browser's frames cost), and for an empty page (what the
// browser costs by itself); and the two least pages found: idle, a cell that blinks on a canvas
// of a worker (its frames go to the display compositor without the page's main thread and
// compositor), and for the mouse, a page whose one pointermove listener does nothing (what an
// input event costs a page that takes it). CPU time is the scheduler's nanoseconds of every thread of the
// browser's processes (/proc/PID/task/TID/schedstat), looked at every 100 ms so that a thread
// that ends in between loses at most that.
//
// usage: node bench/web_page.js [RUNS] [SECONDS] [PAGE_DIR...]   (after ./dev.sh web-build and
// npm ci in tests/web; RUNS defaults to 10, SECONDS to 10, PAGE_DIR to build/web: give two
// folders, a build of the base and one of the change, to see them side by side)
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness');

const runs = Number(process.argv[2] || 10);
const seconds = Number(process.argv[3] || 10);
const dirs = process.argv.length > 4 ? process.argv.slice(4).map((d) => path.resolve(d)) : [h.pageDir];
const kRounds = 3;
const kMovesPerSecond = 120;
const kSettleMs = 5000;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function read(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return null;  // gone meanwhile
  }
}

// The browser's processes: this process's descendants that run chromium, each with its type
// (renderer, gpu-process, utility, zygote; browser for the first).
function browserProcesses() {
  const parent = new Map();
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    const stat = read(`/proc/${pid}/stat`);
    if (stat) parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
  }
  const ours = (pid) => {
    for (let at = pid; at > 1; at = parent.get(at)) {
      if (at === process.pid) return true;
      if (!parent.has(at)) return false;
    }
    return false;
  };
  const found = [];
  for (const pid of parent.keys()) {
    if (pid === process.pid || !ours(pid)) continue;
    // (Chromium's children write their arguments back as one string.)
    const args = (read(`/proc/${pid}/cmdline`) || '').replace(/\0/g, ' ');
    if (!/^\S*chrom/.test(args)) continue;
    const type = / --type=(\S+)/.exec(args);
    found.push({pid, type: type ? type[1] : 'browser'});
  }
  return found;
}

// CPU time of the browser's processes by type, in ms, over what is watched between start() and
// stop(): each thread's scheduler time, the last look at a thread that ended counting for it.
class CpuWatch {
  start() {
    this.first = new Map();
    this.last = new Map();
    this.look(this.first);
    for (const [tid, value] of this.first) this.last.set(tid, value);
    this.timer = setInterval(() => this.look(this.last), 100);
  }
  look(into) {
    for (const {pid, type} of browserProcesses()) {
      let tids;
      try {
        tids = fs.readdirSync(`/proc/${pid}/task`);
      } catch {
        continue;
      }
      for (const tid of tids) {
        const line = read(`/proc/${pid}/task/${tid}/schedstat`);
        if (line) into.set(`${pid}/${tid}`, {type, ns: Number(line.split(' ')[0])});
      }
    }
  }
  stop() {
    clearInterval(this.timer);
    this.look(this.last);
    const ms = {all: 0};
    for (const [tid, {type, ns}] of this.last) {
      const since = this.first.has(tid) ? this.first.get(tid).ns : 0;
      const spent = (ns - since) / 1e6;
      ms.all += spent;
      ms[type] = (ms[type] || 0) + spent;
    }
    return ms;
  }
}

async function mainThreadMs(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value * 1000;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The floor under the page's figures: a page that does only what any page showing the demo
// this way must, with the page's two canvases at the page's sizes (the picture, and the visible
// canvas at twice its size brought down smoothly): at each of the cursor's blink edges, and for
// each pointer move over it, the cells that change put on the one and drawn again on the other
// in the next animation frame.
const kBareCanvas = `<!doctype html><body style="margin:0;background:#000">
<canvas id="picture" width="1440" height="800"
        style="position:absolute;left:0;top:32px;width:1024px;height:768px"></canvas>
<script>
const canvas = document.getElementById('picture'), context = canvas.getContext('2d');
context.imageSmoothingEnabled = false;
const raw = document.createElement('canvas');
raw.width = 720;
raw.height = 400;
const rawContext = raw.getContext('2d');
const pixels = new Uint8ClampedArray(720 * 400 * 4);
for (let i = 0; i < pixels.length; i += 4) pixels.set([0, 0, 170, 255], i);
const image = new ImageData(pixels, 720, 400);
rawContext.putImageData(image, 0, 0);
context.drawImage(raw, 0, 0, 1440, 800);
let lit = false, at = [10, 6], cells = [];
function flip([column, row]) {
  for (let y = row * 16; y < row * 16 + 16; y++) {
    for (let x = column * 9; x < column * 9 + 9; x++) pixels[(y * 720 + x) * 4] ^= 0xAA;
  }
  cells.push([column, row]);
  if (cells.length === 1) requestAnimationFrame(draw);
}
function draw() {
  const drawn = cells.splice(0);
  for (const [column, row] of drawn) rawContext.putImageData(image, 0, 0, column * 9, row * 16, 9, 16);
  for (const [column, row] of drawn) {
    context.drawImage(raw, column * 9, row * 16, 9, 16, column * 18, row * 32, 18, 32);
  }
}
setInterval(() => flip([50, 24]), 8000 / 70);
document.addEventListener('pointermove', (event) => {
  const next = [Math.floor(event.clientX * 80 / 1024), Math.floor((event.clientY - 32) * 25 / 768)];
  if (next[0] === at[0] && next[1] === at[1]) return;
  flip(at);
  flip(next);
  at = next;
});
</script>`;

// The floor under the first picture: a page whose script, at the end of its body as the page's,
// compiles a module from the server as the page does (streaming) and puts the picture the module
// made, 720x400 as the demo's first screen, on a canvas in the next animation frame; with the
// page's hook for the figures.
const kFloorPage = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>floor</title></head>
<body style="margin:0;background:#000"><canvas id="picture" width="720" height="400"></canvas>
<script>
const stats = {started: null, firstPicture: null};
window.glyphdemo = {stats: () => stats};
WebAssembly.instantiateStreaming(fetch('floor.wasm')).then(({instance}) => {
  stats.started = performance.now();
  const at = instance.exports.picture();
  const image = new ImageData(new Uint8ClampedArray(instance.exports.memory.buffer, at, 720 * 400 * 4), 720, 400);
  requestAnimationFrame(() => {
    document.getElementById('picture').getContext('2d').putImageData(image, 0, 0);
    stats.firstPicture = performance.now();
  });
});
</script></body></html>`;
// Its module: 18 pages of memory and picture(), which makes every pixel of a 720x400 picture
// white at address 0 and returns that address.
const kFloorModule = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // the header
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f,  // types: () -> i32
  0x03, 0x02, 0x01, 0x00,  // functions: one of that type
  0x05, 0x03, 0x01, 0x00, 0x12,  // memory: 18 pages
  0x07, 0x14, 0x02, 0x06, ...Buffer.from('memory'), 0x02, 0x00,  // exports
  0x07, ...Buffer.from('picture'), 0x00, 0x00,
  0x0a, 0x21, 0x01, 0x1f, 0x01, 0x01, 0x7f,  // code: one body, one i32 local (the address)
  0x03, 0x40,  // loop
  0x20, 0x00, 0x41, 0x7f, 0x36, 0x02, 0x00,  // store 0xFFFFFFFF at the address
  0x20, 0x00, 0x41, 0x04, 0x6a, 0x22, 0x00,  // the address plus 4
  0x41, 0x80, 0xa8, 0xc6, 0x00, 0x49, 0x0d, 0x00,  // again while below 720 * 400 * 4
  0x0b, 0x41, 0x00, 0x0b,  // end of the loop; return 0
]);

// The cheapest blink found: a cell's two pictures put in turn at each blink edge on a canvas
// handed to a worker, with the page's thread and its compositor asleep.
const kWorkerCell = `<!doctype html><body style="margin:0;background:#000">
<canvas id="cell" width="18" height="32"
        style="position:absolute;left:640px;top:769px;width:12.8px;height:30.72px"></canvas>
<script>
const worker = new Worker(URL.createObjectURL(new Blob([\`onmessage = (event) => {
  const context = event.data.getContext('2d');
  const phases = [[170, 170, 170], [0, 0, 170]].map((rgb) => {
    const image = new ImageData(18, 32);
    for (let i = 0; i < image.data.length; i += 4) image.data.set([...rgb, 255], i);
    return image;
  });
  let lit = 0;
  setInterval(() => context.putImageData(phases[lit ^= 1], 0, 0), 8000 / 70);
};\`], {type: 'text/javascript'})));
const canvas = document.getElementById('cell').transferControlToOffscreen();
worker.postMessage(canvas, [canvas]);
</script>`;

// A page that takes the pointer and does nothing with it.
const kListener = `<!doctype html><body style="margin:0;background:#000">
<script>document.addEventListener('pointermove', () => {});</script>`;

const kBesidePages = {bare: kBareCanvas, worker: kWorkerCell, listener: kListener};

// A fresh browser on `url` at `screen`: the introduction, where the text cursor blinks, or the
// grid, where nothing blinks (url 'bare', 'worker', 'listener': the pages above measured beside
// the builds; null: an empty page). Gives the browser, the page, the page's point at the centre
// of a text cell and its stats (none but the page's).
async function open(url, screen) {
  const browser = await h.launch();
  const page = await browser.newPage({viewport: {width: 1024, height: 800}});
  let box = {x: 0, y: 32, width: 1024, height: 768};
  let stats = async () => ({waits: 0, yields: 0, draws: 0});
  const ours = url && !(url in kBesidePages);
  if (url in kBesidePages) await page.setContent(kBesidePages[url]);
  if (ours) {
    await page.goto(url);
    await page.waitForFunction(() => window.glyphdemo !== undefined);
    await page.evaluate(() => window.glyphdemo.ready());
    if (screen === 'grid') {
      for (const key of ['Enter', 'Space']) {
        await page.keyboard.press(key);
        await page.evaluate(() => window.glyphdemo.ready());
      }
    }
    box = await page.locator('#picture').boundingBox();
    stats = () => page.evaluate(() => window.glyphdemo.stats());
  }
  const cell = (column, row) => [box.x + (column + 0.5) * box.width / 80,
                                 box.y + (row + 0.5) * box.height / 25];
  await page.mouse.move(...cell(10, 6));
  if (ours) await page.evaluate(() => window.glyphdemo.ready());
  return {browser, page, cell, stats, ours};
}

// What `work` costs the browser: CPU of its processes, the main thread's tasks, the page's turns
// and frames, over the time `work` takes.
async function measure({page, stats}, work) {
  const task = await mainThreadMs(page);
  // What the start left behind settles: V8 compiles the module's busy functions again, optimised,
  // on its threads for some seconds.
  await sleep(kSettleMs);
  const before = {task: await task(), stats: await stats()};
  const watch = new CpuWatch();
  watch.start();
  const t0 = performance.now();
  const count = await work();
  const elapsed = (performance.now() - t0) / 1000;
  const cpu = watch.stop();
  const after = {task: await task(), stats: await stats()};
  return {
    cpu, count, elapsed, main: after.task - before.task,
    waits: (after.stats.waits - before.stats.waits) / elapsed,
    program: after.stats.programMs === undefined ? NaN : after.stats.programMs - before.stats.programMs,
    yields: (after.stats.yields - before.stats.yields) / elapsed,
    draws: (after.stats.draws - before.stats.draws) / elapsed,
  };
}

// The browser's CPU over `seconds` while the page waits at `screen`, as % of a core.
async function idle(url, screen) {
  const opened = await open(url, screen);
  try {
    const m = await measure(opened, () => sleep(seconds * 1000));
    const percent = (ms) => ms / m.elapsed / 10;
    return {
      all: percent(m.cpu.all), renderer: percent(m.cpu.renderer || 0),
      gpu: percent(m.cpu['gpu-process'] || 0), browser: percent(m.cpu.browser || 0),
      page: percent((m.cpu.renderer || 0) + (m.cpu['gpu-process'] || 0)),
      main: percent(m.main), program: percent(m.program), waits: m.waits, yields: m.yields,
      draws: m.draws,
    };
  } finally {
    await opened.browser.close();
  }
}

// The pointer across the grid, a text cell a step, as often as the browser takes it up to
// kMovesPerSecond, for `seconds`: CPU per move, in ms.
async function mouse(url) {
  const opened = await open(url, 'grid');
  try {
    const {page, cell} = opened;
    const m = await measure(opened, async () => {
      const t0 = performance.now();
      let moves = 0;
      while (performance.now() - t0 < seconds * 1000) {
        moves++;
        await page.mouse.move(...cell(10 + moves % 60, 6 + Math.floor(moves / 60) % 14));
        await sleep(t0 + moves * 1000 / kMovesPerSecond - performance.now());
      }
      if (opened.ours) await page.evaluate(() => window.glyphdemo.ready());
      await sleep(100);  // the last picture drawn
      return moves;
    });
    return {
      renderer: (m.cpu.renderer || 0) / m.count, all: m.cpu.all / m.count, main: m.main / m.count,
      program: m.program / m.count, rate: m.count / m.elapsed, draws: m.draws,
    };
  } finally {
    await opened.browser.close();
  }
}

async function loads(url) {
  const browser = await h.launch();
  try {
    const firsts = [], starts = [];
    for (let i = 0; i < runs; i++) {
      const page = await browser.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.glyphdemo && window.glyphdemo.stats().firstPicture !== null);
      const stats = await page.evaluate(() => window.glyphdemo.stats());
      firsts.push(stats.firstPicture);
      starts.push(stats.started);
      await page.close();
    }
    return {first: median(firsts), worst: Math.max(...firsts), started: median(starts)};
  } finally {
    await browser.close();
  }
}

async function keys(url) {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.glyphdemo !== undefined);
    await page.evaluate(() => window.glyphdemo.ready());
    for (const key of ['Enter', 'Space', 'Escape', 'Escape', 'Enter', 'Enter']) {
      await page.keyboard.press(key);
      await page.evaluate(() => window.glyphdemo.ready());
    }
    return (await page.evaluate(() => window.glyphdemo.stats())).keyToCanvas;
  } finally {
    await browser.close();
  }
}

function weight(dir) {
  let total = 0, totalGz = 0;
  const lines = [];
  const names = fs.readdirSync(dir, {recursive: true}).filter(
      (name) => fs.statSync(path.join(dir, name)).isFile() && name !== 'README.md').sort();
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(dir, name));
    const gz = zlib.gzipSync(bytes, {level: 9}).length;
    total += bytes.length;
    totalGz += gz;
    lines.push(`  weight ${name}: ${bytes.length} bytes, ${gz} gzipped`);
  }
  lines.push(`  weight total: ${total} bytes (${(total / 1024).toFixed(1)} KiB), ${totalGz} gzipped (${(totalGz / 1024).toFixed(1)} KiB)`);
  return lines;
}

// One row a figure, one column a build.
function table(rows) {
  const width = Math.max(...rows.map(([name]) => name.length));
  for (const [name, ...values] of rows) {
    console.log(name.padEnd(width) + values.map((v) => String(v).padStart(14)).join(''));
  }
}

async function main() {
  const servers = [];
  let floorServer = null;
  const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphdemo-floor-'));
  try {
    for (const dir of dirs) servers.push(await h.serve(dir));
    fs.writeFileSync(path.join(floorDir, 'index.html'), kFloorPage);
    fs.writeFileSync(path.join(floorDir, 'floor.wasm'), kFloorModule);
    floorServer = await h.serve(floorDir);
    const floor = await loads(floorServer.url);
    console.log(`the floor, a bare page that draws one picture from a trivial module: first picture: median ${floor.first.toFixed(1)} ms, worst ${floor.worst.toFixed(1)} ms over ${runs} loads; the module started at ${floor.started.toFixed(1)} ms (median)`);
    const results = dirs.map(() => ({intro: [], grid: [], mouse: []}));
    const bare = {intro: [], mouse: []}, empty = {intro: [], mouse: []};
    const worker = {intro: []}, listener = {mouse: []};
    for (const [i, dir] of dirs.entries()) {
      console.log(`build ${i + 1}: ${dir}`);
      for (const line of weight(dir)) console.log(line);
      const load = await loads(servers[i].url);
      console.log(`  first picture: median ${load.first.toFixed(1)} ms, worst ${load.worst.toFixed(1)} ms over ${runs} loads (the first load included); the program started at ${load.started.toFixed(1)} ms (median)`);
      const keyed = await keys(servers[i].url);
      const ms = keyed.map((k) => k.ms), frames = keyed.map((k) => k.frames);
      console.log(`  key to canvas: ${keyed.map((k) => `${k.ms.toFixed(1)} ms/${k.frames}`).join(', ')} ` +
                  `(ms/frames between); median ${median(ms).toFixed(1)} ms, most frames between ${Math.max(...frames)}`);
    }
    for (let round = 0; round < kRounds; round++) {
      for (const [floor, url] of [[bare, 'bare'], [empty, null]]) {
        floor.intro.push(await idle(url, 'introduction'));
        floor.mouse.push(await mouse(url));
      }
      worker.intro.push(await idle('worker', 'introduction'));
      listener.mouse.push(await mouse('listener'));
      for (const [i, server] of servers.entries()) {
        results[i].intro.push(await idle(server.url, 'introduction'));
        results[i].grid.push(await idle(server.url, 'grid'));
        results[i].mouse.push(await mouse(server.url));
      }
    }
    // A figure's medians, the builds', the bare canvas's, the empty page's and the least pages'
    // ('-' where they have none).
    const of = (what, key, digits, floors = true) => [...results, bare, empty, worker, listener].map(
        (r, i) => r[what] && (floors || i < results.length) ?
            median(r[what].map((x) => x[key])).toFixed(digits) : '-').map((v) => v === 'NaN' ? '-' : v);
    // A figure of the mouse's less a floor's (the empty page's, the listener's), for the builds
    // and the bare canvas.
    const over = (under, key) => [...results, bare].map(
        (r) => (median(r.mouse.map((x) => x[key])) - median(under.mouse.map((x) => x[key]))).toFixed(3));
    console.log(`\nmedians of ${kRounds} rounds of ${seconds} s, each in a fresh browser with a ` +
                `1024x800 page; beside the builds a bare canvas that only blinks and follows the ` +
                `pointer as the page must, an empty page, a cell that blinks on a worker's canvas and a ` +
                `page with a pointermove listener that does nothing`);
    const idleRows = (what) => [
      ['  all processes, % of a core', ...of(what, 'all', 2)],
      ['  the page\'s: renderers and gpu process, %', ...of(what, 'page', 2)],
      ['  renderers, %', ...of(what, 'renderer', 2)],
      ['  gpu process, %', ...of(what, 'gpu', 2)],
      ['  browser process, %', ...of(what, 'browser', 2)],
      ['  main thread (TaskDuration), %', ...of(what, 'main', 2)],
      ['  the program\'s turns, %', ...of(what, 'program', 2, false)],
      ['  waits a second', ...of(what, 'waits', 1, false)],
      ['  busy turns a second', ...of(what, 'yields', 1, false)],
      ['  frames drawn a second', ...of(what, 'draws', 1, false)],
    ];
    table([
      ['', ...dirs.map((d, i) => `build ${i + 1}`), 'bare canvas', 'empty page', 'worker cell',
       'listener'],
      ['idle at the introduction (the cursor blinks):'],
      ...idleRows('intro'),
      ['idle at the grid (nothing blinks):'],
      ...idleRows('grid'),
      ['the mouse over the grid:'],
      ['  renderers, ms a move', ...of('mouse', 'renderer', 3)],
      ['  all processes, ms a move', ...of('mouse', 'all', 3)],
      ['  main thread, ms a move', ...of('mouse', 'main', 3)],
      ['  renderers less the empty page\'s, ms a move', ...over(empty, 'renderer')],
      ['  main thread less the empty page\'s, ms a move', ...over(empty, 'main')],
      ['  renderers less the listener\'s, ms a move', ...over(listener, 'renderer')],
      ['  the program\'s turns, ms a move', ...of('mouse', 'program', 3, false)],
      ['  moves a second', ...of('mouse', 'rate', 1)],
      ['  frames drawn a second', ...of('mouse', 'draws', 1, false)],
    ]);
  } finally {
    for (const server of servers) server.stop();
    if (floorServer) floorServer.stop();
    fs.rmSync(floorDir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(`web_page.js: ${error.message}`);
  process.exit(1);
});
