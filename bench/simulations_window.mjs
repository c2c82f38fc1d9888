// The vacuum-drop lab in the real window (run inside Xvfb by bench/simulations.sh): time from
// clicking PLAY to the first WebGL draw, first visit and later visits, frames drawn in 5 s of a
// running drop with the CPU milliseconds each frame cost, and the renderer string. Figures only.
import { setTimeout as sleep } from 'node:timers/promises';

import { frameProbeScript, steps } from '../tests/desktop/sim_steps.mjs';
import { Driver } from '../tests/desktop/webdriver_client.mjs';
import { cpuPerFrame, descendantCpu, loadText } from './process_cpu.mjs';

const visits = Number(process.env.VISITS ?? 5);
// A teacher reads the catalogue before pressing PLAY; the catalogue uses that time to load the labs.
const readingMs = Number(process.env.CATALOGUE_READING_MS ?? 2000);
const driver = await Driver.start({ env: { ...process.env, TESSARY_AUTOMATION: '1' } });
const session = await driver.session(process.env.PROGRAM);
try {
  await session.setScriptTimeout(20000);
  const ui = steps(session);
  await ui.registerAndSignIn({ name: 'Bench School', username: 'bench_admin', password: 'Bench-Pass-2026' });
  await session.exec(frameProbeScript);
  await ui.click('#navSimulations');
  await ui.waitFor('.sim-subject-tabs');
  await sleep(readingMs);
  const loadAtStart = loadText();

  const firstFrames = [];
  const firstFrameCpu = [];
  for (let visit = 0; visit < visits; visit += 1) {
    const cpuBefore = descendantCpu();
    await ui.click('[data-ep-play="sci-ch1-ep1"]');
    await ui.until('the first frame', async () => (await session.exec('return window.__simProbe.firstDrawAt;')) !== null, 60);
    firstFrameCpu.push(cpuPerFrame(cpuBefore, descendantCpu(), 1).replace(' per frame', ''));
    firstFrames.push(await session.exec('return window.__simProbe.firstDrawAt - window.__simProbe.clickedAt;'));
    if (visit < visits - 1) {
      await ui.click('#backToSims');
      await ui.waitFor('.sim-subject-tabs');
    }
  }
  await ui.click('#startDrop');
  const start = await session.exec('return window.__simProbe.framesDrawn;');
  const cpuBefore = descendantCpu();
  await sleep(5000);
  const cpuAfter = descendantCpu();
  const { framesDrawn, renderer } = await session.exec('return window.__simProbe;');
  const later = firstFrames.slice(1).sort((a, b) => a - b);
  console.log(`real window (WebKitGTK under Xvfb), renderer: ${renderer}, ${loadAtStart}`);
  console.log(`  PLAY → first frame, first visit: ${firstFrames[0].toFixed(0)} ms (PLAY pressed ${readingMs} ms after the catalogue showed), ${firstFrameCpu[0]}`);
  if (visits > 1) console.log(`  CPU to the first frame, later visits: ${firstFrameCpu.slice(1).map((c) => c.split(' ')[0]).join(', ')} ms`);
  if (later.length) console.log(`  PLAY → first frame, later visits (median of ${later.length}): ${later[Math.floor(later.length / 2)].toFixed(0)} ms`);
  console.log(`  frames drawn in 5 s of a drop: ${framesDrawn - start} (${((framesDrawn - start) / 5).toFixed(1)} fps), ${cpuPerFrame(cpuBefore, cpuAfter, framesDrawn - start)}`);
  console.log(`  ${loadText()}`);
} finally {
  await session.end().catch(() => {});
  await driver.stop();
}
