// The page once visited opens again with no network, from its service worker's cache, and can be
// installed (a manifest with the program's icons); opened from a file it says in one line that
// it must be served; from a server that sends the program with another type it starts all the
// same, and without the program it says so in one line.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

test('once visited, the page opens again with its server gone', async () => {
  const reference = h.headless(['wait', 'screenshot introduction.png']);
  const intro = fs.readFileSync(path.join(reference.dir, 'introduction.png'));
  const server = await h.serve();
  const browser = await h.launch();
  try {
    const {page, errors} = await h.openPage(browser, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cached = await page.evaluate(async () => {
      const names = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) names.push(new URL(request.url).pathname);
      }
      return names.sort();
    });
    for (const file of ['/', '/index.html', '/glyphdemo.js', '/glyphdemo.wasm', '/glyphdemo.webmanifest']) {
      assert.ok(cached.includes(file), `${file} not cached: ${cached}`);
    }
    // The manifest names the page and the program's own icons, which are there.
    const manifest = JSON.parse(fs.readFileSync(path.join(h.pageDir, 'glyphdemo.webmanifest'), 'utf8'));
    assert.equal(manifest.name, 'glyphdemo');
    for (const icon of manifest.icons) {
      const [width] = icon.sizes.split('x').map(Number);
      const png = fs.readFileSync(path.join(h.pageDir, icon.src));
      assert.equal(png.readUInt32BE(16), width, icon.src);
    }
    server.stop();
    await page.reload();
    await page.waitForFunction(() => window.glyphdemo !== undefined);
    await page.evaluate(() => window.glyphdemo.ready());
    assert.ok((await h.screenshotBytes(page)).equals(intro), 'offline: not the introduction');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('opened from a file, the page says that it must be served, and starts nothing', async () => {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto('file://' + path.join(h.pageDir, 'index.html'));
    await page.waitForTimeout(500);
    assert.equal(await page.locator('#status').textContent(),
                 'This page must be served: run ./dev.sh web, or open it from a web host.');
    assert.equal(await page.evaluate(() => window.glyphdemo), undefined);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

// The page's folder served on a free port of 127.0.0.1, the program as `wasm` says: its type, or
// null for none (404), and then the page's script only 300 ms later, after that answer is in.
// Resolves to {url, stop}.
function serveWith(wasm) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.png': 'image/png',
                 '.webmanifest': 'application/manifest+json', '.wasm': wasm};
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://host').pathname.slice(1) || 'index.html';
    const file = path.join(h.pageDir, path.normalize(name));
    const type = types[path.extname(file)];
    if (!type || !file.startsWith(h.pageDir) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const send = () => response.writeHead(200, {'Content-Type': type}).end(fs.readFileSync(file));
    if (wasm === null && name === 'glyphdemo.js') setTimeout(send, 300);
    else send();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((done) => server.close(done)),
  })));
}

test('sent as another type the program starts all the same; missing, the page says so', async () => {
  const reference = h.headless(['wait', 'screenshot introduction.png']);
  const intro = fs.readFileSync(path.join(reference.dir, 'introduction.png'));
  const browser = await h.launch();
  try {
    for (const type of ['application/octet-stream', null]) {
      const server = await serveWith(type);
      try {
        const page = await browser.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(server.url);
        // Started, or the page's word that it could not.
        await page.waitForFunction(() => window.glyphdemo !== undefined ||
                                         document.getElementById('status').textContent !== 'Starting…');
        const status = await page.locator('#status').textContent();
        if (type) {
          assert.equal(status, '', type);
          await page.evaluate(() => window.glyphdemo.ready());
          assert.ok((await h.screenshotBytes(page)).equals(intro), `${type}: not the introduction`);
        } else {
          assert.equal(status, 'glyphdemo: glyphdemo.wasm could not be loaded: the server answered 404');
          assert.equal(await page.evaluate(() => window.glyphdemo), undefined);
        }
        assert.deepEqual(errors, [], String(type));
        await page.close();
      } finally {
        await server.stop();
      }
    }
  } finally {
    await browser.close();
  }
});
