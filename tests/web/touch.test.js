// The page on a phone, upright and on its side: the whole demo walked with fingers alone (the key
// bar, the soft keyboard's field, taps, a drag and a two-finger tap on the picture) shows the
// headless runner's screens, and the screen reader's text is the text dump on each.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const shared = h.forTests();

const kPhone = {isMobile: true, hasTouch: true, deviceScaleFactor: 3};
const kViewports = [['upright', {width: 390, height: 844}], ['on its side', {width: 844, height: 390}]];

// Each step with the script lines that do the same headless. `shot` marks a screen to compare.
// A tap is a click where it lands (the program sees the press and then the release, as the grid
// shows: its read-out changes only with a move or a button held); a drag presses the left button
// where it is seen as a drag (here: its one move, onto the cell) and releases it when the finger
// lifts; two fingers click the right button where the first lands.
const kWalk = [
  [['wait'], ['wait']], [['shot', 'introduction']],
  [['key', 'Enter'], ['key Enter']], [['wait'], ['wait']], [['shot', 'mouse-explanation']],
  [['type', 'g'], ['key g']], [['wait'], ['wait']],
  [['tap', 8, 25], ['cell 8 25', 'wait', 'press left', 'wait', 'release left']], [['wait'], ['wait']],
  [['shot', 'grid-upper-left']],
  [['drag', 18, 60], ['cell 18 60', 'press left']], [['wait'], ['wait']], [['shot', 'grid-button-held']],
  [['lift'], ['release left']], [['wait'], ['wait']],
  [['key', 'Escape'], ['key Esc']], [['wait'], ['wait']],
  [['tap', 6, 40], ['cell 6 40', 'wait', 'press left', 'wait', 'release left']], [['wait'], ['wait']],
  [['two', 6, 40], ['press right', 'wait', 'release right']], [['wait'], ['wait']], [['shot', 'gallery']],
  [['key', 'Escape'], ['key Esc']], [['wait'], ['wait']], [['shot', 'fonts-introduction']],
  [['key', 'Enter'], ['key Enter']], [['wait'], ['wait']], [['shot', 'font-medieval']],
  [['key', 'Space'], ['key Space']], [['wait'], ['wait']], [['shot', 'font-8x14']],
  [['type', 'a'], ['key a']], [['wait'], ['wait']], [['shot', 'font-8x8']],
  [['typeEnter'], ['key Enter']], [['wait'], ['wait']], [['shot', 'fonts-note']],
  [['key', 'Enter'], ['key Enter']], [['wait'], ['wait']], [['shot', 'closing']],
];

function scriptOf(walk) {
  const lines = [];
  for (const [[what, name], script] of walk) {
    if (what === 'shot') lines.push(`screenshot ${name}.png`, `text ${name}.txt`);
    else lines.push(...script);
  }
  return lines;
}

// The page point over the centre of text cell (row, col) of the 80x25 screen.
async function cellPoint(page, row, col) {
  const box = await page.locator('#picture').boundingBox();
  return {x: box.x + (col - 0.5) * box.width / 80, y: box.y + (row - 0.5) * box.height / 25};
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({x, y, id, radiusX: 4, radiusY: 4, force: 1})),
  });
}

async function act(page, cdp, step) {
  const [what, ...args] = step;
  if (what === 'wait') return page.evaluate(() => window.glyphdemo.ready());
  if (what === 'key') return page.getByRole('button', {name: args[0], exact: true}).tap();
  if (what === 'type' || what === 'typeEnter') {
    // The soft keyboard opens on its button; its field has the focus while it is open.
    if (!await page.locator('#typing').evaluate((field) => field === document.activeElement)) {
      await page.getByRole('button', {name: /keyboard/i}).tap();
    }
    return what === 'type' ? page.keyboard.type(args[0]) : page.keyboard.press('Enter');
  }
  if (what === 'tap') {
    const at = await cellPoint(page, args[0], args[1]);
    return page.touchscreen.tap(at.x, at.y);
  }
  if (what === 'drag') {
    const from = await page.evaluate(() => JSON.parse(window.glyphdemo.state()).mouse);
    const start = await cellPoint(page, from.row, from.col), end = await cellPoint(page, args[0], args[1]);
    await touch(cdp, 'touchStart', [[start.x, start.y]]);
    return touch(cdp, 'touchMove', [[end.x, end.y]]);
  }
  if (what === 'lift') return touch(cdp, 'touchEnd', []);
  if (what === 'two') {
    const at = await cellPoint(page, args[0], args[1]);
    await touch(cdp, 'touchStart', [[at.x, at.y], [at.x + 40, at.y]]);
    return touch(cdp, 'touchEnd', []);
  }
  throw new Error(`unknown step ${what}`);
}

for (const [name, viewport] of kViewports) {
  test(`on a phone ${name}, fingers alone walk the whole demo through the headless runner's ` +
       'screens, the screen reader\'s text the text dump on each', async () => {
    const reference = h.headless(scriptOf(kWalk));
    assert.equal(reference.code, 0, reference.stderr);
    const {page, errors} = await h.openPage(shared.browser, shared.server.url, '', viewport, kPhone);
    const cdp = await page.context().newCDPSession(page);
    // The picture as large as fits at 4:3, the key bar in view.
    const box = await page.locator('#picture').boundingBox();
    const area = await page.locator('#screen').boundingBox();
    assert.ok(Math.abs(box.width * 3 - box.height * 4) < 4, `not 4:3: ${JSON.stringify(box)}`);
    assert.ok(box.width >= area.width - 1 || box.height >= area.height - 1, 'not as large as fits');
    assert.ok(box.width >= (viewport.width > viewport.height ? 0.6 : 0.99) * viewport.width ||
              box.height >= 0.99 * viewport.height, `small: ${JSON.stringify(box)} in ${name}`);
    for (const key of await page.locator('#keys button').all()) {
      const keyBox = await key.boundingBox();
      assert.ok(keyBox.y >= 0 && keyBox.y + keyBox.height <= viewport.height &&
                keyBox.height >= 44, `${await key.textContent()}: ${JSON.stringify(keyBox)}`);
    }
    for (const [step] of kWalk) {
      if (step[0] !== 'shot') {
        await act(page, cdp, step);
        continue;
      }
      const read = (ext) => fs.readFileSync(path.join(reference.dir, step[1] + ext));
      const want = read('.png');
      assert.ok((await h.screenshotBytes(page)).equals(want), `${step[1]}: not the headless screenshot`);
      const shown = await h.canvasUntil(page, want, (c) => c.differ === 0);
      assert.equal(shown.differ, 0, `${step[1]}: the canvas differs in ${JSON.stringify(shown.box)}`);
      const text = read('.txt').toString('utf8');
      assert.equal(await page.evaluate(() => window.glyphdemo.text()), text, step[1]);
      await page.waitForFunction((want) => document.getElementById('reader').textContent === want, text);
    }
    assert.match(await page.title(), /finished/);
    // A tap of the key bar after the end starts the demo afresh.
    await page.getByRole('button', {name: 'Space', exact: true}).tap();
    await page.evaluate(() => window.glyphdemo.ready());
    assert.equal(JSON.parse(await page.evaluate(() => window.glyphdemo.state())).ended, false);
    assert.doesNotMatch(await page.title(), /finished/);
    // Nothing scrolled or zoomed on the way.
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
    assert.deepEqual(errors, []);
    await page.close();
  });
}
