// Drives the real program to the circulation lab: a new school registered and signed in, the
// catalogue, the lab. Shared by the desktop test and the lab's frame-rate benchmark.
import { steps } from './sim_steps.mjs';
import { Driver, stepTimeoutMs } from './webdriver_client.mjs';

const school = { name: 'Hillview School', phone: '+91 98450 55555', email: 'office@hillview.example', username: 'hillview_admin', password: 'Red-Kite-2026' };

export { until } from './school_steps.mjs';

/** The program under WebKitWebDriver, with helpers for the page. */
export async function startProgram(binary, log) {
  const driver = await Driver.forProgram(log);
  const session = await driver.session(binary);
  await session.setScriptTimeout(stepTimeoutMs);
  return {
    driver,
    session,
    ...steps(session, { seconds: 30 }),
    text: (css) => session.exec('return document.querySelector(arguments[0])?.textContent ?? null;', [css]),
    async stop() {
      try {
        await session.end();
      } finally {
        await driver.stop();
      }
    },
  };
}

/** Registers a school, signs its administrator in and opens the catalogue. */
export async function signInToCatalogue(ui) {
  await ui.registerAndSignIn(school);
  await ui.click('#navSimulations');
  await ui.waitFor('.sim-subject-tabs');
}

/**
 * Opens the lab from its catalogue card and answers the milliseconds from the click to the first
 * frame that showed the model's readings (the heart drawn in the same frame).
 */
export async function openLab(ui) {
  return ui.session.execAsync(`const done = arguments[arguments.length - 1];
    const started = performance.now();
    document.querySelector('[data-ep-play="sci-ch2-ep1"]').click();
    const poll = () => document.getElementById('hudHR')?.textContent === '72 BPM' ? done(performance.now() - started) : requestAnimationFrame(poll);
    poll();`);
}

/** Frames the page drew per second over `ms` milliseconds. */
export function framesPerSecond(ui, ms) {
  return ui.session.execAsync(`const done = arguments[arguments.length - 1];
    let frames = 0;
    const started = performance.now();
    const count = () => { frames += 1; performance.now() - started < ${ms} ? requestAnimationFrame(count) : done(frames * 1000 / (performance.now() - started)); };
    requestAnimationFrame(count);`);
}
