// What the query string chooses, as the command line does: adapters, and a clear message for
// what the page cannot take.
'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const shared = h.forTests();

test('an adapter from the query string shows what the headless runner shows with it', async () => {
  for (const adapter of ['ega', 'vga-mono', 'cga']) {
    const reference = h.headless(['wait', 'screenshot first.png', 'text first.txt',
                                  'state first.json'], ['--adapter', adapter]);
    const {page, errors} = await h.openPage(shared.browser, shared.server.url, `?adapter=${adapter}`);
    const want = fs.readFileSync(path.join(reference.dir, 'first.png'));
    assert.ok((await h.screenshotBytes(page)).equals(want), `${adapter}: not the headless picture`);
    assert.equal(await page.evaluate(() => window.glyphdemo.text()),
                 fs.readFileSync(path.join(reference.dir, 'first.txt'), 'utf8'), adapter);
    const state = fs.readFileSync(path.join(reference.dir, 'first.json'), 'utf8');
    assert.equal(await page.evaluate(() => window.glyphdemo.state()), state, adapter);
    // On CGA the program says why it cannot run and ends; the page says so too.
    const ended = JSON.parse(state).ended;
    assert.equal(ended, adapter === 'cga', adapter);
    assert.equal(await page.locator('#again').isVisible(), ended, adapter);
    if (ended) assert.match(await page.locator('#status').textContent(), /finished/);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('a query the page cannot take is named in the page, as the command line names it',
     async () => {
  for (const [query, args] of [['?adapter=xyz', ['--adapter=xyz']], ['?speed=2', ['--speed=2']]]) {
    const native = spawnSync(h.nativeBinary, args, {encoding: 'utf8'});
    assert.equal(native.status, 2);
    const message = native.stderr.trim().replace(/ \(see --help\)$/, '');
    const page = await shared.browser.newPage();
    await page.goto(shared.server.url + query);
    await page.waitForFunction(() => /glyphdemo:/.test(document.getElementById('status').textContent));
    assert.equal(await page.locator('#status').textContent(), message);
    await page.close();
  }
  const page = await shared.browser.newPage();
  await page.goto(shared.server.url + '?fullscreen');
  await page.waitForFunction(() => /glyphdemo:/.test(document.getElementById('status').textContent));
  assert.match(await page.locator('#status').textContent(), /only adapter, mouse=0 and square-pixels/);
  await page.close();
});

test('square pixels: the picture at its own shape, 720x400', async () => {
  const {page} = await h.openPage(shared.browser, shared.server.url, '?square-pixels', {width: 1440, height: 832});
  const box = await page.locator('#picture').boundingBox();
  assert.deepEqual([box.width, box.height], [1440, 800]);
  await page.close();
});
