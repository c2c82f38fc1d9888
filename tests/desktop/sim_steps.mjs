// Steps in the real window for the simulation checks and benchmarks: WebDriver helpers bound to
// one session, a school registered and signed in, and a probe that times the 3D pages' drawing.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { appPage } from './webdriver_client.mjs';

export { appPage };
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/**
 * Page-side probe, installed through `exec` once the page has loaded (the page is never reloaded):
 * the time of the last click on a PLAY button, of the first WebGL draw after it, the number of
 * animation frames that drew, and the WebGL renderer string.
 */
export const frameProbeScript = `if (!window.__simProbe) {
  const probe = { clickedAt: null, firstDrawAt: null, framesDrawn: 0, lastFrame: null, renderer: null };
  window.__simProbe = probe;
  document.addEventListener('click', (event) => {
    if (event.target.closest && event.target.closest('[data-ep-play]')) { probe.clickedAt = performance.now(); probe.firstDrawAt = null; }
  }, true);
  const rendererOf = (gl) => {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  };
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    for (const name of ['drawElements', 'drawArrays', 'drawElementsInstanced', 'drawArraysInstanced', 'drawRangeElements']) {
      const original = proto[name];
      if (!original) continue;
      proto[name] = function (...args) {
        const frame = document.timeline.currentTime;
        if (probe.clickedAt !== null && probe.firstDrawAt === null) { probe.firstDrawAt = performance.now(); probe.renderer = rendererOf(this); }
        if (frame !== probe.lastFrame) { probe.lastFrame = frame; probe.framesDrawn += 1; }
        return original.apply(this, args);
      };
    }
  }
}`;

/**
 * WebDriver steps on one session: clicks and typing go through the driver as a user's would.
 * `seconds` is how long a wait lasts when its caller names no time.
 */
export function steps(session, { seconds: defaultSeconds = 15 } = {}) {
  const until = async (what, check, seconds = defaultSeconds) => {
    for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
      if (await check()) return;
    }
    assert.fail(`timed out waiting for ${what}`);
  };
  const shown = (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]);
  const element = async (css) => (await session.call('POST', '/element', { using: 'css selector', value: css }))[ELEMENT];
  const click = async (css) => session.call('POST', `/element/${await element(css)}/click`, {});
  const type = async (css, text) => {
    const id = await element(css);
    await session.call('POST', `/element/${id}/clear`, {});
    await session.call('POST', `/element/${id}/value`, { text });
  };
  const dialogs = () => session.exec(`return [...document.querySelectorAll('body > .tessary-modal-overlay')]
    .map((o) => o.querySelector('.tessary-modal-message').textContent);`);
  const waitFor = (css, seconds) => until(css, () => shown(css), seconds);

  /** Acknowledges the dialogs now open (this machine's failed update check, for one). */
  const acknowledgeDialogs = async (seconds = 5) => {
    for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(200)) {
      if ((await dialogs()).length === 0) continue;
      await session.exec(`for (const b of document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack')) b.click();`);
      return;
    }
  };

  /** Opens the app, registers a school and signs its administrator in to the dashboard. */
  const registerAndSignIn = async ({ name, username, password, phone = '+91 98450 00000', email = 'office@school.example' }) => {
    await session.navigate(appPage);
    await waitFor('#loginForm', 30);
    await acknowledgeDialogs(10);
    await click('#registerSchoolLink');
    await waitFor('#registerSchoolForm');
    const fields = { regSchoolName: name, regPhone: phone, regEmail: email, regUsername: username, regPassword: password, regConfirmPassword: password };
    for (const [id, value] of Object.entries(fields)) await type(`#${id}`, value);
    await click('#registerSchoolForm button[type="submit"]');
    await until('the school code', async () => (await dialogs()).length === 1, 30);
    const code = (await dialogs())[0].match(/Your School Code: (TESSARY-\d{4})/)?.[1];
    assert.ok(code, 'registration gave no school code');
    await acknowledgeDialogs();
    await waitFor('#loginForm');
    await type('#schoolCode', code);
    await type('#username', username);
    await type('#password', password);
    await click('#loginForm button[type="submit"]');
    await waitFor('.dash-grid', 60);
    return code;
  };

  /** The probe's record now. */
  const probe = () => session.exec('return window.__simProbe;');

  return { until, shown, click, type, dialogs, waitFor, acknowledgeDialogs, registerAndSignIn, probe };
}
