// The page from the keyboard alone and for screen readers: the picture takes keys only while it
// has the focus, Tab leads round every control and back, a focused button takes its Enter, Pause
// and Restart work at any time, and an automated accessibility check finds nothing serious.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const AxeBuilder = require('@axe-core/playwright').default;
const h = require('./harness');

const shared = h.forTests();

// The focused element: its id, else its text; 'page' when it is none (Tab went past the last
// control, to where a browser's own controls would have it, before the page's first).
const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  if (element === document.body) return 'page';
  return element.id || element.textContent.trim();
});
const text = (page) => page.evaluate(() => window.glyphdemo.text());

test('Tab leads from the picture round every control and back; Shift+Tab the other way; keys ' +
     'reach the program only from the picture', async () => {
  const {page, errors} = await h.openPage(shared.browser, shared.server.url);
  assert.equal(await focused(page), 'picture', 'the picture has the focus at the start');
  const intro = await text(page);
  const round = [];
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press('Tab');
    const now = await focused(page);
    if (now === 'picture') break;
    if (now !== 'page') round.push(now);
  }
  assert.deepEqual(round, ['pause', 'restart', 'fullscreen', 'inspector', 'export-glyphs', 'script', 'adapter', 'README', 'Enter', 'Escape', 'Space',
                           'keyboard']);
  assert.equal(await focused(page), 'picture', 'Tab comes back to the picture');
  const back = [];
  for (let i = 0; i < 20 && back[back.length - 1] !== 'picture'; i++) {
    await page.keyboard.press('Shift+Tab');
    const now = await focused(page);
    if (now !== 'page') back.push(now);
  }
  assert.deepEqual(back, [...round].reverse().concat('picture'));
  // Keys typed on a control, Tab and Shift+Tab are no keys of the program's.
  await page.evaluate(() => window.glyphdemo.ready());
  assert.equal(await text(page), intro);
  assert.equal(JSON.parse(await page.evaluate(() => window.glyphdemo.state())).keysWaiting, 0);
  await page.keyboard.press('Enter');
  await page.evaluate(() => window.glyphdemo.ready());
  assert.notEqual(await text(page), intro, 'the picture has the focus again and takes its keys');
  assert.deepEqual(errors, []);
  await page.close();
});

test('Enter on a focused button presses it, not the demo: Pause stops the program, which costs ' +
     'nothing until it goes on; Restart starts afresh at any time', async () => {
  const reference = h.headless(['wait', 'screenshot introduction.png']);
  const intro = fs.readFileSync(path.join(reference.dir, 'introduction.png'));
  const {page, errors} = await h.openPage(shared.browser, shared.server.url);
  const stats = () => page.evaluate(() => window.glyphdemo.stats());
  const before = await text(page);
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'pause');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.title === 'glyphdemo - vga (paused)');
  assert.equal(await page.locator('#pause').getAttribute('aria-pressed'), 'true');
  assert.match(await page.locator('#keyhelp').textContent(), /Paused/);
  // Paused, the introduction's cursor stops blinking: no turns, no waits, no frames.
  await page.waitForTimeout(200);
  const paused = await stats();
  await page.waitForTimeout(1000);
  const still = await stats();
  assert.deepEqual([still.yields, still.waits, still.draws], [paused.yields, paused.waits, paused.draws]);
  assert.equal(await text(page), before, 'the Enter went to the button');
  // Alt+Pause goes on, from anywhere on the page.
  await page.keyboard.press('Alt+Pause');
  await page.waitForFunction(() => document.title === 'glyphdemo - vga');
  await page.waitForFunction((waits) => window.glyphdemo.stats().waits > waits + 2, still.waits);

  // Into the mouse section, then Restart from the keyboard: the introduction again.
  await page.locator('#picture').focus();
  await page.keyboard.press('Enter');
  await page.evaluate(() => window.glyphdemo.ready());
  assert.notEqual(await text(page), before);
  await page.locator('#restart').focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction((want) => window.glyphdemo.text() === want, before);
  await page.evaluate(() => window.glyphdemo.ready());
  assert.ok((await h.screenshotBytes(page)).equals(intro), 'Restart starts at the introduction');
  // Paused, Restart starts afresh too, and not paused.
  await page.keyboard.press('Alt+Pause');
  await page.waitForFunction(() => document.title === 'glyphdemo - vga (paused)');
  await page.locator('#restart').click();
  await page.waitForFunction(() => document.title === 'glyphdemo - vga');
  await page.evaluate(() => window.glyphdemo.ready());
  assert.ok((await h.screenshotBytes(page)).equals(intro));
  assert.deepEqual(errors, []);
  await page.close();
});

test('the keys line follows the screen; an accessibility check finds nothing serious, on a ' +
     'desktop and on a phone', async () => {
  const phone = [{width: 390, height: 844}, {isMobile: true, hasTouch: true}];
  for (const [viewport, device] of [[{width: 1024, height: 800}, {}], phone]) {
    const {page} = await h.openPage(shared.browser, shared.server.url, '', viewport, device);
    const keys = () => page.locator('#keyhelp').textContent();
    assert.match(await keys(), /^Any key/);
    const canvas = page.locator('#picture');
    assert.equal(await canvas.getAttribute('role'), 'application');
    assert.match(await canvas.getAttribute('aria-label'), /screen/);
    assert.equal(await page.locator('#status').getAttribute('role'), 'status');
    assert.equal(await page.locator('#reader').getAttribute('aria-live'), 'polite');
    const serious = async (where) => {
      const {violations} = await new AxeBuilder({page}).analyze();
      const found = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      assert.deepEqual(found.map((v) => `${v.id}: ${v.help}`), [], where);
    };
    await serious(`the introduction, ${viewport.width}x${viewport.height}`);
    for (const key of ['Enter', 'Space']) {
      await page.keyboard.press(key);
      await page.evaluate(() => window.glyphdemo.ready());
    }
    assert.match(await keys(), /Escape/, 'the grid says its keys');
    await serious(`the grid, ${viewport.width}x${viewport.height}`);
    await page.close();
  }
});
