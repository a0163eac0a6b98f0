// What the page's tests and its benchmark share: the page served on 127.0.0.1, headless Chromium
// from Debian, and the headless runner's pictures of the same screens.
'use strict';

const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {chromium} = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const pageDir = process.env.GLYPHDEMO_PAGE_DIR || path.join(root, 'build/web');
const nativeBinary = process.env.GLYPHDEMO_BINARY || path.join(root, 'build/default/glyphdemo');
const chromiumPath = process.env.GLYPHDEMO_CHROMIUM || '/usr/bin/chromium';

// python3's static server of `dir` on a free port of 127.0.0.1; resolves to {url, stop}.
function serve(dir = pageDir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
                                     '--directory', dir, '0'],
                         {stdio: ['ignore', 'pipe', 'ignore']});
    let seen = '';
    server.stdout.on('data', (data) => {
      seen += data;
      const found = /port (\d+)/.exec(seen);
      if (found) resolve({url: `http://127.0.0.1:${found[1]}/`, stop: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error(`the static server ended (${code})`)));
  });
}

// One static server and one browser for the tests of a file: the returned object holds them
// from the file's first test on.
function forTests() {
  const {after, before} = require('node:test');
  const shared = {server: null, browser: null};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.server) shared.server.stop();
  });
  return shared;
}

async function launch() {
  return chromium.launch({executablePath: chromiumPath, args: ['--no-sandbox']});
}

// The folders headless() made, removed when the process ends: nothing is left behind.
const madeFolders = [];
process.on('exit', () => {
  for (const dir of madeFolders) fs.rmSync(dir, {recursive: true, force: true});
});

// Runs the native headless runner on `lines` (script commands); every `screenshot NAME` and
// dump writes into a fresh folder, which lasts until the process ends. Returns {dir, code,
// stderr}.
function headless(lines, extraArgs = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphdemo-web-'));
  madeFolders.push(dir);
  const script = lines.map((line) => line.replace(/^(screenshot|text|attrs|state) (\S+)$/,
                                                  (all, what, name) => `${what} ${path.join(dir, name)}`));
  fs.writeFileSync(path.join(dir, 'walk.script'), script.join('\n') + '\n');
  const run = spawnSync(nativeBinary, ['--headless', '--script', path.join(dir, 'walk.script'),
                                       ...extraArgs], {encoding: 'utf8'});
  return {dir, code: run.status, stderr: run.stderr};
}

// Opens the page (with `query`) and waits until the program takes input. `device`: more of the
// browser context's options (a phone's isMobile, hasTouch, deviceScaleFactor).
async function openPage(browser, url, query = '', viewport = {width: 1024, height: 800}, device = {}) {
  // A context of its own (the accessibility check needs one), closed with the page.
  const context = await browser.newContext({viewport, ...device});
  const page = await context.newPage();
  // Closed with the browser too, where closing it again can only fail.
  page.on('close', () => context.close().catch(() => {}));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url + query);
  await page.waitForFunction(() => window.glyphdemo !== undefined);
  await page.evaluate(() => window.glyphdemo.ready());
  return {page, errors};
}

async function screenshotBytes(page) {
  return Buffer.from(await page.evaluate(() => Array.from(window.glyphdemo.screenshot())));
}

// Every pixel of the canvas, the picture at its whole prescale factors before the browser's
// smoothing, against the picture in `png`: how many canvas pixels differ, the box of picture
// pixels they lie in, and the page's drawing counts at the moment the canvas was read.
async function canvasExactly(page, png) {
  return page.evaluate(async (reference) => {
    const blob = await (await fetch('data:image/png;base64,' + reference)).blob();
    const bitmap = await createImageBitmap(
        blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const decoded = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    decoded.drawImage(bitmap, 0, 0);
    const want = decoded.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const canvas = document.getElementById('picture');
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const stats = window.glyphdemo.stats();
    const px = canvas.width / bitmap.width, py = canvas.height / bitmap.height;
    if (!Number.isInteger(px) || !Number.isInteger(py)) return {size: [canvas.width, canvas.height]};
    let differ = 0;
    const box = {left: Infinity, top: Infinity, right: -1, bottom: -1};
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) {
        const sx = Math.floor(x / px), sy = Math.floor(y / py);
        const a = (sy * bitmap.width + sx) * 4, b = (y * canvas.width + x) * 4;
        if (want[a] === got[b] && want[a + 1] === got[b + 1] && want[a + 2] === got[b + 2]) continue;
        differ++;
        box.left = Math.min(box.left, sx);
        box.top = Math.min(box.top, sy);
        box.right = Math.max(box.right, sx);
        box.bottom = Math.max(box.bottom, sy);
      }
    }
    return {differ, box, stats};
  }, png.toString('base64'));
}

// Looks at the canvas again and again for up to a second until `wanted` holds of what it shows.
async function canvasUntil(page, png, wanted) {
  let shown;
  for (let look = 0; look < 50; look++) {
    shown = await canvasExactly(page, png);
    if (wanted(shown)) break;
    await page.waitForTimeout(20);
  }
  return shown;
}

module.exports = {root, pageDir, nativeBinary, serve, launch, forTests, headless, openPage,
                  screenshotBytes, canvasExactly, canvasUntil};
