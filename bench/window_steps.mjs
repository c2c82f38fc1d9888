// What the real-window benchmarks do in the page through WebDriver: wait for an element, click,
// type, close the messages that are open, and register a school and sign in.
import { setTimeout as sleep } from 'node:timers/promises';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** The steps over one WebDriver session of the program. */
export function windowSteps(session) {
  const shown = (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]);
  async function waitFor(css, seconds = 60) {
    for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) if (await shown(css)) return;
    throw new Error(`timed out waiting for ${css}`);
  }
  async function element(css) {
    return (await session.call('POST', '/element', { using: 'css selector', value: css }))[ELEMENT];
  }
  const click = async (css) => session.call('POST', `/element/${await element(css)}/click`, {});
  async function type(css, text) {
    const id = await element(css);
    await session.call('POST', `/element/${id}/clear`, {});
    await session.call('POST', `/element/${id}/value`, { text });
  }
  const closeDialogs = () =>
    session.exec("document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack').forEach((b) => b.click());");
  /** From the sign-in page: registers a school and closes the message with its code. */
  async function registerSchool({ name, phone, email, username, password }) {
    await click('#registerSchoolLink');
    await waitFor('#registerSchoolForm');
    for (const [id, value] of [['regSchoolName', name], ['regPhone', phone], ['regEmail', email], ['regUsername', username], ['regPassword', password], ['regConfirmPassword', password]]) {
      await type(`#${id}`, value);
    }
    await click('#registerSchoolForm button[type="submit"]');
    await waitFor('body > .tessary-modal-overlay');
    await closeDialogs();
    await waitFor('#loginForm');
  }
  /** Signs the school's administrator in and waits for the dashboard. */
  async function signIn(code, username, password) {
    await type('#schoolCode', code);
    await type('#username', username);
    await type('#password', password);
    await click('#loginForm button[type="submit"]');
    await waitFor('.dash-grid');
  }
  return { shown, waitFor, element, click, type, closeDialogs, registerSchool, signIn };
}
