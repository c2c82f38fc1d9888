// Drives the real program to the circulation lab: a new school registered and signed in, the
// catalogue, the lab. Shared by the desktop test and the lab's frame-rate benchmark.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { Driver } from './webdriver_client.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const page = 'tessary://localhost/index.html';
const school = { name: 'Hillview School', phone: '+91 98450 55555', email: 'office@hillview.example', username: 'hillview_admin' };
const password = 'Red-Kite-2026';

export async function until(what, check, seconds = 30) {
  for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    if (await check()) return;
  }
  assert.fail(`timed out waiting for ${what}`);
}

/** The program under WebKitWebDriver, with helpers for the page. */
export async function startProgram(binary, log) {
  const driver = await Driver.forProgram(log);
  const session = await driver.session(binary);
  await session.setScriptTimeout(60000);
  const element = async (css) => (await session.call('POST', '/element', { using: 'css selector', value: css }))[ELEMENT];
  const ui = {
    driver,
    session,
    shown: (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]),
    waitFor: (css, seconds) => until(css, () => ui.shown(css), seconds),
    click: async (css) => session.call('POST', `/element/${await element(css)}/click`, {}),
    type: async (css, text) => {
      const id = await element(css);
      await session.call('POST', `/element/${id}/clear`, {});
      await session.call('POST', `/element/${id}/value`, { text });
    },
    text: (css) => session.exec('return document.querySelector(arguments[0])?.textContent ?? null;', [css]),
    dialogs: () => session.exec("return [...document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-message')].map((m) => m.textContent);"),
    async stop() {
      try {
        await session.end();
      } finally {
        await driver.stop();
      }
    },
  };
  return ui;
}

/** Registers a school, signs its administrator in and opens the catalogue. */
export async function signInToCatalogue(ui) {
  await ui.session.navigate(page);
  await ui.waitFor('#loginForm');
  // No update site here: the start-up check says so once.
  for (let end = Date.now() + 10000; Date.now() < end; await sleep(200)) {
    if ((await ui.dialogs()).length === 0) continue;
    await ui.click('.tessary-modal-btn-ack');
    break;
  }
  await ui.click('#registerSchoolLink');
  await ui.waitFor('#registerSchoolForm');
  for (const [id, value] of [['#regSchoolName', school.name], ['#regPhone', school.phone], ['#regEmail', school.email],
    ['#regUsername', school.username], ['#regPassword', password], ['#regConfirmPassword', password]]) await ui.type(id, value);
  await ui.click('#registerSchoolForm button[type="submit"]');
  await until('the school code', async () => (await ui.dialogs()).length === 1);
  const [message] = await ui.dialogs();
  const code = message.match(/TESSARY-\d{4}/)?.[0];
  assert.ok(code, message);
  await ui.click('.tessary-modal-btn-ack');
  await ui.waitFor('#loginForm');
  await ui.type('#schoolCode', code);
  await ui.type('#username', school.username);
  await ui.type('#password', password);
  await ui.click('#loginForm button[type="submit"]');
  await ui.waitFor('.dash-grid', 60);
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
