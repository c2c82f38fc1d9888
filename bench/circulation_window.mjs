// Run through bench/circulation_window.sh (inside Xvfb, isolated folders).
import { framesPerSecond, openLab, signInToCatalogue, startProgram } from '../tests/desktop/circulation_session.mjs';
import { rendererString, selectQuality } from './circulation_page.mjs';
import { cpuPerFrame, descendantCpu, loadText } from './process_cpu.mjs';

// A teacher reads the catalogue before pressing PLAY; the catalogue uses that time to load the lab.
const readingMs = Number(process.env.CATALOGUE_READING_MS ?? 2000);
const seconds = Number(process.env.SECONDS_PER_PRESET ?? 5);
// The first frames after opening still compile shaders and settle the page; they are not measured.
const settleMs = Number(process.env.SETTLE_MS ?? 3000);

const ui = await startProgram(process.env.PROGRAM, () => {});
try {
  await signInToCatalogue(ui);
  await new Promise((done) => setTimeout(done, readingMs));
  console.log(`circulation lab, real window (WebKitGTK under Xvfb), ${loadText()}`);
  const cpuBeforeOpen = descendantCpu();
  const firstFrame = await openLab(ui);
  const openCpu = cpuPerFrame(cpuBeforeOpen, descendantCpu(), 1).replace(' per frame', '');
  const run = (body) => ui.session.exec(`return (${body})();`);
  console.log(`  renderer: ${await run(rendererString)}`);
  console.log(`  open to first frame: ${Math.round(firstFrame)} ms (PLAY pressed ${readingMs} ms after the catalogue showed), ${openCpu}`);
  const measure = async (preset) => {
    await new Promise((done) => setTimeout(done, settleMs));
    const before = descendantCpu();
    const fps = await framesPerSecond(ui, seconds * 1000);
    const cost = cpuPerFrame(before, descendantCpu(), fps * seconds);
    return `${preset}: ${fps.toFixed(1)} fps over ${seconds} s, ${cost}`;
  };
  // Performance first: on a slow display its sustained low rate uses up the page's one downgrade
  // offer, so the quality preset is then measured as chosen.
  console.log(`  ${await measure('performance')}`);
  await run(selectQuality);
  const quality = await measure('quality');
  const after = await ui.session.exec("return document.getElementById('cvGfxQuality').value;");
  console.log(`  ${quality}${after === 'quality' ? '' : ' (the page switched back to performance during the run)'}`);
  console.log(`  ${loadText()}`);
} finally {
  await ui.stop();
}
