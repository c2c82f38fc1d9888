// Steps shared by desktop checks that drive a page of the real program through script: waiting,
// clicking from a later task, filling fields, reading and closing message dialogs, screenshots,
// the school database, and a new school registered and signed in.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { appPage, EnvironmentError } from './webdriver_client.mjs';

/** Polls `check` until it answers true; fails the test naming `what` when the seconds run out. */
export async function until(what, check, seconds = 30) {
  for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(150)) {
    if (await check()) return;
  }
  assert.fail(`timed out waiting for ${what}`);
}

/** Runs SQL on the program's database file with the sqlite3 tool; answers rows. */
export function sqlite(dbFile, sql) {
  const r = spawnSync('sqlite3', ['-bail', '-json', '-cmd', '.timeout 5000', dbFile], { input: sql, encoding: 'utf8' });
  if (r.error) throw new EnvironmentError(`cannot run sqlite3 (package sqlite3): ${r.error.message}`);
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : [];
}

/**
 * The page steps of the WebDriver session of `program` (read at each step, so the steps can be
 * made before the session starts). Clicks run from a later task, so a click that opens a modal
 * dialog never holds up the driver; filled fields get an input event as typing gives.
 * `screenshot(name)` writes `<prefix><name>.png` into the output folder once two frames are drawn.
 */
export function pageSteps(program, { outputDir, prefix }) {
  const session = {
    navigate: (url) => program.session.navigate(url),
    exec: (body, args) => program.session.exec(body, args),
    execAsync: (body, args) => program.session.execAsync(body, args),
    screenshot: () => program.session.screenshot(),
  };
  const steps = {
    ...session,
    shown: (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]),
    waitFor: (css, seconds) => until(css, () => steps.shown(css), seconds),
    // The element is looked up first: a click on nothing fails here, not as a later time-out.
    async click(css) {
      const found = await session.exec(`const element = document.querySelector(arguments[0]);
        if (!element) return false;
        setTimeout(() => element.click(), 0);
        return true;`, [css]);
      assert.equal(found, true, `nothing to click at ${css}`);
    },
    fill: (values) =>
      session.exec(`for (const [id, value] of Object.entries(arguments[0])) {
        const field = document.getElementById(id);
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }`, [values]),
    messages: () => session.exec(`return [...document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-message')].map((m) => m.textContent);`),
    acknowledge: () => session.exec(`for (const b of document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack')) b.click();`),
    async screenshot(name) {
      // Two frames, so the last change is painted; a machine that holds frames back gets the
      // picture after a few seconds all the same (the checks come before it).
      await session.execAsync(`const done = arguments[arguments.length - 1];
        const late = setTimeout(() => done(false), 5000);
        requestAnimationFrame(() => requestAnimationFrame(() => { clearTimeout(late); done(true); }));`);
      await sleep(300);
      writeFileSync(join(outputDir, `${prefix}${name}.png`), await session.screenshot());
    },
  };
  return steps;
}

/**
 * Opens the interface, registers a school, signs its administrator in and waits for the
 * dashboard. Answers the school's code.
 */
export async function registerAndSignIn(steps, school) {
  await steps.navigate(appPage);
  await steps.waitFor('#loginForm');
  await sleep(1500);
  await steps.acknowledge(); // the start-up update check has no update site here
  await steps.click('#registerSchoolLink');
  await steps.waitFor('#registerSchoolForm');
  await steps.fill({
    regSchoolName: school.name, regPhone: school.phone, regEmail: school.email, regUsername: school.username,
    regPassword: school.password, regConfirmPassword: school.password,
  });
  await steps.click('#registerSchoolForm button[type="submit"]');
  await until('the school code', async () => (await steps.messages()).some((m) => m.startsWith('Your School Code:')));
  const code = (await steps.messages()).join('\n').match(/TESSARY-\d{4}/)[0];
  await steps.acknowledge();
  await steps.waitFor('#loginForm');
  await steps.fill({ schoolCode: code, username: school.username, password: school.password });
  await steps.click('#loginForm button[type="submit"]');
  await steps.waitFor('.dash-grid');
  return code;
}
