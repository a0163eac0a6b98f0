#!/usr/bin/env node
// The page's figures, in Debian's headless Chromium on this machine:
//  - its weight: each of the three files raw and gzipped (-9);
//  - navigation start to the first picture on the canvas, over RUNS loads (median, worst), and to
//    the program's start (the module loaded and compiled);
//  - the renderer's main-thread time (the browser's TaskDuration metric) while the demo waits at
//    the introduction for SECONDS, as a percentage of one core; the page's turns meanwhile;
//  - key to canvas for the keys of the demo's first screens: milliseconds from the key event to
//    the drawn picture, and the animation frames in between (0: drawn in the next frame).
//
// usage: node bench/web_page.js [RUNS] [SECONDS]   (after ./dev.sh web-build and npm ci in
// tests/web; RUNS defaults to 10, SECONDS to 10)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness');

const runs = Number(process.argv[2] || 10);
const seconds = Number(process.argv[3] || 10);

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
    const before = {task: await task(), stats: await page.evaluate(() => window.glyphdemo.stats())};
    await page.waitForTimeout(seconds * 1000);
    const after = {task: await task(), stats: await page.evaluate(() => window.glyphdemo.stats())};
    const busy = after.task - before.task;
    console.log(`idle at the introduction: ${(busy / seconds * 100).toFixed(2)} % of a core ` +
                `(${(busy * 1000).toFixed(0)} ms of main-thread tasks in ${seconds} s); ` +
                `${after.stats.waits - before.stats.waits} waits, ` +
                `${after.stats.yields - before.stats.yields} busy turns, ` +
                `${after.stats.draws - before.stats.draws} frames drawn`);

    for (const key of ['Enter', 'Space', 'Escape', 'Escape', 'Enter', 'Enter']) {
      await page.keyboard.press(key);
      await page.evaluate(() => window.glyphdemo.ready());
    }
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
