// The circulation lab in headless Chromium (SwiftShader) on tessary-harness: milliseconds from
// opening the lab to its first frame, frames per second over 5 s in each preset with the renderer
// string, and what ten visits leave behind. Figures only; nothing is checked.
//   TESSARY_BUILD_DIR=build-test node bench/circulation_browser.mjs
import { App } from '../ui/tests/e2e/fixture.js';
import { installSimCounters, openCatalogueAs } from '../ui/tests/e2e/simulations-support.js';
import { rendererString, selectQuality } from './circulation_page.mjs';

const framesPerSecond = (page, ms) => page.evaluate((ms) => new Promise((done) => {
  let frames = 0;
  const started = performance.now();
  const count = () => { frames += 1; performance.now() - started < ms ? requestAnimationFrame(count) : done(frames * 1000 / (performance.now() - started)); };
  requestAnimationFrame(count);
}), ms);

const openLab = (page) => page.evaluate(() => new Promise((done) => {
  const started = performance.now();
  document.querySelector('[data-ep-play="sci-ch2-ep1"]').click();
  const poll = () => (document.getElementById('hudHR')?.textContent === '72 BPM' ? done(performance.now() - started) : requestAnimationFrame(poll));
  poll();
}));

const app = new App({ open: false });
await app.start();
try {
  const { page } = app;
  await openCatalogueAs(app, 'benchheart', (p) => p.addInitScript(installSimCounters));
  console.log(`renderer: ${await page.evaluate(`(${rendererString})()`)}`);
  console.log(`open to first frame: ${Math.round(await openLab(page))} ms`);
  console.log(`performance: ${(await framesPerSecond(page, 5000)).toFixed(1)} fps over 5 s`);
  await page.evaluate(`(${selectQuality})()`);
  const quality = await framesPerSecond(page, 5000);
  const still = await page.inputValue('#cvGfxQuality');
  console.log(`quality: ${quality.toFixed(1)} fps over 5 s${still === 'quality' ? '' : ' (the page switched back to performance during the run)'}`);
  await page.selectOption('#cvGfxQuality', 'performance');
  for (let visit = 0; visit < 10; visit += 1) {
    await page.click('#backToSims');
    await page.waitForSelector('.sim-subject-tabs');
    await openLab(page);
  }
  await page.click('#backToSims');
  await page.waitForSelector('.sim-subject-tabs');
  await page.waitForTimeout(500);
  const left = await page.evaluate(() => window.__simCounters());
  console.log(`after ten visits: ${left.frames} frame requests, ${left.liveContexts} live WebGL contexts (of ${left.contextsCreated} made), listeners ${JSON.stringify(left.listeners)}`);
} finally {
  await app.stop();
}
