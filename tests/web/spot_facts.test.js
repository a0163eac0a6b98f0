// The inspector on the page: a button and Ctrl+F12 show a panel of real text for the cell under
// the pointer (the masks that make the cursor on the grid), away from the pointer; the program
// and its pictures go on as without it; the glyphs' export downloads four files.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const shared = h.forTests();

async function toGrid(page) {
  for (const key of ['Enter', 'Space']) {
    await page.keyboard.press(key);
    await page.evaluate(() => window.glyphdemo.ready());
  }
}
// The page pixel at the centre of driver position (x, y) of the text modes' 640x200.
async function pointAt(page, x, y) {
  const box = await page.locator('#picture').boundingBox();
  return [Math.round(box.x + (x + 0.5) * box.width / 640 - 0.5),
          Math.round(box.y + (y + 0.5) * box.height / 200 - 0.5)];
}

test('the panel names the cell under the pointer and the masks that make the cursor',
     async () => {
  const {page, errors} = await h.openPage(shared.browser, shared.server.url, '',
                                          {width: 1280, height: 800});
  await toGrid(page);
  const panel = page.locator('#inspector-panel');
  assert.equal(await panel.isHidden(), true);
  const button = page.getByRole('button', {name: 'Inspector'});
  await button.click();
  assert.equal(await button.getAttribute('aria-pressed'), 'true');
  // Row 8, column 25 (upper left quadrant): the blank in the normal pair under the arrow E0h.
  await page.mouse.move(...await pointAt(page, 24 * 8, 7 * 8));
  await page.evaluate(() => window.glyphdemo.ready());
  await page.waitForFunction(() =>
    document.getElementById('inspector-panel').textContent.includes('Cell row 8  col 25'));
  const text = await panel.textContent();
  for (const want of ['Code 20h 32', 'Attr 17h: light grey on blue', 'Screen mask 0000h',
                      'Cursor mask 1EE0h', '(1720h AND 0000h)', 'XOR 1EE0h = 1EE0h',
                      'Redefined: 30, cursor E0h']) {
    assert.ok(text.includes(want), `the panel lacks ${want}:\n${text}`);
  }
  const facts = await page.evaluate(() => window.glyphdemo.inspect());
  assert.deepEqual([facts.cell.row, facts.cell.col, facts.mouse.after], [8, 25, 0x1EE0]);
  // The pointer on the left: the panel on the right, clear of the cell it describes.
  const [panelBox, pictureBox] = [await panel.boundingBox(), await page.locator('#picture').boundingBox()];
  assert.ok(panelBox.x > pictureBox.x + pictureBox.width / 2, 'the panel covers the cell');
  if (process.env.GLYPHDEMO_PAGE_SHOT) fs.writeFileSync(process.env.GLYPHDEMO_PAGE_SHOT, await page.screenshot());
  // Over the centre of the cross (row 13, column 40, right half of it in driver pixels): the
  // monogram, redefined, and the panel goes to the left.
  await page.mouse.move(...await pointAt(page, 39 * 8 + 7, 12 * 8));
  await page.waitForFunction(() =>
    document.getElementById('inspector-panel').textContent.includes('Code EBh 235'));
  assert.ok((await panel.textContent()).includes('Glyph 9x16, redefined'));
  // Ctrl+F12 hides it again.
  await page.keyboard.press('Control+F12');
  assert.equal(await panel.isHidden(), true);
  assert.equal(await button.getAttribute('aria-pressed'), 'false');
  assert.deepEqual(errors, []);
  await page.close();
});

test('with the inspector on the screens are the headless ones and the glyphs download',
     async () => {
  const reference = h.headless(['wait', 'key Enter', 'wait', 'key Space', 'wait', 'mouse 100 40',
                                'wait', 'screenshot grid.png']);
  const {page, errors} = await h.openPage(shared.browser, shared.server.url, '',
                                          {width: 1280, height: 800});
  await page.keyboard.press('Control+F12');
  await toGrid(page);
  await page.mouse.move(...await pointAt(page, 100, 40));
  await page.evaluate(() => window.glyphdemo.ready());
  assert.ok((await h.screenshotBytes(page)).equals(
      fs.readFileSync(path.join(reference.dir, 'grid.png'))), 'the grid is not the headless one');
  const downloads = [];
  page.on('download', (download) => downloads.push(download.suggestedFilename()));
  await page.getByRole('button', {name: 'Export glyphs'}).click();
  for (let i = 0; i < 50 && downloads.length < 4; i++) await page.waitForTimeout(100);
  assert.deepEqual(downloads.map((name) => name.replace(/^glyphdemo-\d{8}-\d{6}\./, '')).sort(),
                   ['glyphs.asm', 'glyphs.bdf', 'glyphs.png', 'glyphs.psf']);
  assert.deepEqual(errors, []);
  await page.close();
});
