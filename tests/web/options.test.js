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

test('an adapter and a mono colour from the query string show what the headless runner shows',
     async () => {
  const cases = [
    {query: '?adapter=ega', args: ['--adapter', 'ega'], ends: false},
    {query: '?adapter=vga-mono', args: ['--adapter', 'vga-mono'], ends: false},
    {query: '?adapter=cga', args: ['--adapter', 'cga'], ends: true},
    // The monochrome display's amber glow, on the screen that says why the program cannot run.
    {query: '?adapter=mda&mono-colour=amber', args: ['--adapter', 'mda', '--mono-colour', 'amber'],
     ends: true},
  ];
  for (const {query, args, ends} of cases) {
    const reference = h.headless(['wait', 'screenshot first.png', 'text first.txt',
                                  'state first.json'], args);
    const {page, errors} = await h.openPage(shared.browser, shared.server.url, query);
    const want = fs.readFileSync(path.join(reference.dir, 'first.png'));
    assert.ok((await h.screenshotBytes(page)).equals(want), `${query}: not the headless picture`);
    assert.equal(await page.evaluate(() => window.glyphdemo.text()),
                 fs.readFileSync(path.join(reference.dir, 'first.txt'), 'utf8'), query);
    const state = fs.readFileSync(path.join(reference.dir, 'first.json'), 'utf8');
    assert.equal(await page.evaluate(() => window.glyphdemo.state()), state, query);
    // On CGA and MDA the program says why it cannot run and ends; the page says so too.
    const ended = JSON.parse(state).ended;
    assert.equal(ended, ends, query);
    assert.equal(/finished/.test(await page.title()), ended, query);
    if (ended) assert.match(await page.locator('#status').textContent(), /finished/);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('a query the page cannot take is named in the page, as the command line names it',
     async () => {
  for (const [query, args] of [['?adapter=xyz', ['--adapter=xyz']], ['?speed=2', ['--speed=2']],
                              ['?mono-colour=blue', ['--mono-colour=blue']]]) {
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
  assert.match(await page.locator('#status').textContent(), /only adapter, mono-colour, mouse=0, square-pixels and crt/);
  await page.close();
});

test('square pixels: the picture at its own shape, 720x400', async () => {
  const {page} = await h.openPage(shared.browser, shared.server.url, '?square-pixels', {width: 1440, height: 1000});
  const box = await page.locator('#picture').boundingBox();
  assert.deepEqual([box.width, box.height], [1440, 800]);
  await page.close();
});

// ?crt: the canvas is the picture at its size on screen with the CRT look, drawn by the module;
// from 2.5 canvas pixels a picture line the scanlines show: the blue of the introduction's first
// cell row is darker between the picture's lines than on them.
test('?crt draws the scanlines on the canvas at its size on screen', async () => {
  const {page, errors} = await h.openPage(shared.browser, shared.server.url, '?crt',
                                          {width: 1500, height: 1150});
  await page.waitForFunction(() => window.glyphdemo.stats().draws > 0);
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const box = canvas.getBoundingClientRect();
    const data = canvas.getContext('2d').getImageData(2, 0, 1, 10).data;
    return {width: canvas.width, height: canvas.height, boxWidth: box.width,
            boxHeight: box.height, blues: Array.from({length: 10}, (_, y) => data[4 * y + 2])};
  });
  assert.equal(shown.width, Math.round(shown.boxWidth));
  assert.equal(shown.height, Math.round(shown.boxHeight));
  assert.ok(shown.height >= 1000, `too small for scanlines: ${shown.height}`);
  // Some row in each picture line is brighter than the gap rows around it.
  const darkest = Math.min(...shown.blues), brightest = Math.max(...shown.blues);
  assert.ok(brightest - darkest > 20, `no scanlines: ${shown.blues}`);
  assert.deepEqual(errors, []);
  await page.close();
});
