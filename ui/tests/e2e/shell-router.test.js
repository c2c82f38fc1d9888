// The router and the navigation around it: last wins, lazily loaded pages, the module gate, the
// context pages get, and the sidebar each kind of user sees.
import assert from 'node:assert/strict';

import { openDialogs, render, shownRoute, signIn, useShellApp } from './shell-support.js';

const app = useShellApp();

const attached = (page) => page.evaluate(() => window.attached.splice(0));
const navIds = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.dash-nav a')].map((a) => (a.classList.contains('active') ? `*${a.id}` : a.id)));

app.test('of two quick navigations the later one wins, even when the first reads the database', async ({ page }) => {
  await signIn(app, { settings: { accent: '#00f2ff' } });
  await render(page, 'gate');
  await attached(page);
  // A render that finished drawing before the next began keeps its attach; one still reading does not.
  for (const [first, second, attachedPages] of [
    ['settings', 'dashboard', ['dashboard']],
    ['dashboard', 'settings', ['dashboard', 'settings']],
  ]) {
    await page.evaluate(
      ([a, b]) => Promise.all([window.shell.renderRoute(a), window.shell.renderRoute(b)]),
      [first, second],
    );
    assert.equal(await shownRoute(page), second, `${first} then ${second}`);
    assert.deepEqual(await attached(page), attachedPages, `${first} then ${second}`);
    assert.ok((await navIds(page)).includes(second === 'dashboard' ? '*navDashboard' : '*navSettings'));
  }
  // The settings page was built from the school's row and its sync record.
  const args = JSON.parse(await page.locator('#settingsArgs').textContent());
  assert.equal(args.settings.theme_accent, '#00f2ff');
  assert.equal(args.sync.school_id, args.settings.school_id);
  await page.waitForFunction(() => window.settingsAttached);
  assert.equal(await page.evaluate(() => window.settingsAttached.row.school_id), args.settings.school_id);
});

app.test('a failing settings attach shows "Settings error: " with the error as JSON', async ({ page }) => {
  await page.evaluate(() => (window.failSettingsAttach = 'no such table: school_settings'));
  await render(page, 'settings');
  await page.waitForSelector('.tessary-modal-overlay');
  const [dialog] = await openDialogs(page);
  assert.equal(dialog.message, 'Settings error: "no such table: school_settings"');
  assert.equal(dialog.titleClass, 'tessary-modal-title error');
  await page.click('.tessary-modal-btn-ack');
  await page.evaluate(() => delete window.failSettingsAttach);
  assert.equal(await shownRoute(page), 'settings');
});

app.test('a lazily loaded page shows once loaded, unless the user moved on; a failed load keeps the page', async ({ page }) => {
  let release;
  const released = new Promise((r) => (release = r));
  let requested;
  const wasRequested = new Promise((r) => (requested = r));
  await page.route(`${app.harness.origin}/__lazy__/sim-maths.js`, async (route) => {
    requested();
    await released;
    await route.fulfill({
      contentType: 'text/javascript',
      body:
        'export const template = () => window.shell.html`<h1 id="pageTitle">sim_maths</h1>`;\n' +
        "export const attach = () => window.attached.push('sim_maths');",
    });
  });
  await page.evaluate(() => {
    const { registerRoute } = window.shell;
    registerRoute('sim_maths', () => import('/__lazy__/sim-maths.js'));
    registerRoute('sim_english', {
      load: () => import('/__lazy__/missing.js'),
      template: () => window.shell.html`<h1 id="pageTitle">sim_english</h1>`,
      attach: () => window.attached.push('sim_english'),
    });
  });
  await render(page, 'dashboard');
  await attached(page);

  await page.evaluate(() => {
    window.lazyRender = window.shell.renderRoute('sim_maths');
  });
  await wasRequested;
  assert.equal(await shownRoute(page), 'dashboard', 'the previous page stays while the module loads');
  await render(page, 'gate');
  release();
  await page.evaluate(() => window.lazyRender);
  assert.equal(await shownRoute(page), 'gate');
  assert.deepEqual(await attached(page), ['gate']);

  await render(page, 'sim_maths');
  assert.equal(await shownRoute(page), 'sim_maths');
  assert.deepEqual(await attached(page), ['sim_maths']);

  await render(page, 'sim_english');
  assert.equal(await shownRoute(page), 'sim_maths');
  assert.deepEqual(await attached(page), []);
  assert.deepEqual(await openDialogs(page), []);
});

app.test('each kind of user sees the sidebar links of their modules, in sidebar order', async ({ page }) => {
  const allLinks = [
    'navDashboard', 'navStudents', 'navFaculty', 'navSchedule', 'navSimulations', 'navTeacherHq', 'navPrincipal',
    'navGate', 'navLibrary', 'navCanteen', 'navTransport', 'navAccountancy', 'navLms', 'navSettings',
  ];
  const cases = [
    { name: 'administrator', staff: undefined, links: allLinks.map((id) => (id === 'navDashboard' ? '*navDashboard' : id)) },
    { name: 'gate role', staff: { role: 'gate' }, links: ['*navDashboard', 'navGate'] },
    { name: 'lab assistant', staff: { role: 'lab_assistant' }, links: ['*navDashboard', 'navSimulations', 'navLms'] },
    { name: 'grants without dashboard', staff: { role: 'teacher', permissions_json: '["gate","nonsense","library"]' }, links: ['navGate', 'navLibrary'] },
    { name: 'principal role', staff: { role: 'principal' }, links: allLinks.map((id) => (id === 'navDashboard' ? '*navDashboard' : id)) },
  ];
  for (const c of cases) {
    await signIn(app, { staff: c.staff });
    await render(page, 'dashboard');
    assert.deepEqual(await navIds(page), c.links, c.name);
    assert.equal(await page.locator('#logout-btn').textContent(), 'LOGOUT', c.name);
  }
});

app.test('a sidebar link opens its page with a fresh context; the module gate refuses and stays put', async ({ page }) => {
  const schoolId = await signIn(app, { name: 'Hill School', code: 'TESSARY-7001', staff: { role: 'gate', full_name: 'Ravi Kumar' } });
  await render(page, 'dashboard');
  await attached(page);

  await page.click('#navGate');
  await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'gate');
  assert.deepEqual(await attached(page), ['gate']);
  assert.deepEqual(await navIds(page), ['navDashboard', '*navGate']);
  const context = await page.evaluate(() => {
    const { navigate, getLogo, schoolId, schoolName, schoolCode, staffName } = window.lastContext;
    const plain = { schoolId, schoolName, schoolCode, staffName };
    const before = getLogo();
    window.shell.session.logoDataUrl = 'data:image/png;base64,AAAA';
    return { ...plain, navigate: typeof navigate, logoBefore: before, logoNow: getLogo() };
  });
  assert.deepEqual(context, {
    schoolId,
    schoolName: 'Hill School',
    schoolCode: 'TESSARY-7001',
    staffName: 'Ravi Kumar',
    navigate: 'function',
    logoBefore: null,
    logoNow: 'data:image/png;base64,AAAA',
  });

  // Teacher HQ's link to the learning materials, for a role without them.
  await page.click('#goLms');
  await page.waitForSelector('.tessary-modal-overlay');
  const [refusal] = await openDialogs(page);
  assert.equal(refusal.message, 'You do not have access to this module. Ask the Principal to grant permission.');
  assert.equal(refusal.titleClass, 'tessary-modal-title error');
  await page.click('.tessary-modal-btn-ack');
  assert.equal(await shownRoute(page), 'gate');
  assert.deepEqual(await attached(page), []);

  // The context's navigate opens what the user may open.
  await page.evaluate(() => window.lastContext.navigate('dashboard'));
  await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'dashboard');
  assert.deepEqual(await attached(page), ['dashboard']);
});

app.test('wiring the sidebar twice still opens a page once per click', async ({ page }) => {
  await signIn(app, { staff: { role: 'librarian' } });
  await render(page, 'dashboard');
  await page.evaluate(() => window.shell.wireNav());
  await attached(page);
  await page.click('#navLibrary');
  await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'library');
  // Both handlers of a doubly wired link would have drawn the page during the click.
  assert.deepEqual(await attached(page), ['library']);
});

app.test('screenshot of a page with the sidebar', async ({ page }) => {
  await signIn(app, { name: 'Green Valley High' });
  await render(page, 'gate');
  await page.mouse.move(1200, 780);
  await app.screenshot('shell-page-sidebar');
});
