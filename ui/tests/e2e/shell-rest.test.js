// A page at rest: after a while without input every animation (the scan line) stops where it is,
// and the next input starts it again.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { waitForPage } from './signin-support.js';

const app = useApp();
const scanLine = (page) =>
  page.evaluate(() => ({
    atRest: document.documentElement.classList.contains('at-rest'),
    playState: getComputedStyle(document.querySelector('.scanline')).animationPlayState,
  }));

app.test('the scan line stops after a while without input and runs again on input', async ({ page }) => {
  await waitForPage(page, 'login');
  await page.mouse.move(10, 10);
  assert.deepEqual(await scanLine(page), { atRest: false, playState: 'running' });
  await page.waitForFunction(() => document.documentElement.classList.contains('at-rest'), null, { timeout: 60000 });
  assert.deepEqual(await scanLine(page), { atRest: true, playState: 'paused' });
  await page.mouse.move(200, 200);
  assert.deepEqual(await scanLine(page), { atRest: false, playState: 'running' });
});
