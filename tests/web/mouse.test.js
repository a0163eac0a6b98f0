// The mouse in the page: the driver under the host pointer over the picture and over the bars,
// the program's answer in each quadrant, held buttons, the host pointer hidden.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const shared = h.forTests();

const kToGrid = ['wait', 'key Enter', 'wait', 'key Space', 'wait'];

async function toGrid(page) {
  for (const key of ['Enter', 'Space']) {
    await page.keyboard.press(key);
    await page.evaluate(() => window.glyphdemo.ready());
  }
}
async function mouseState(page) {
  return JSON.parse(await page.evaluate(() => window.glyphdemo.state())).mouse;
}
// The driver position the window's rule gives for the page pixel (px, py): its centre, scaled
// from the picture's rectangle to the driver's 640x200, held inside.
function expected(box, px, py) {
  const axis = (at, start, length, range) =>
    Math.min(range - 1, Math.max(0, Math.floor((at + 0.5 - start) * range / length)));
  return {x: axis(px, box.x, box.width, 640), y: axis(py, box.y, box.height, 200)};
}

test('the driver follows the pointer over the picture and holds the edge over the bars',
     async () => {
  // Bars left and right, then above and below (upright, the picture has the width and no bars).
  for (const viewport of [{width: 1600, height: 632}, {width: 1000, height: 900}]) {
    const {page, errors} = await h.openPage(shared.browser, shared.server.url, '', viewport);
    await toGrid(page);
    const box = await page.locator('#picture').boundingBox();
    const area = await page.locator('#screen').boundingBox();
    const right = box.x + box.width - 1, bottom = box.y + box.height - 1;
    const cases = [
      ['top left pixel', box.x, box.y], ['bottom right pixel', right, bottom],
      ['upper left quadrant', box.x + box.width * 0.2, box.y + box.height * 0.3],
      ['upper right quadrant', box.x + box.width * 0.8, box.y + box.height * 0.2],
      ['lower left quadrant', box.x + box.width * 0.1, box.y + box.height * 0.9],
      ['lower right quadrant', box.x + box.width * 0.7, box.y + box.height * 0.6],
      ['area corner', area.x, area.y],
      ['far area corner', area.x + area.width - 1, area.y + area.height - 1],
      ['bar beside the middle', box.x > area.x ? area.x + 2 : box.x + box.width / 2,
       box.y > area.y ? area.y + 2 : box.y + box.height / 2],
    ];
    for (const [name, px, py] of cases) {
      const x = Math.round(px), y = Math.round(py);
      await page.mouse.move(x, y);
      await page.evaluate(() => window.glyphdemo.ready());
      const mouse = await mouseState(page);
      const want = expected(box, x, y);
      assert.deepEqual({x: mouse.x, y: mouse.y}, want, `${name} at ${x},${y} in ${viewport.width}x${viewport.height}`);
      assert.deepEqual({row: mouse.row, col: mouse.col},
                       {row: Math.floor(want.y / 8) + 1, col: Math.floor(want.x / 8) + 1}, name);
    }
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('in each quadrant the grid shows what the headless runner shows there', async () => {
  const points = [[100, 40], [540, 40], [100, 160], [540, 160]];
  const lines = [...kToGrid];
  points.forEach(([x, y], i) => lines.push(`mouse ${x} ${y}`, 'wait', `screenshot q${i}.png`));
  const reference = h.headless(lines);
  assert.equal(reference.code, 3, reference.stderr);  // the script ends before the program
  const {page} = await h.openPage(shared.browser, shared.server.url, '', {width: 1280, height: 992});
  await toGrid(page);
  const box = await page.locator('#picture').boundingBox();
  for (const [i, [x, y]] of points.entries()) {
    await page.mouse.move(Math.round(box.x + (x + 0.5) * box.width / 640 - 0.5),
                          Math.round(box.y + (y + 0.5) * box.height / 200 - 0.5));
    await page.evaluate(() => window.glyphdemo.ready());
    assert.deepEqual(await mouseState(page).then((m) => [m.x, m.y]), [x, y]);
    const want = fs.readFileSync(path.join(reference.dir, `q${i}.png`));
    assert.ok((await h.screenshotBytes(page)).equals(want), `quadrant ${i}: not the headless picture`);
  }
  await page.close();
});

test('buttons are held while pressed, and the host pointer hides behind the program\'s cursor',
     async () => {
  const {page} = await h.openPage(shared.browser, shared.server.url);
  const cursor = () => page.locator('#picture').evaluate((canvas) => getComputedStyle(canvas).cursor);
  // The introduction shows no mouse cursor: the host pointer stays.
  assert.equal((await mouseState(page)).visible, false);
  assert.notEqual(await cursor(), 'none');
  await toGrid(page);
  assert.equal((await mouseState(page)).visible, true);
  assert.equal(await cursor(), 'none');
  const box = await page.locator('#picture').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (const [button, bits] of [['left', 1], ['right', 2], ['middle', 4]]) {
    await page.mouse.down({button});
    await page.evaluate(() => window.glyphdemo.ready());
    assert.equal((await mouseState(page)).buttons, bits, `${button} held`);
    await page.mouse.up({button});
    await page.evaluate(() => window.glyphdemo.ready());
    assert.equal((await mouseState(page)).buttons, 0, `${button} released`);
  }
  await page.close();

  // Without a mouse driver the host pointer is never hidden.
  const {page: plain} = await h.openPage(shared.browser, shared.server.url, '?mouse=0');
  const state = JSON.parse(await plain.evaluate(() => window.glyphdemo.state()));
  assert.equal(state.mouse.installed, false);
  await toGrid(plain);
  assert.notEqual(await plain.locator('#picture').evaluate((c) => getComputedStyle(c).cursor), 'none');
  await plain.close();
});
