// Browser-test fixture: one `tessary-harness http` (the real core, the embedded interface) with
// its own data folders, and headless Chromium on its page. Each test file gets a fresh set.
//
//   import { useApp } from './fixture.js';
//   const app = useApp();
//   app.test('the dashboard shows the school', async ({ page }) => { ... });

import { after, before, test } from 'node:test';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { PageLog } from './page-log.js';

/** The update-site module as the build writes it, for pages that import sources directly. */
function buildUpdateSiteModule(site) {
  return [
    `export const updateSiteHost = ${JSON.stringify(site.host)};`,
    `export const manifestUrl = ${JSON.stringify(site.manifestUrl)};`,
    `export const defaultDownloadUrl = ${JSON.stringify(site.defaultDownloadUrl)};`,
  ].join('\n');
}

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** The harness binary of the test build, else of the default build. */
export function harnessBinary() {
  const preferred = join(process.env.TESSARY_BUILD_DIR || join(repoRoot, 'build-test'), 'backend/tessary-harness');
  if (existsSync(preferred)) return preferred;
  const fallback = join(repoRoot, 'build/backend/tessary-harness');
  if (existsSync(fallback)) return fallback;
  throw new Error(`tessary-harness not found at ${preferred} or ${fallback}; build it first`);
}

/**
 * Fresh, empty folders for everything the program resolves through the environment.
 * @returns {{ root: string, dataHome: string, env: Record<string,string>, remove: () => void }}
 */
export function isolatedHome() {
  const root = mkdtempSync(join(tmpdir(), 'tessary-e2e-'));
  const dirs = { XDG_DATA_HOME: 'data', XDG_STATE_HOME: 'state', XDG_CACHE_HOME: 'cache', TMPDIR: 'tmp', HOME: 'home' };
  const env = {};
  for (const [key, name] of Object.entries(dirs)) {
    env[key] = join(root, name);
    mkdirSync(env[key], { mode: 0o700 });
  }
  return { root, dataHome: env.XDG_DATA_HOME, env, remove: () => rmSync(root, { recursive: true, force: true }) };
}

function harnessEnv(home) {
  return { ...process.env, ...home.env };
}

/**
 * Runs one harness subcommand to its end. The harness starts in the isolated home, so no .env
 * file of the checkout is picked up.
 * @returns {{ status: number, stdout: string, stderr: string }}
 */
export function runHarness(args, { home, input } = {}) {
  const r = spawnSync(harnessBinary(), args, {
    cwd: home?.root,
    env: home ? harnessEnv(home) : process.env,
    input,
    encoding: 'utf8',
  });
  if (r.error) throw r.error;
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

let cachedConfig;
/** The application configuration, as `tessary-harness config` prints it. */
export function appConfig() {
  cachedConfig ??= JSON.parse(runHarness(['config']).stdout);
  return cachedConfig;
}

/**
 * Starts `tessary-harness http` on a free port and waits for its base URL.
 * @returns {Promise<{ baseUrl: string, origin: string, stderr: () => string, stop: () => Promise<void> }>}
 */
export function startHarness(home) {
  const child = spawn(harnessBinary(), ['http'], {
    cwd: home.root,
    env: harnessEnv(home),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.setEncoding('utf8').on('data', (chunk) => (stderr += chunk));
  // A test process that dies early leaves no server behind.
  const killOnExit = () => child.kill('SIGTERM');
  process.once('exit', killOnExit);
  const exited = new Promise((done) => child.once('exit', done)).finally(() => process.off('exit', killOnExit));

  return new Promise((resolveStart, rejectStart) => {
    let stdout = '';
    const onData = (chunk) => {
      stdout += chunk;
      const end = stdout.indexOf('\n');
      if (end < 0) return;
      child.stdout.off('data', onData);
      child.stdout.resume();
      const baseUrl = stdout.slice(0, end).trim();
      resolveStart({
        baseUrl,
        origin: new URL(baseUrl).origin,
        stderr: () => stderr,
        async stop() {
          if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
          await exited;
        },
      });
    };
    child.stdout.setEncoding('utf8').on('data', onData);
    child.once('error', rejectStart);
    exited.then((code) => rejectStart(new Error(`tessary-harness http ended (${code}) before its URL: ${stderr}`)));
  });
}

/** Headless Debian Chromium; never a downloaded browser. */
export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

/** Where a failing test's file of the given extension goes: test-output/e2e/<test name>.<ext>. */
function outputPath(name, extension) {
  const dir = join(process.env.TESSARY_TEST_OUTPUT || join(repoRoot, 'test-output'), 'e2e');
  mkdirSync(dir, { recursive: true });
  return join(dir, `${name.replace(/[^A-Za-z0-9._-]+/g, '_').slice(0, 120)}.${extension}`);
}

/** The default manifest of the update site stand-in: the running version, so no update is due. */
function currentManifest(config) {
  return {
    version: config.version,
    downloadUrl: config.updateSite.defaultDownloadUrl,
    sha256: '0'.repeat(64),
    mandatory: false,
    message: `${config.productName} ${config.version}`,
  };
}

/**
 * The state of one test file: the harness, the browser page and helpers. Every field is set
 * once `before` has run.
 */
export class App {
  constructor(options = {}) {
    this.options = options;
    this.config = appConfig();
    /** The update site stand-in: what `version.json` answers, and every request it received. */
    this.updateSite = { status: 200, manifest: currentManifest(this.config), requests: [] };
  }

  /** Folder of the database the page opens: `<XDG_DATA_HOME>/<identifier>/tessary.db`. */
  get dbPath() {
    return join(this.home.dataHome, this.config.identifier, 'tessary.db');
  }

  async start() {
    this.home = isolatedHome();
    this.options.beforeStart?.(this);
    this.harness = await startHarness(this.home);
    this.baseUrl = this.harness.baseUrl;
    this.browser = await launchBrowser();
    this.pageLog = new PageLog(this.harness.origin);
    this.context = await this.newContext();
    this.page = await this.context.newPage();
    if (this.options.open !== false) await this.open();
  }

  /**
   * A browser context of the app's browser (a separate sign-in, say) with the routes of
   * `installRoutes`, whose pages report to the page log.
   */
  async newContext() {
    const context = await this.browser.newContext({ viewport: { width: 1280, height: 800 } });
    this.pageLog.watch(context);
    await this.installRoutes(context);
    return context;
  }

  /**
   * Answers the update site's `version.json` (GET and HEAD, any query) from `this.updateSite`
   * and refuses every other address that is not the harness, so nothing leaves the machine.
   * Routes a test adds on the page take precedence.
   */
  async installRoutes(target) {
    const updateOrigins = [`https://www.${this.config.updateSite.host}`, `https://${this.config.updateSite.host}`];
    await target.route(
      () => true,
      // A test's own route that falls back here may be removed while its request is on the way;
      // Playwright then reports the request handled twice, which is no fault of the page.
      (route) => this.answerOutside(route, updateOrigins).catch((error) => {
        if (!/Route is already handled/.test(String(error?.message))) throw error;
      }),
    );
  }

  /** The fixture's answer to one request: the harness passes, the update site is stood in for, the rest refused. */
  async answerOutside(route, updateOrigins) {
    const url = new URL(route.request().url());
    if (url.origin === this.harness.origin || url.protocol === 'data:' || url.protocol === 'blob:') {
      return route.continue();
    }
    if (updateOrigins.includes(url.origin) && url.pathname === '/version.json') {
      const site = this.updateSite;
      site.requests.push({ method: route.request().method(), url: url.href });
      return route.fulfill({
        status: site.status,
        headers: { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' },
        contentType: 'application/json',
        body: typeof site.manifest === 'string' ? site.manifest : JSON.stringify(site.manifest),
      });
    }
    return route.abort('blockedbyclient');
  }

  /** Loads a page of the harness (by default the interface) and waits for it to be loaded. */
  async open(path = '/') {
    await this.page.goto(new URL(path, this.baseUrl).href, { waitUntil: 'load' });
  }

  /**
   * A URL from which page code can import() a module of ui/src as it is in the checkout, served
   * by a route on the harness's origin (for modules the bundle does not expose, such as the
   * bridge module). Only modules without CSS imports load this way.
   */
  async sourceUrl(relativePath) {
    const prefix = '/__ui_src__/';
    if (!this.sourceRouteInstalled) {
      this.sourceRouteInstalled = true;
      const srcRoot = join(repoRoot, 'ui/src');
      await this.page.route(`${this.harness.origin}${prefix}**`, (route) => {
        const rel = decodeURIComponent(new URL(route.request().url()).pathname.slice(prefix.length));
        const file = resolve(srcRoot, rel);
        if (!file.startsWith(srcRoot + sep) || !existsSync(file)) return route.fulfill({ status: 404 });
        // The build writes its update-site settings into this module; the source holds defaults.
        const body = rel === 'config/updateSite.js' ? buildUpdateSiteModule(this.config.updateSite) : readFileSync(file, 'utf8');
        return route.fulfill({ status: 200, contentType: 'text/javascript', body });
      });
    }
    return prefix + relativePath;
  }

  /**
   * Calls `invokeCommand` of the bridge module inside the page.
   * @returns {Promise<{ ok: true, value: unknown } | { ok: false, error: unknown, type: string }>}
   */
  async invoke(cmd, args) {
    const url = await this.sourceUrl('native/bridge.js');
    return this.page.evaluate(
      async ({ url, cmd, args }) => {
        const { invokeCommand } = await import(url);
        try {
          return { ok: true, value: await invokeCommand(cmd, args) };
        } catch (error) {
          return { ok: false, error: error instanceof Error ? `Error object: ${error.message}` : error, type: typeof error };
        }
      },
      { url, cmd, args },
    );
  }

  /**
   * From the first call on, keeps the message of every uncaught error of the app's page in
   * `this.pageErrors` (a test file asserts it stays empty); answers that list.
   */
  watchPageErrors() {
    if (!this.pageErrors) {
      this.pageErrors = [];
      this.page.on('pageerror', (error) => this.pageErrors.push(error.message));
    }
    return this.pageErrors;
  }

  /** Runs SQL on the page's database file with the sqlite3 command-line tool; answers rows. */
  db(sql) {
    mkdirSync(dirname(this.dbPath), { recursive: true, mode: 0o700 });
    const r = spawnSync('sqlite3', ['-bail', '-json', '-cmd', '.timeout 5000', this.dbPath], {
      input: sql,
      encoding: 'utf8',
    });
    if (r.error) throw r.error;
    if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
    const out = r.stdout.trim();
    return out ? JSON.parse(out) : [];
  }

  /**
   * Handles the page's next dialog: `{ accept: text }` answers a prompt (or confirms), `{}`
   * dismisses it (a prompt then returns null). Register before the action that raises it.
   * @returns {Promise<{ type: string, message: string }>}
   */
  handleNextDialog({ accept } = {}) {
    return new Promise((done) => {
      this.page.once('dialog', async (dialog) => {
        const seen = { type: dialog.type(), message: dialog.message() };
        if (accept === undefined) await dialog.dismiss();
        else await dialog.accept(accept);
        done(seen);
      });
    });
  }

  async screenshot(name) {
    const path = outputPath(name, 'png');
    await this.page?.screenshot({ path, fullPage: true });
    return path;
  }

  /**
   * Shows why a test may have failed: the page log (from the file's start; the test's own part
   * follows a marker line) and the end of the harness's error output, as the test's diagnostics
   * and in test-output/e2e/<test name>.log.
   */
  reportFailure(t, name, mark) {
    const lines = [
      `page log (console errors and warnings, page errors, dialogs, failed requests, harness answers of 400 and more):`,
      ...(this.pageLog?.lines(mark, `--- the test "${name}" began here`) ?? ['(no page was started)']),
    ];
    const harnessErrors = this.harness?.stderr().trimEnd();
    if (harnessErrors) lines.push('harness error output (its end):', ...harnessErrors.split('\n').slice(-40));
    // One diagnostic a line: the reporter would show a line break inside one as an escape.
    for (const line of lines.flatMap((text) => text.split('\n'))) t.diagnostic(line);
    try {
      writeFileSync(outputPath(name, 'log'), `${lines.join('\n')}\n`);
    } catch {
      // The diagnostics above carry the same lines.
    }
  }

  /**
   * A node:test test that, when it fails, saves a screenshot of the page and reports what the
   * page logged (see `reportFailure`). A passing test prints nothing.
   */
  test(name, fn) {
    return test(name, async (t) => {
      const mark = this.pageLog?.mark() ?? 0;
      try {
        await fn(this, t);
      } catch (error) {
        await this.screenshot(name).catch(() => {});
        this.reportFailure(t, name, mark);
        throw error;
      }
    });
  }

  async stop() {
    await this.browser?.close().catch(() => {});
    await this.harness?.stop();
    this.home?.remove();
  }
}

/**
 * Gives the calling test file one App, started before its first test and stopped after its last.
 * Options: `open: false` (do not load the page at start), `beforeStart(app)` (seed files first).
 */
export function useApp(options) {
  const app = new App(options);
  before(() => app.start());
  after(() => app.stop());
  return app;
}
