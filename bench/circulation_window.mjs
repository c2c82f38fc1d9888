// Run through bench/circulation_window.sh (inside Xvfb, isolated folders).
import { framesPerSecond, openLab, signInToCatalogue, startProgram } from '../tests/desktop/circulation_session.mjs';
import { rendererString, selectQuality } from './circulation_page.mjs';

const ui = await startProgram(process.env.PROGRAM, () => {});
try {
  await signInToCatalogue(ui);
  const firstFrame = await openLab(ui);
  const run = (body) => ui.session.exec(`return (${body})();`);
  console.log(`renderer: ${await run(rendererString)}`);
  console.log(`open to first frame: ${Math.round(firstFrame)} ms`);
  // Performance first: on a slow display its sustained low rate uses up the page's one downgrade
  // offer, so the quality preset is then measured as chosen.
  console.log(`performance: ${(await framesPerSecond(ui, 5000)).toFixed(1)} fps over 5 s`);
  await run(selectQuality);
  const quality = await framesPerSecond(ui, 5000);
  const after = await ui.session.exec("return document.getElementById('cvGfxQuality').value;");
  console.log(`quality: ${quality.toFixed(1)} fps over 5 s${after === 'quality' ? '' : ' (the page switched back to performance during the run)'}`);
} finally {
  await ui.stop();
}
