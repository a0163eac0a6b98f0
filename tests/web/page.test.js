// The page in headless Chromium, served on 127.0.0.1, driven with real key presses and pointer
// moves and clicks, against the headless runner's pictures of the same screens.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const {test} = require('node:test');
const h = require('./harness');

const shared = h.forTests();

// The sample script's path through the whole demo; `shot` marks a screen to compare.
const kWalk = [
  ['wait'], ['shot', 'introduction'],
  ['key', 'Enter'], ['wait'], ['shot', 'mouse-explanation'],
  ['key', 'Space'], ['wait'], ['cell', 8, 25], ['wait'], ['shot', 'grid-upper-left'],
  ['cell', 18, 60], ['press', 'left'], ['wait'], ['shot', 'grid-button-held'],
  ['release', 'left'], ['cell', 17, 61], ['wait'], ['key', 'Esc'], ['wait'],
  ['cell', 6, 40], ['press', 'left'], ['wait'], ['release', 'left'], ['wait'],
  ['press', 'right'], ['wait'], ['release', 'right'], ['wait'], ['shot', 'gallery'],
  ['key', 'Esc'], ['wait'], ['shot', 'fonts-introduction'],
  ['key', 'Enter'], ['wait'], ['shot', 'font-medieval'],
  ['key', 'Enter'], ['wait'], ['shot', 'font-8x14'],
  ['key', 'Enter'], ['wait'], ['shot', 'font-8x8'],
  ['key', 'Enter'], ['wait'], ['shot', 'fonts-note'],
  ['key', 'Enter'], ['wait'], ['shot', 'closing'],
];
const kBrowserKeys = {Enter: 'Enter', Esc: 'Escape', Space: 'Space'};

function scriptOf(walk) {
  const lines = [];
  for (const [what, ...args] of walk) {
    if (what === 'shot') lines.push(`screenshot ${args[0]}.png`);
    else lines.push([what, ...args].join(' '));
  }
  return lines;
}

// Where the page pointer must be for the driver to be at (x, y): the centre of the page pixel
// whose centre maps into that driver pixel.
async function pointAt(page, x, y) {
  const box = await page.locator('#picture').boundingBox();
  const state = JSON.parse(await page.evaluate(() => window.glyphdemo.state()));
  assert.ok(state.mode <= 3 || state.mode === 7, `cells are text cells (mode ${state.mode})`);
  const extent = {width: 640, height: 200};
  return {
    x: Math.round(box.x + (x + 0.5) * box.width / extent.width - 0.5),
    y: Math.round(box.y + (y + 0.5) * box.height / extent.height - 0.5),
  };
}

async function act(page, step) {
  const [what, ...args] = step;
  if (what === 'wait') return page.evaluate(() => window.glyphdemo.ready());
  if (what === 'key') return page.keyboard.press(kBrowserKeys[args[0]]);
  if (what === 'press') return page.mouse.down({button: args[0]});
  if (what === 'release') return page.mouse.up({button: args[0]});
  if (what === 'cell') {
    const at = await pointAt(page, (args[1] - 1) * 8, (args[0] - 1) * 8);
    return page.mouse.move(at.x, at.y);
  }
  throw new Error(`unknown step ${what}`);
}

// What the page shows on screen, sampled at the centre of each picture pixel, against the
// picture in `png`: the number of pixels that differ and the first of them.
async function canvasAgainst(page, png) {
  const box = await page.locator('#picture').boundingBox();
  const shot = await page.screenshot({clip: box});
  return page.evaluate(async ({reference, shown}) => {
    async function decode(base64) {
      const blob = await (await fetch('data:image/png;base64,' + base64)).blob();
      const bitmap = await createImageBitmap(
          blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return {width: bitmap.width, height: bitmap.height,
              data: context.getImageData(0, 0, bitmap.width, bitmap.height).data};
    }
    const want = await decode(reference);
    const got = await decode(shown);
    let differ = 0;
    let first = null;
    for (let y = 0; y < want.height; y++) {
      const sy = Math.floor((y + 0.5) * got.height / want.height);
      for (let x = 0; x < want.width; x++) {
        const sx = Math.floor((x + 0.5) * got.width / want.width);
        const a = (y * want.width + x) * 4, b = (sy * got.width + sx) * 4;
        if (want.data[a] !== got.data[b] || want.data[a + 1] !== got.data[b + 1] ||
            want.data[a + 2] !== got.data[b + 2]) {
          if (!first) first = {x, y, want: [...want.data.slice(a, a + 3)],
                               got: [...got.data.slice(b, b + 3)]};
          differ++;
        }
      }
    }
    return {differ, first, size: [got.width, got.height]};
  }, {reference: png.toString('base64'), shown: shot.toString('base64')});
}

test('blink turns and mouse moves put only what they change: the canvas stays the headless ' +
     'picture pixel for pixel', async () => {
  const reference = h.headless(['wait', 'screenshot introduction.png', 'state introduction.json',
                                'key Enter', 'wait', 'key Space', 'wait', 'mouse 100 40', 'wait',
                                'screenshot grid.png']);
  assert.equal(reference.code, 3, reference.stderr);  // the script ends before the program
  const read = (name) => fs.readFileSync(path.join(reference.dir, name));
  const {page, errors} = await h.openPage(shared.browser, shared.server.url);
  const stats = () => page.evaluate(() => window.glyphdemo.stats());

  // The cursor turns: lit, the canvas is the headless picture; dark, it differs in the cursor's
  // cell only; lit again, it is the picture again.
  const intro = read('introduction.png');
  const {cursor} = JSON.parse(read('introduction.json'));
  const first = await h.canvasUntil(page, intro, (c) => c.differ === 0);
  assert.equal(first.differ, 0, 'lit');
  // The counts as they were when each picture was seen: a turn drawn in between is not missed.
  const before = first.stats;
  const dark = await h.canvasUntil(page, intro, (c) => c.differ > 0);
  assert.ok(dark.differ > 0, 'the cursor never went dark');
  const cell = {left: (cursor.col - 1) * 9, top: (cursor.row - 1) * 16};
  assert.ok(dark.box.left >= cell.left && dark.box.right < cell.left + 9 &&
            dark.box.top >= cell.top && dark.box.bottom < cell.top + 16,
            `dark outside the cursor's cell: ${JSON.stringify(dark.box)}`);
  const lit = await h.canvasUntil(page, intro, (c) => c.differ === 0);
  assert.equal(lit.differ, 0, `lit again: ${JSON.stringify(lit.box)}`);
  const turned = lit.stats;
  assert.ok(turned.draws - before.draws >= 2);
  assert.ok(turned.pixelsPut - before.pixelsPut <= (turned.draws - before.draws) * 9 * 16,
            `${turned.pixelsPut - before.pixelsPut} pixels put in ${turned.draws - before.draws} turns`);

  // Over the grid, a burst of moves from cell to cell, the picture of each put in parts.
  for (const key of ['Enter', 'Space']) {
    await page.keyboard.press(key);
    await page.evaluate(() => window.glyphdemo.ready());
  }
  const from = await pointAt(page, 600, 180), to = await pointAt(page, 100, 40);
  await page.mouse.move(from.x, from.y);
  await page.evaluate(() => window.glyphdemo.ready());
  const still = await stats();
  await page.mouse.move(to.x, to.y, {steps: 24});
  await page.evaluate(() => window.glyphdemo.ready());
  const mouse = JSON.parse(await page.evaluate(() => window.glyphdemo.state())).mouse;
  assert.deepEqual([mouse.x, mouse.y], [100, 40]);
  const grid = await h.canvasUntil(page, read('grid.png'), (c) => c.differ === 0);
  assert.equal(grid.differ, 0, `the grid differs in ${JSON.stringify(grid.box)}`);
  const moved = await stats();
  const draws = moved.draws - still.draws, put = moved.pixelsPut - still.pixelsPut;
  assert.ok(draws > 0 && put <= draws * 720 * 400 / 20, `${put} pixels put in ${draws} frames`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the whole demo, walked with keys and the mouse, shows the headless runner\'s screens',
     async () => {
  const reference = h.headless([...scriptOf(kWalk), 'text closing.txt', 'state closing.json']);
  assert.equal(reference.code, 0, reference.stderr);
  // Large enough that every picture pixel covers several page pixels, sharp scaling or not.
  const {page, errors} = await h.openPage(shared.browser, shared.server.url, '', {width: 2160, height: 1652});
  for (const step of kWalk) {
    if (process.env.GLYPHDEMO_TRACE) console.log('step', JSON.stringify(step));
    if (step[0] !== 'shot') {
      await act(page, step);
      continue;
    }
    const name = step[1];
    const want = fs.readFileSync(path.join(reference.dir, name + '.png'));
    const got = await h.screenshotBytes(page);
    assert.ok(got.equals(want), `${name}: screenshot() is not the headless screenshot`);
    // The screenshot shows the cursor and blinking characters lit; the canvas blinks, so look
    // again across one blink period until it shows that phase.
    let shown;
    for (let look = 0; look < 12; look++) {
      shown = await canvasAgainst(page, want);
      if (shown.differ === 0) break;
      await page.waitForTimeout(40);
    }
    assert.equal(shown.differ, 0, `${name}: the canvas differs at ${JSON.stringify(shown.first)}`);
  }
  assert.equal(await page.evaluate(() => window.glyphdemo.text()),
               fs.readFileSync(path.join(reference.dir, 'closing.txt'), 'utf8'));
  assert.equal(await page.evaluate(() => window.glyphdemo.state()),
               fs.readFileSync(path.join(reference.dir, 'closing.json'), 'utf8'));
  assert.match(await page.locator('#status').textContent(), /finished/);
  assert.match(await page.title(), /finished/);

  // A key starts it afresh.
  await page.keyboard.press('KeyX');
  await page.evaluate(() => window.glyphdemo.ready());
  const intro = fs.readFileSync(path.join(reference.dir, 'introduction.png'));
  assert.ok((await h.screenshotBytes(page)).equals(intro), 'the run again starts at the introduction');
  assert.equal(JSON.parse(await page.evaluate(() => window.glyphdemo.state())).ended, false);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a waiting program waits: no busy turns, a wait a blink edge that changes something, ' +
     'frames only for changes', async () => {
  const {page} = await h.openPage(shared.browser, shared.server.url);
  // The animation frames the page asks for.
  await page.evaluate(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.framesAsked = 0;
    window.requestAnimationFrame = (callback) => {
      window.framesAsked++;
      return request(callback);
    };
  });
  const before = await page.evaluate(() => window.glyphdemo.stats());
  await page.waitForTimeout(2000);
  const after = await page.evaluate(() => window.glyphdemo.stats());
  // The introduction blinks its cursor every 8 frames of 70 a second: about 17 edges in 2 s.
  assert.ok(after.yields - before.yields <= 2, `busy turns while idle: ${after.yields - before.yields}`);
  assert.ok(after.waits - before.waits <= 2 * 70 / 8 + 4, `waits: ${after.waits - before.waits}`);
  assert.ok(after.draws - before.draws <= after.waits - before.waits + 1, 'a frame without a change');
  // A key's picture reaches the canvas.
  await page.keyboard.press('Enter');
  await page.evaluate(() => window.glyphdemo.ready());
  // ready() says the program waits again; the picture follows at the next animation frame.
  await page.waitForFunction(() => window.glyphdemo.stats().keyToCanvas.length > 0);
  const keyed = await page.evaluate(() => window.glyphdemo.stats());
  assert.equal(keyed.keyToCanvas.length, 1);

  // The grid hides the text cursor and nothing on it blinks: the page sleeps until input, and a
  // key that changes nothing asks for no more frames once the program waits again.
  await page.keyboard.press('Space');
  await page.evaluate(() => window.glyphdemo.ready());
  await page.waitForTimeout(200);
  const idle = async () => {
    const at = await page.evaluate(() => [window.glyphdemo.stats(), window.framesAsked]);
    await page.waitForTimeout(1000);
    const end = await page.evaluate(() => [window.glyphdemo.stats(), window.framesAsked]);
    return {waits: end[0].waits - at[0].waits, draws: end[0].draws - at[0].draws,
            frames: end[1] - at[1]};
  };
  assert.deepEqual(await idle(), {waits: 0, draws: 0, frames: 0}, 'at the grid');
  const text = await page.evaluate(() => window.glyphdemo.text());
  await page.keyboard.press('KeyA');
  await page.evaluate(() => window.glyphdemo.ready());
  assert.equal(await page.evaluate(() => window.glyphdemo.text()), text, 'the grid takes no A');
  assert.deepEqual(await idle(), {waits: 0, draws: 0, frames: 0}, 'after a key it ignores');
  await page.close();
});

// The page's visibility as a browser sets it for a tab in the background, and back.
async function setHidden(page, hidden) {
  await page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => value});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                        get: () => (value ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('a hidden page sleeps through the blink edges and shows the blink phase on its return',
     async () => {
  const {page} = await h.openPage(shared.browser, shared.server.url);
  const waits = () => page.evaluate(() => window.glyphdemo.stats().waits);
  // The introduction's cursor blinks: a wake every 8 frames of 70 a second while shown.
  await setHidden(page, true);
  await page.waitForTimeout(200);  // the edge waited for when it was hidden is dropped
  const hidden = await waits();
  await page.waitForTimeout(1000);
  assert.ok(await waits() - hidden <= 1, `waits while hidden: ${await waits() - hidden}`);
  await setHidden(page, false);
  await page.waitForFunction((before) => window.glyphdemo.stats().waits > before + 1, hidden);
  await page.close();
});

test('the page is its three files, what makes it work offline and install, and the README it ' +
     'links to; nothing fetched from elsewhere, small', () => {
  const files = fs.readdirSync(h.pageDir, {recursive: true}).sort();
  assert.deepEqual(files, ['README.md', 'glyphdemo.js', 'glyphdemo.wasm', 'glyphdemo.webmanifest',
                           'icons', 'icons/glyphdemo-192.png', 'icons/glyphdemo-32.png',
                           'icons/glyphdemo-512.png', 'index.html', 'sw.js']);
  const html = fs.readFileSync(path.join(h.pageDir, 'index.html'), 'utf8');
  assert.doesNotMatch(html, /(src|href)="(https?:)?\/\//);
  assert.doesNotMatch(html, /@[A-Z_]+@/, 'a value left unconfigured');
  let gzipped = 0;
  for (const name of files.filter((file) => file.includes('.') && file !== 'README.md')) {
    gzipped += zlib.gzipSync(fs.readFileSync(path.join(h.pageDir, name)), {level: 9}).length;
  }
  assert.ok(gzipped <= 300 * 1024, `${gzipped} bytes gzipped`);
});

test('Ctrl+F5 downloads the screenshot; the browser\'s own keys stay off the page', async () => {
  const {page} = await h.openPage(shared.browser, shared.server.url);
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+F5')]);
  assert.match(download.suggestedFilename(), /^glyphdemo-\d{8}-\d{6}\.png$/);
  const saved = fs.readFileSync(await download.path());
  assert.ok(saved.equals(await h.screenshotBytes(page)), 'the download is not screenshot()');
  // Keys the program takes are kept from the browser (F5 reload, Backspace, space scrolling, F1
  // help); keys it has no code for stay the browser's, and so does Tab, which leads to the
  // controls.
  await page.evaluate(() => {
    window.kept = {};
    window.addEventListener('keydown', (event) => { window.kept[event.code] = event.defaultPrevented; });
  });
  for (const key of ['F5', 'Backspace', 'Space', 'F1', 'F12', 'Tab']) await page.keyboard.press(key);
  assert.deepEqual(await page.evaluate(() => window.kept),
                   {F5: true, Backspace: true, Space: true, F1: true, F12: false, Tab: false});
  await page.close();
});
