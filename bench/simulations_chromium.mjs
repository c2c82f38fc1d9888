// The vacuum-drop lab in headless Chromium on tessary-harness: time from clicking PLAY to the
// first WebGL draw (first visit, which loads the 3D chunk, and later visits), frames drawn in
// 5 s of a running drop, and the renderer string. Figures only. Run through bench/simulations.sh.
import { App } from '../ui/tests/e2e/fixture.js';
import { openCatalogueAs } from '../ui/tests/e2e/simulations-support.js';
import { frameProbeScript } from '../tests/desktop/sim_steps.mjs';

const visits = Number(process.env.VISITS ?? 5);
const app = new App({ open: false });
await app.start();
try {
  const { page } = app;
  await openCatalogueAs(app, 'benchadmin', (p) => p.addInitScript(frameProbeScript));

  const firstFrames = [];
  for (let visit = 0; visit < visits; visit += 1) {
    await page.click('[data-ep-play="sci-ch1-ep1"]');
    await page.waitForFunction(() => window.__simProbe.firstDrawAt !== null, null, { timeout: 60000 });
    firstFrames.push(await page.evaluate(() => window.__simProbe.firstDrawAt - window.__simProbe.clickedAt));
    if (visit < visits - 1) {
      await page.click('#backToSims');
      await page.waitForSelector('.sim-subject-tabs');
    }
  }
  await page.click('#startDrop');
  const start = await page.evaluate(() => window.__simProbe.framesDrawn);
  await page.waitForTimeout(5000);
  const { framesDrawn, renderer } = await page.evaluate(() => window.__simProbe);
  const later = firstFrames.slice(1).sort((a, b) => a - b);
  console.log(`headless Chromium, renderer: ${renderer}`);
  console.log(`  PLAY → first frame, first visit: ${firstFrames[0].toFixed(0)} ms`);
  if (later.length) console.log(`  PLAY → first frame, later visits (median of ${later.length}): ${later[Math.floor(later.length / 2)].toFixed(0)} ms`);
  console.log(`  frames drawn in 5 s of a drop: ${framesDrawn - start} (${((framesDrawn - start) / 5).toFixed(1)} fps)`);
} finally {
  await app.stop();
}
