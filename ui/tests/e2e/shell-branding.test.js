// The school's look on every page, what a stored row cannot do to the page, and the default look
// back after sign-out, even when the school's branding answers late.
import assert from 'node:assert/strict';

import { computed, render, signIn, useShellApp } from './shell-support.js';

const app = useShellApp();

const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><circle cx="18" cy="18" r="15" fill="#ff2bd6"/></svg>';
const logo = `data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}`;
const cyan = 'rgb(0, 242, 255)';
const magenta = 'rgb(255, 43, 214)';

/** What the sidebar logo slot shows, and the cached logo. */
const logoState = (page) =>
  page.evaluate(() => {
    const images = [...document.querySelectorAll('#sidebarLogoSlot img')];
    return {
      slot: images.map((img) => img.getAttribute('src')),
      slotChildren: document.getElementById('sidebarLogoSlot').childElementCount,
      cached: window.shell.session.logoDataUrl,
    };
  });

app.test('the school\'s accent and logo come back after every page', async ({ page }) => {
  await signIn(app, { settings: { accent: '#ff2bd6', logo } });
  for (const route of ['dashboard', 'gate', 'settings', 'library']) {
    // Another page may have put the default back in between.
    await page.evaluate(() => window.shell.applyAccent('#00f2ff'));
    await render(page, route);
    assert.equal(await computed(page, ':root', '--primary-container'), '#ff2bd6', route);
    assert.equal(await computed(page, ':root', '--glass-border'), '#ff2bd633', route);
    assert.deepEqual(await logoState(page), { slot: [logo], slotChildren: 1, cached: logo }, route);
  }
  const fit = await page.evaluate(() => {
    const img = document.querySelector('#sidebarLogoSlot img');
    return [img.alt, getComputedStyle(img).objectFit, img.style.width, img.style.height, img.complete && img.naturalWidth > 0];
  });
  assert.deepEqual(fit, ['', 'contain', '100%', '100%', true]);
});

app.test('the accent colours what the tokens colour, while fixed glows and grid lines stay cyan', async ({ page }) => {
  await page.evaluate(() => document.querySelector('.dash-nav a:not(.active)')?.blur());
  const rules = [
    ['.label-caps', 'color', magenta],
    ['.dash-header .label-caps', 'color', magenta],
    ['.btn-primary', 'background-color', magenta],
    ['.btn-outline', 'color', magenta],
    ['.dash-nav a.active', 'color', magenta],
    ['.dash-nav a.active', 'border-right-color', magenta],
    ['.module-panel', 'border-top-color', 'rgba(255, 43, 214, 0.2)'],
    ['.field-label', 'color', magenta],
    ['.status-pill.demo', 'color', magenta],
    // Written as fixed cyan on purpose.
    ['.dash-sidebar', 'border-right-color', 'rgba(0, 242, 255, 0.15)'],
    ['.btn-outline', 'border-top-color', 'rgba(0, 242, 255, 0.4)'],
    ['.btn-primary', 'box-shadow', 'rgba(0, 242, 255, 0.3) 0px 0px 20px 0px'],
    ['.dash-shell', 'background-image', /rgba\(0, 242, 255, 0\.04\)/],
  ];
  for (const [selector, property, expected] of rules) {
    const value = await computed(page, selector, property);
    if (expected instanceof RegExp) assert.match(value, expected, `${selector} ${property}`);
    else assert.equal(value, expected, `${selector} ${property}`);
  }
  await page.mouse.move(1200, 780);
  await app.screenshot('shell-page-accent');
});

app.test('a stored accent or logo that is not what it should be leaves the default look', async ({ page }) => {
  const cases = [
    { name: 'accent with a second declaration', accent: 'red;background:url(x)', logo: null },
    { name: 'short accent', accent: '#abc', logo: null },
    { name: 'accent as a word', accent: 'magenta', logo: 'javascript:window.__ran=1' },
    { name: 'remote logo', accent: '#00f2ff', logo: 'https://example.invalid/logo.png' },
    { name: 'markup as logo', accent: '#00f2ff', logo: '"><img src=x onerror="window.__ran=1">' },
    { name: 'text data URL', accent: '#00f2ff', logo: 'data:text/html,<script>window.__ran=1</script>' },
  ];
  for (const c of cases) {
    await signIn(app, { settings: c });
    await render(page, 'dashboard');
    assert.equal(await computed(page, ':root', '--primary-container'), '#00f2ff', c.name);
    assert.equal(await computed(page, '.btn-outline', 'color'), cyan, c.name);
    assert.equal(await computed(page, '.btn-primary', 'background-color'), cyan, c.name);
    assert.deepEqual(await logoState(page), { slot: ['/tessary-logo.png'], slotChildren: 1, cached: null }, c.name);
  }

  // An image data URL carrying markup characters is only ever an attribute value.
  const tricky = `${logo}" onerror="window.__ran=1`;
  await signIn(app, { settings: { accent: '#00f2ff', logo: tricky } });
  await render(page, 'dashboard');
  assert.deepEqual(await logoState(page), { slot: [tricky], slotChildren: 1, cached: tricky });
  assert.equal(await page.evaluate(() => document.querySelectorAll('#sidebarLogoSlot [onerror]').length), 0);
  assert.equal(await page.evaluate(() => window.__ran), undefined);
});

app.test('signing out brings back the default accent and logo, and the next school starts from them', async ({ page }) => {
  await signIn(app, { settings: { accent: '#ff2bd6', logo } });
  await render(page, 'gate');
  assert.equal(await computed(page, '.btn-outline', 'color'), magenta);

  await page.click('#logout-btn');
  await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'login');
  assert.equal(await computed(page, ':root', '--primary-container'), '#00f2ff');
  assert.equal(await computed(page, ':root', '--glass-border'), '#00f2ff33');
  const signedOut = await page.evaluate(() => {
    const { session, moduleIds } = window.shell;
    return { schoolId: session.schoolId, logo: session.logoDataUrl, allModules: JSON.stringify(session.modules) === JSON.stringify(moduleIds) };
  });
  assert.deepEqual(signedOut, { schoolId: 0, logo: null, allModules: true });

  // A school without a settings row gets the default one, and the default look.
  const next = await signIn(app, { name: 'Second School' });
  await render(page, 'dashboard');
  assert.equal(await computed(page, '.btn-outline', 'color'), cyan);
  assert.deepEqual(await logoState(page), { slot: ['/tessary-logo.png'], slotChildren: 1, cached: null });
  assert.deepEqual(app.db(`SELECT theme_accent, theme_variant, logo_data_url FROM school_settings WHERE school_id = ${next};`), [
    { theme_accent: '#00f2ff', theme_variant: 'cyber_cyan', logo_data_url: null },
  ]);
});

app.test('branding that answers after a sign-out leaves the default look alone', async ({ page }) => {
  let holding = true;
  let release;
  const released = new Promise((r) => (release = r));
  let held;
  const heldRead = new Promise((r) => (held = r));
  await page.route(`${app.harness.origin}/__tessary/invoke`, async (route) => {
    if (holding && /school_settings/.test(route.request().postData() ?? '')) {
      holding = false;
      held();
      await released;
    }
    await route.continue();
  });
  try {
    await signIn(app, { settings: { accent: '#ff2bd6', logo } });
    await page.evaluate(() => {
      window.pendingRender = window.shell.renderRoute('dashboard');
    });
    await heldRead;
    await page.click('#logout-btn');
    await page.waitForFunction(() => document.getElementById('pageTitle')?.textContent === 'login');
    release();
    await page.evaluate(() => window.pendingRender);
    assert.equal(await computed(page, ':root', '--primary-container'), '#00f2ff');
    assert.equal(await page.evaluate(() => window.shell.session.logoDataUrl), null);
  } finally {
    release();
    await page.unroute(`${app.harness.origin}/__tessary/invoke`);
  }
});
