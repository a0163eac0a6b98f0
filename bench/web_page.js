#!/usr/bin/env node
// The page's figures, in Debian's headless Chromium on this machine:
//  - its weight: each of the three files raw and gzipped (-9);
//  - navigation start to the first picture on the canvas, over RUNS loads (median, worst), and to
//    the program's start (the module loaded and compiled);
//  - the renderer's main-thread time (the browser's TaskDuration metric) while the demo waits at
//    the introduction for SECONDS (from 2 s after it first takes input), as a percentage of one
//    core; the page's turns meanwhile; and the CPU time of all the browser's processes then;
//  - a mouse move over the grid: the pointer moved MOVES times from text cell to cell across the
//    grid (playwright's mouse, each move followed by two animation frames, so that each is
//    drawn on its own), the renderer's main-thread time and the browser's processes' CPU time
//    over the moves, divided by MOVES; then the same for MOVES moves inside one cell, which
//    change nothing on the screen (what the moves and this measuring cost by themselves);
//  - key to canvas for the keys of the demo's first screens: milliseconds from the key event to
//    the drawn picture, and the animation frames in between (0: drawn in the next frame).
//
// usage: node bench/web_page.js [RUNS] [SECONDS] [MOVES]   (after ./dev.sh web-build and npm ci
// in tests/web; RUNS defaults to 10, SECONDS to 10, MOVES to 200; GLYPHDEMO_PAGE_DIR names
// another build's page folder)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness');

const runs = Number(process.argv[2] || 10);
const seconds = Number(process.argv[3] || 10);
const moves = Number(process.argv[4] || 200);
const settleSeconds = 2;

// CPU seconds used so far by the browser's processes (every process under this one but the
// static server), to the nanosecond from the scheduler's count of each thread.
function browserCpu() {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const [comm, rest] = [stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
                            stat.slice(stat.lastIndexOf(')') + 2).split(' ')];
      const parent = Number(rest[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({pid: Number(name), comm});
    } catch (error) {
      // gone meanwhile
    }
  }
  let ns = 0;
  const todo = [...(children.get(process.pid) || [])];
  while (todo.length) {
    const {pid, comm} = todo.pop();
    if (comm.startsWith('python')) continue;
    todo.push(...(children.get(pid) || []));
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        ns += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      }
    } catch (error) {
      // gone meanwhile
    }
  }
  return ns / 1e9;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  let total = 0, totalGz = 0;
  for (const name of ['index.html', 'glyphdemo.js', 'glyphdemo.wasm']) {
    const bytes = fs.readFileSync(path.join(h.pageDir, name));
    const gz = zlib.gzipSync(bytes, {level: 9}).length;
    total += bytes.length;
    totalGz += gz;
    console.log(`weight ${name}: ${bytes.length} bytes, ${gz} gzipped`);
  }
  console.log(`weight total: ${total} bytes (${(total / 1024).toFixed(1)} KiB), ${totalGz} gzipped (${(totalGz / 1024).toFixed(1)} KiB)`);

  const server = await h.serve();
  const browser = await h.launch();
  try {
    const firsts = [], starts = [];
    for (let i = 0; i < runs; i++) {
      const page = await browser.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.glyphdemo && window.glyphdemo.stats().firstPicture !== null);
      const stats = await page.evaluate(() => window.glyphdemo.stats());
      firsts.push(stats.firstPicture);
      starts.push(stats.started);
      await page.close();
    }
    console.log(`first picture: median ${median(firsts).toFixed(1)} ms, worst ${Math.max(...firsts).toFixed(1)} ms over ${runs} loads (the first load included); the program started at ${median(starts).toFixed(1)} ms (median)`);

    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.glyphdemo !== undefined);
    await page.evaluate(() => window.glyphdemo.ready());
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics
        .find((m) => m.name === 'TaskDuration').value;
    const sample = async () => ({task: await task(), cpu: browserCpu(), at: performance.now(),
                                 stats: await page.evaluate(() => window.glyphdemo.stats())});
    await page.waitForTimeout(settleSeconds * 1000);  // the module's optimising compile ends
    const before = await sample();
    await page.waitForTimeout(seconds * 1000);
    const after = await sample();
    const busy = after.task - before.task;
    console.log(`idle at the introduction: ${(busy / seconds * 100).toFixed(2)} % of a core ` +
                `(${(busy * 1000).toFixed(0)} ms of main-thread tasks in ${seconds} s); ` +
                `${after.stats.waits - before.stats.waits} waits, ` +
                `${after.stats.yields - before.stats.yields} busy turns, ` +
                `${after.stats.draws - before.stats.draws} frames drawn; the browser's ` +
                `processes ${((after.cpu - before.cpu) / seconds * 100).toFixed(2)} % of a core`);

    const press = async (key) => {
      await page.keyboard.press(key);
      await page.evaluate(() => window.glyphdemo.ready());
    };
    await press('Enter');
    await press('Space');
    const box = await page.locator('#picture').boundingBox();
    // Each move followed by two animation frames, so that each is drawn on its own; the
    // renderer's main-thread time and the browser's processes' CPU time a move.
    const costOf = async (at) => {
      const before = await sample();
      for (let i = 0; i < moves; i++) {
        const [x, y] = at(i);
        await page.mouse.move(box.x + (x + 0.5) * box.width / 640,
                              box.y + (y + 0.5) * box.height / 200);
        await page.evaluate(() => new Promise((drawn) =>
          requestAnimationFrame(() => requestAnimationFrame(drawn))));
      }
      const after = await sample();
      return {task: (after.task - before.task) * 1000 / moves,
              cpu: (after.cpu - before.cpu) * 1000 / moves,
              draws: after.stats.draws - before.stats.draws, took: (after.at - before.at) / 1000};
    };
    // Text cell by cell along rows 7 to 20, columns 11 to 70: each move enters another cell.
    const cells = await costOf((i) => [(10 + i % 60) * 8 + 4, (6 + Math.floor(i / 60) % 14) * 8 + 4]);
    // The same moves inside one cell, where the program has nothing to draw.
    const still = await costOf((i) => [10 * 8 + 2 + 3 * (i % 2), 6 * 8 + 4]);
    console.log(`a mouse move over the grid: ${cells.task.toFixed(3)} ms of the renderer's main ` +
                `thread, ${cells.cpu.toFixed(3)} ms of the browser's processes (${moves} moves ` +
                `from cell to cell in ${cells.took.toFixed(1)} s, ${cells.draws} frames drawn); ` +
                `a move inside one cell ${still.task.toFixed(3)} ms and ${still.cpu.toFixed(3)} ms ` +
                `(${still.draws} frames drawn), so a cell change costs ` +
                `${(cells.task - still.task).toFixed(3)} ms and ${(cells.cpu - still.cpu).toFixed(3)} ms`);

    for (const key of ['Escape', 'Escape', 'Enter', 'Enter']) await press(key);
    const keys = (await page.evaluate(() => window.glyphdemo.stats())).keyToCanvas;
    const ms = keys.map((k) => k.ms), frames = keys.map((k) => k.frames);
    console.log(`key to canvas: ${keys.map((k) => `${k.ms.toFixed(1)} ms/${k.frames}`).join(', ')} ` +
                `(ms/frames between); median ${median(ms).toFixed(1)} ms, most frames between ${Math.max(...frames)}`);
    await page.close();
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((error) => {
  console.error(`web_page.js: ${error.message}`);
  process.exit(1);
});
