// The dashboard's cards as the way into the modules: the permission gate on a click, cards of
// modules whose pages are not there (yet), and the layout at narrow widths.
import assert from 'node:assert/strict';

import { sidebarEntries } from '../../src/app/modules.js';
import { dashboardCardRoutes } from '../../src/features/dashboard/page.js';
import { useApp } from './fixture.js';
import {
  addStaff,
  dashboardView,
  expectMessage,
  openDialogs,
  registerSchool,
  signIn,
  signOut,
  texts,
  waitForPage,
} from './signin-support.js';

const app = useApp();
const pageErrors = [];
let code;

const navIdOf = new Map(sidebarEntries.map((entry) => [entry.page, entry.id]));

/** Which page shows: the dashboard, or the route whose sidebar link is active. */
function currentPage(page) {
  return page.evaluate(() => {
    if (document.querySelector('.dash-grid')) return 'dashboard';
    return document.querySelector('.dash-nav a.active')?.id ?? null;
  });
}

app.test('every card of the administrator opens its module, or leaves the dashboard as it is', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await waitForPage(page, 'login');
  code = await registerSchool(page, { username: 'cardadmin' });
  await signIn(page, { code, username: 'cardadmin' });
  const { cards } = await dashboardView(page);
  assert.equal(cards.length, 13);

  const outcomes = {};
  for (const [index, cardId] of cards.entries()) {
    await page.locator('.mod-card').nth(index).click();
    await page.waitForTimeout(400);
    const shown = await currentPage(page);
    assert.deepEqual(await openDialogs(page), [], `card ${cardId}`);
    outcomes[cardId] = shown;
    if (shown !== 'dashboard') {
      // The module's page is drawn with its own sidebar link active; back to the dashboard.
      assert.equal(shown, navIdOf.get(dashboardCardRoutes.get(cardId)), `card ${cardId}`);
      await page.click('#navDashboard');
      await waitForPage(page, 'dashboard');
    }
  }
  assert.deepEqual(pageErrors, []);
  await signOut(page);
});

app.test('a card whose module the user lacks is refused by the gate and the dashboard stays', async ({ page }) => {
  addStaff(app, code, { username: 'lab1', role: 'lab_assistant', fullName: 'Ravi Kumar' });
  await signIn(page, { mode: 'staff', code, username: 'lab1' });
  assert.deepEqual((await dashboardView(page)).cards, ['curriculum_sim', 'lms']);

  // The page is changed under the user's hands: the card now names a module they lack.
  await page.evaluate(() => document.querySelector('.mod-card').setAttribute('data-module-id', 'principal'));
  await page.locator('.mod-card').first().click();
  await expectMessage(page, texts.noAccess);
  assert.equal(await currentPage(page), 'dashboard');

  // Ids that are no card do nothing at all.
  for (const id of ['toString', '__proto__', 'dashboard', '']) {
    await page.evaluate((value) => document.querySelector('.mod-card').setAttribute('data-module-id', value), id);
    await page.locator('.mod-card').first().click();
    await page.waitForTimeout(200);
    assert.deepEqual(await openDialogs(page), [], id);
    assert.equal(await currentPage(page), 'dashboard', id);
  }
  assert.deepEqual(pageErrors, []);
  await signOut(page);
});

app.test('narrow windows hide the sidebar and stack the cards', async ({ page }) => {
  await signIn(page, { code, username: 'cardadmin' });
  const layout = () =>
    page.evaluate(() => ({
      sidebar: getComputedStyle(document.querySelector('.dash-sidebar')).display,
      columns: getComputedStyle(document.querySelector('.dash-modules')).gridTemplateColumns.split(' ').length,
      sideBelow:
        document.querySelector('.dash-side').getBoundingClientRect().top >=
        document.querySelector('.dash-modules').getBoundingClientRect().bottom,
    }));
  const cases = [
    [1280, { sidebar: 'flex', columns: 3, sideBelow: false }],
    [1100, { sidebar: 'flex', columns: 2, sideBelow: false }],
    [900, { sidebar: 'none', columns: 1, sideBelow: true }],
  ];
  for (const [width, expected] of cases) {
    await page.setViewportSize({ width, height: 800 });
    assert.deepEqual(await layout(), expected, `${width}px`);
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  await signOut(page);
});
