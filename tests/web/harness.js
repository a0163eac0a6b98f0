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

// Opens the page (with `query`) and waits until the program takes input.
async function openPage(browser, url, query = '', viewport = {width: 1024, height: 800}) {
  const page = await browser.newPage({viewport});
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

module.exports = {root, pageDir, nativeBinary, serve, launch, forTests, headless, openPage,
                  screenshotBytes};
