// Browser-test support for the update check: a page of the harness with the real stylesheet and
// bridge entry point but not the bundled start-up, with the update modules of the checkout loaded
// into it (as `window.update`), and the update-site stand-in on the port the build names.

import { after, before } from 'node:test';
import { createHash } from 'node:crypto';
import { mkdtempSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { App, appConfig, repoRoot } from './fixture.js';

const updatePagePath = '/__update_page__';

const updateModules = ['update/updateCheck.js', 'update/updateDialogs.js', 'app/dialog.js'];

/**
 * The port of the build's update host when it is this machine ("localhost:<port>"), else null:
 * only then can the native command reach the stand-in.
 */
export function standInPort(config = appConfig()) {
  const match = /^localhost:(\d+)$/.exec(config.updateSite.host);
  return match ? Number(match[1]) : null;
}

/** Why the stand-in tests cannot run with this build, or null when they can. */
export function standInUnavailable(config = appConfig()) {
  if (standInPort(config) !== null) return null;
  return `the build's update host is "${config.updateSite.host}"; build with -DTESSARY_UPDATE_HOST=localhost:<port> ` +
    '(scripts/test.sh does) so the native update commands can reach the stand-in';
}

/**
 * Starts the update-site stand-in on the build's port; a clear failure when that port is taken.
 * Its rules come from a file the test replaces with `site.setRules(rules)`.
 */
export async function startStandIn(port) {
  const { startUpdateSite } = await import(join(repoRoot, 'tests/stand-ins/update-site/server.mjs'));
  const dir = mkdtempSync(join(tmpdir(), 'tessary-update-rules-'));
  const rulesFile = join(dir, 'rules.json');
  writeFileSync(rulesFile, '[]');
  let site;
  try {
    site = await startUpdateSite({ port, rulesFile });
  } catch (error) {
    rmSync(dir, { recursive: true, force: true });
    if (error?.code === 'EADDRINUSE') {
      throw new Error(`port ${port} of the test build's update host is taken by another process; ` +
        'free it (or rebuild with another TESSARY_UPDATE_HOST port) and run again');
    }
    throw error;
  }
  let serial = 0;
  return Object.assign(site, {
    /** Replaces every rule at once (the stand-in reads the file on each request). */
    setRules(rules) {
      const next = join(dir, `rules-${serial++}.json`);
      writeFileSync(next, JSON.stringify(rules));
      renameSync(next, rulesFile);
    },
    async stopAll() {
      await site.stop();
      rmSync(dir, { recursive: true, force: true });
    },
  });
}

/**
 * Opens the update page: the served index.html without its module script, the update modules of
 * the checkout, and the update-site addresses of the build (the source module alone only knows
 * the default host). With `bridge: false` the page also lacks the bridge entry point, as a plain
 * browser preview does.
 */
export async function openUpdatePage(app, { bridge = true } = {}) {
  const origin = app.harness.origin;
  if (!app.updatePageRouted) {
    app.updatePageRouted = true;
    await app.page.route(`${origin}${updatePagePath}*`, async (route) => {
      const withBridge = !new URL(route.request().url()).searchParams.has('preview');
      const response = await route.fetch({ url: new URL('/', app.baseUrl).href });
      const scripts = withBridge ? /<script type="module"[^>]*><\/script>\s*/g : /<script\b[^>]*><\/script>\s*/g;
      await route.fulfill({ response, body: (await response.text()).replace(scripts, '') });
    });
    await app.sourceUrl('app/dialog.js');
  }
  const urls = [];
  for (const path of updateModules) urls.push(await app.sourceUrl(path));
  await app.open(bridge ? updatePagePath : `${updatePagePath}?preview`);
  await app.page.evaluate(async (moduleUrls) => {
    const update = {};
    for (const url of moduleUrls) Object.assign(update, await import(url));
    window.update = update;
  }, urls);
}

/**
 * Gives the calling test file one App on the update page, with the update-site stand-in on the
 * build's port when `standIn` is set (its CA handed to the harness as SSL_CERT_FILE). The stand-in
 * is `app.site`; `app.updateSite` (the fixture's answer to the page's own fetch) stays as well.
 */
export function useUpdateApp({ standIn = false } = {}) {
  const app = new App({ open: false });
  // One hook: top-level hooks of one file do not wait for each other.
  before(async () => {
    if (standIn) {
      app.site = await startStandIn(standInPort(app.config));
      app.options.beforeStart = () => (app.home.env.SSL_CERT_FILE = app.site.caFile);
    }
    await app.start();
    await openUpdatePage(app);
  });
  after(async () => {
    await app.stop();
    await app.site?.stopAll();
  });
  return app;
}

/** A manifest for the build's update site; fields override. */
export function manifestFor(app, fields = {}) {
  return {
    version: '9.9.9',
    type: 'patch',
    minVersion: '1.0.0',
    mandatory: false,
    message: 'Update to 9.9.9',
    downloadUrl: `https://www.${app.config.updateSite.host}/downloads/Tessary-9.9.9.exe`,
    sha256: 'PLACEHOLDER',
    ...fields,
  };
}

/**
 * A stand-in installer: a shell script, padded past the minimum installer size, that records its
 * arguments in `$HOME/installer-ran.txt`. Answers its path and SHA-256.
 */
export function writeInstaller(dir) {
  const script = '#!/bin/sh\nprintf "%s\\n" "$*" > "$HOME/installer-ran.txt"\nexit 0\n';
  const body = `${script}#${'x'.repeat(70_000)}\n`;
  const path = join(dir, 'installer.exe');
  writeFileSync(path, body);
  return { path, sha256: createHash('sha256').update(body).digest('hex') };
}

/** Runs an update-module function in the page without waiting for it (it may wait for a dialog). */
export function startInPage(app, name, ...args) {
  return app.page.evaluate(({ name, args }) => {
    window.updateRuns ??= [];
    const run = { done: false, error: null };
    window.updateRuns.push(run);
    Promise.resolve(window.update[name](...args)).then(
      () => (run.done = true),
      (error) => {
        run.error = String(error);
        run.done = true;
      },
    );
    return window.updateRuns.length - 1;
  }, { name, args });
}

/** Waits until a run started by `startInPage` has ended; answers its error text or null. */
export async function runEnded(app, index) {
  await app.page.waitForFunction((i) => window.updateRuns[i].done, index);
  return app.page.evaluate((i) => window.updateRuns[i].error, index);
}

/** The visible text of the topmost dialog's message. */
export function topMessage(app) {
  return app.page.locator('.tessary-modal-overlay').last().locator('.tessary-modal-message').innerText();
}
