// Browser-test support for the page shell: a page of the harness that carries the real stylesheet
// and bridge entry point but not the bundled start-up, with the shell modules of the checkout
// loaded into it (as `window.shell`) and a few plain pages registered on real route names.

import { after, before } from 'node:test';

import { App } from './fixture.js';

const shellPagePath = '/__shell_page__';

/** Modules of ui/src the tests drive, merged into `window.shell`. */
const shellModules = [
  'app/session.js',
  'app/dom.js',
  'app/dialog.js',
  'app/branding.js',
  'app/router.js',
  'app/nav.js',
  'app/sidebar.js',
  'app/modules.js',
  'native/database.js',
  'features/settings/settingsData.js',
];

/** A text as an SQL literal, for seeding with the sqlite3 tool. */
export function sqlText(value) {
  return value === null || value === undefined ? 'NULL' : `'${String(value).replaceAll("'", "''")}'`;
}

/**
 * Opens the shell page: the served index.html without its module script, so nothing but the
 * test draws into the page root. Loads the shell modules, opens the database (which creates the
 * schema) and registers the test pages.
 */
export async function openShellPage(app) {
  await app.page.route(`${app.harness.origin}${shellPagePath}`, async (route) => {
    const response = await route.fetch({ url: new URL('/', app.baseUrl).href });
    const html = (await response.text()).replace(/<script type="module"[^>]*><\/script>\s*/g, '');
    await route.fulfill({ response, body: html });
  });
  const urls = [];
  for (const path of shellModules) urls.push(await app.sourceUrl(path));
  await app.open(shellPagePath);
  await app.page.evaluate(async (moduleUrls) => {
    const shell = {};
    for (const url of moduleUrls) Object.assign(shell, await import(url));
    window.shell = shell;
    await shell.getDatabase();
  }, urls);
  await registerTestPages(app.page);
}

/**
 * Gives the calling test file one App showing the shell page, set up before its first test and
 * stopped after its last. `prepare(app)` runs before the page loads (to add routes), `ready(app)`
 * once the shell page is up.
 */
export function useShellApp({ prepare, ready } = {}) {
  const app = new App({ open: false });
  // One hook: top-level hooks of one file do not wait for each other.
  before(async () => {
    await app.start();
    await prepare?.(app);
    await openShellPage(app);
    await ready?.(app);
  });
  after(() => app.stop());
  return app;
}

/**
 * Plain pages on real route names: the module pages draw the real sidebar in the page frame and
 * record their attach with the context they were given.
 */
async function registerTestPages(page) {
  await page.evaluate(() => {
    const { registerRoute, setFrameWiring, wireNav, loadSettings, attachWithSettings, renderSidebar, html } = window.shell;
    setFrameWiring(wireNav);
    window.attached = [];
    const panel = html`<div class="os-two-col">
  <div class="module-panel">
    <div class="module-panel-header"><span class="label-caps">PANEL_HEADER</span><span class="status-pill live">LIVE</span></div>
    <div class="field-group"><label class="field-label">FIELD</label><div class="field-input-wrap"><input id="sampleInput" placeholder="Type here"></div></div>
    <button type="button" class="btn-primary" id="samplePrimary">PRIMARY</button>
  </div>
  <div class="module-panel">
    <div class="module-panel-header"><span class="label-caps">SECOND_PANEL</span><span class="status-pill demo">DRAFT</span></div>
    <button type="button" class="btn-outline" id="sampleOutline">OUTLINE</button>
    <button type="button" class="btn-outline" id="goLms" style="margin-top:12px">OPEN LMS</button>
  </div>
</div>`;
    const frame = (route, ctx, body) =>
      html`<div class="dash-shell">${renderSidebar(route, ctx.modules)}<main class="dash-main"><div class="dash-header"><div><div class="label-caps">SCHOOL_OS</div><h2 id="pageTitle">${route}</h2><p id="pageSchool">${ctx.schoolName}</p></div></div>${body}</main></div>`;
    const record = (route) => (root, data, ctx) => {
      window.attached.push(route);
      window.lastContext = ctx;
      document.getElementById('goLms')?.addEventListener('click', () => ctx.navigate('lms'));
    };
    for (const route of ['dashboard', 'students', 'gate', 'library', 'lms', 'teacher_hq', 'simulations']) {
      registerRoute(route, { template: (data, ctx) => frame(route, ctx, panel), attach: record(route) });
    }
    registerRoute(
      'login',
      {
        template: () => html`<div class="tessary-page"><h1 id="pageTitle">login</h1></div>`,
        attach: () => window.attached.push('login'),
      },
      { signedOut: true },
    );
    registerRoute('settings', {
      load: loadSettings,
      template: (data, ctx) =>
        frame('settings', ctx, html`<pre id="settingsArgs">${JSON.stringify({ settings: data.settings, sync: data.syncSettings })}</pre>`),
      attach: attachWithSettings((ctx, row) => {
        if (window.failSettingsAttach) throw window.failSettingsAttach;
        window.attached.push('settings');
        window.settingsAttached = { schoolId: ctx.schoolId, row };
      }),
    });
  });
}

let nextSchoolId = 100;

/**
 * Stores a school (and, when `settings` is given, its settings row) and signs it in on the page,
 * as the administrator or as a staff user built from `staff`. Answers the school's id.
 */
export async function signIn(app, { name = 'Green Valley High', code, settings, staff } = {}) {
  const id = nextSchoolId++;
  const schoolCode = code ?? `TESSARY-${1000 + id}`;
  app.db(
    `INSERT INTO schools (id, school_name, school_code, username, password_hash) VALUES ` +
      `(${id}, ${sqlText(name)}, ${sqlText(schoolCode)}, ${sqlText(`admin${id}`)}, 'x');`,
  );
  if (settings) {
    app.db(
      `INSERT INTO school_settings (school_id, logo_data_url, theme_accent) VALUES ` +
        `(${id}, ${sqlText(settings.logo)}, ${sqlText(settings.accent ?? '#00f2ff')});`,
    );
  }
  await app.page.evaluate(
    async ({ id, staff }) => {
      const db = await window.shell.getDatabase();
      const [school] = await db.select('SELECT * FROM schools WHERE id = ?', [id]);
      const staffUser = staff
        ? { id: 1, school_id: id, username: 'staff', full_name: 'Staff Member', role: 'teacher', permissions_json: null, status: 'active', ...staff }
        : null;
      window.shell.beginSession(school, staffUser);
    },
    { id, staff },
  );
  return id;
}

/** Draws a route and waits for its attach step and branding. */
export function render(page, route) {
  return page.evaluate((r) => window.shell.renderRoute(r), route);
}

/** The route name the page now shows. */
export function shownRoute(page) {
  return page.evaluate(() => document.getElementById('pageTitle')?.textContent ?? null);
}

/** Settled computed value of a CSS property (or custom property) of the first element matching. */
export function computed(page, selector, property) {
  return page.evaluate(
    ({ selector, property }) => {
      const element = selector === ':root' ? document.documentElement : document.querySelector(selector);
      if (!element) throw new Error(`no element ${selector}`);
      // Colours ease over a fraction of a second when the accent changes; read where they settle.
      for (const animation of element.getAnimations()) {
        if (animation instanceof CSSTransition) animation.finish();
      }
      return getComputedStyle(element).getPropertyValue(property).trim();
    },
    { selector, property },
  );
}

/** The open dialogs, in document order, as the user sees their parts. */
export function openDialogs(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('body > .tessary-modal-overlay')].map((overlay) => ({
      title: overlay.querySelector('.tessary-modal-title').textContent,
      titleClass: overlay.querySelector('.tessary-modal-title').className,
      message: overlay.querySelector('.tessary-modal-message').textContent,
      buttons: [...overlay.querySelectorAll('.tessary-modal-actions button')].map((b) => ({
        label: b.textContent,
        className: b.className,
        focused: document.activeElement === b,
      })),
      elementsInside: overlay.querySelectorAll('.tessary-modal-title *, .tessary-modal-message *, button *').length,
    })),
  );
}
