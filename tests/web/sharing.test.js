// Sessions people share, on the page: a session recorded as a script replays headless to the
// same screen; the address opens a screen on an adapter and always says where the page is; the
// adapter menu switches the machine under the running program.
'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const shared = h.forTests();

// The page pointer over the text cell (row, col), 1-based.
async function pointAtCell(page, row, col) {
  const box = await page.locator('#picture').boundingBox();
  return {x: box.x + (col - 0.5) * box.width / 80, y: box.y + (row - 0.5) * box.height / 25};
}

async function moveTo(page, row, col) {
  const at = await pointAtCell(page, row, col);
  await page.mouse.move(at.x, at.y);
  await page.evaluate(() => window.glyphdemo.ready());
}

async function settle(page) {
  await page.evaluate(() => window.glyphdemo.ready());
}

// The script the page downloads when `stop` (an action) stops the recording.
async function downloadedScript(page, stop) {
  const [download] = await Promise.all([page.waitForEvent('download'), stop()]);
  assert.match(download.suggestedFilename(), /^glyphdemo-\d{8}-\d{6}\.script$/);
  return fs.readFileSync(await download.path(), 'utf8');
}

// The headless run of `script` with the options of its header, ended by a screenshot and a
// text dump: {png, text, code}.
function replay(script) {
  const options = /--script FILE (.*)/.exec(script)[1].split(' ');
  const run = h.headless([...script.trimEnd().split('\n'), 'screenshot end.png', 'text end.txt'],
                         options);
  return {png: fs.readFileSync(path.join(run.dir, 'end.png')),
          text: fs.readFileSync(path.join(run.dir, 'end.txt'), 'utf8'), code: run.code};
}

test('a session recorded on the page replays headless to the same text and picture',
     async () => {
  const {page, errors} = await h.openPage(shared.browser, shared.server.url);
  await page.locator('#script').click();
  await page.keyboard.press('Enter');
  await settle(page);
  await page.keyboard.press('Space');
  await settle(page);
  for (const [row, col] of [[8, 25], [18, 60], [5, 70]]) await moveTo(page, row, col);
  await page.mouse.down();
  await moveTo(page, 20, 30);
  await page.mouse.up();
  await settle(page);
  await page.keyboard.press('Escape');
  await settle(page);
  await moveTo(page, 6, 40);
  for (const button of ['left', 'right', 'left']) {
    await page.mouse.down({button});
    await settle(page);
    await page.mouse.up({button});
    await settle(page);
  }
  const script = await downloadedScript(page, () => page.keyboard.press('Control+F11'));
  assert.match(script, /^# glyphdemo: a session recorded in the page/);
  assert.match(script, /\nkey Esc\n/);
  assert.match(script, /\nclick right\n/);
  const replayed = replay(script);
  assert.equal(replayed.code, 3, 'the script ends with the program running');
  assert.equal(replayed.text, await page.evaluate(() => window.glyphdemo.text()));
  assert.ok(replayed.png.equals(await h.screenshotBytes(page)), 'not the page\'s picture');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the address opens a screen on an adapter, and says where the page is', async () => {
  const query = '?adapter=ega-mono&mono-colour=amber';
  const {page, errors} = await h.openPage(shared.browser, shared.server.url, query + '#medieval');
  const reference = h.headless(['wait', 'screenshot medieval.png'],
                               ['--adapter', 'ega-mono', '--mono-colour', 'amber',
                                '--start-at', 'medieval']);
  assert.ok((await h.screenshotBytes(page)).equals(
      fs.readFileSync(path.join(reference.dir, 'medieval.png'))), 'not the headless Medieval page');
  assert.equal(new URL(page.url()).hash, '#medieval');
  await page.keyboard.press('Enter');
  await settle(page);
  await page.waitForFunction(() => location.hash === '#8x14');
  const url = new URL(page.url());
  assert.equal(url.searchParams.get('adapter'), 'ega-mono');
  assert.equal(url.searchParams.get('mono-colour'), 'amber');
  assert.deepEqual(errors, []);
  await page.close();

  // A screen of none of the names: the command line's one line, with the list.
  const native = spawnSync(h.nativeBinary, ['--start-at=nowhere'], {encoding: 'utf8'});
  assert.equal(native.status, 2);
  const bad = await shared.browser.newPage();
  await bad.goto(shared.server.url + '#nowhere');
  await bad.waitForFunction(() => /glyphdemo:/.test(document.getElementById('status').textContent));
  assert.equal(await bad.locator('#status').textContent(),
               native.stderr.trim().replace(/ \(see --help\)$/, ''));
  assert.match(await bad.locator('#status').textContent(), /intro, mouse, grid, gallery/);
  await bad.close();
});

test('the adapter menu on the grid with the left button held shows what a fresh run shows',
     async () => {
  const {page, errors} = await h.openPage(shared.browser, shared.server.url, '#grid');
  await page.keyboard.press('Control+F11');
  await moveTo(page, 18, 60);
  await page.mouse.down();
  await settle(page);
  await page.locator('#adapter').selectOption('ega');
  await page.waitForFunction(() => document.title === 'glyphdemo - ega');
  await settle(page);
  assert.equal(new URL(page.url()).searchParams.get('adapter'), 'ega');
  assert.equal(new URL(page.url()).hash, '#grid');
  const state = JSON.parse(await page.evaluate(() => window.glyphdemo.state()));
  assert.equal(state.mouse.buttons, 1, 'the button is still held');
  // The button is held over the picture, which has the pointer: the key stops the recording.
  const script = await downloadedScript(page, () => page.keyboard.press('Control+F11'));
  assert.match(script, /--adapter ega/);
  const fresh = replay(script);
  assert.ok(fresh.png.equals(await h.screenshotBytes(page)), 'not the fresh run\'s picture');
  await page.mouse.up();
  assert.deepEqual(errors, []);
  await page.close();
});
