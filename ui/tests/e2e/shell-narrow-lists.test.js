// Every list at the window's narrowest (960 pixels wide) and at a common laptop width, filled with
// long names, long texts, large amounts and many bills: each cell shows its text whole (wrapped,
// or cut with an ellipsis and whole in its title), no amount is broken over two lines, the columns
// stay apart and under their headings, and no button is cut off at the edge of its panel (a panel
// may scroll sideways).
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { useApp } from './fixture.js';
import { brokenAmounts, layoutFaults, longBillCount, openPage, signedInLongSchool } from './layout-support.js';

const app = useApp();
const widths = [960, 1366];
let school;

/** The faults of the panels at each width, each led by the width. */
async function faultsAtWidths(page, panels) {
  const faults = [];
  for (const width of widths) {
    await page.setViewportSize({ width, height: 800 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const found = [...(await page.evaluate(layoutFaults, { panels })), ...(await page.evaluate(brokenAmounts, panels))];
    faults.push(...found.map((fault) => `${width} px: ${fault}`));
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  return faults;
}

app.test('a school with long names, long texts and many bills signs in', async ({ page }) => {
  school = await signedInLongSchool(app, page, 'narrowlists');
});

const lists = [
  { name: 'the students register', nav: 'navStudents', panels: ['#studentListContainer'] },
  { name: 'the faculty register', nav: 'navFaculty', panels: ['#teacherListContainer'] },
  { name: "the principal's staff and class assignments", nav: 'navPrincipal', panels: ['#staffListContainer', '#teacherAssignContainer'] },
  { name: 'the timetable grid', nav: 'navSchedule', panels: ['.temporal-grid-wrap'], ready: '#ttWeeklyBody input' },
  { name: 'the LMS materials and assignments', nav: 'navLms', panels: ['#materialListContainer', '#assignmentListContainer'] },
  { name: 'the gate log', nav: 'navGate', panels: ['#gateListContainer'] },
  { name: 'the library catalog and issues', nav: 'navLibrary', panels: ['#bookListContainer', '#issueListContainer'] },
  { name: 'the canteen items and sales', nav: 'navCanteen', panels: ['#canteenItemList', '#canteenSaleList'] },
  { name: 'the transport routes and riders', nav: 'navTransport', panels: ['#routeListContainer', '#riderListContainer'] },
  // Every bill drawn, so the columns of each chunk are compared with the header's.
  { name: 'the bills', nav: 'navAccountancy', panels: ['#invoiceListContainer'], rowCount: longBillCount },
  { name: 'the fee types', nav: 'navAccountancy', tab: 'catalog', panels: ['#feeTypeContainer'] },
  { name: 'the fee structures', nav: 'navAccountancy', tab: 'structures', panels: ['#feeStructureContainer'] },
  { name: 'the ledger', nav: 'navAccountancy', tab: 'ledger', panels: ['#ledgerContainer'] },
  { name: 'the fee reminders', nav: 'navAccountancy', tab: 'reminders', panels: ['#reminderListContainer'] },
];

for (const list of lists) {
  app.test(`${list.name}: every cell whole and every button inside its panel at ${widths.join(' and ')} pixels`, async ({ page }) => {
    assert.ok(school, 'the school signed in');
    await openPage(page, { ...list, ready: list.ready ?? `${list.panels.at(-1)} tbody tr` });
    if (list.rowCount) {
      await page.waitForFunction(([panel, count]) => document.querySelectorAll(`${panel} tbody tr`).length === count, [list.panels[0], list.rowCount]);
    }
    assert.deepEqual(await faultsAtWidths(page, list.panels), []);
  });
}

app.test("the timetable grid shows each cell's subject and teacher whole, over as many lines as they need, at 960 and 1366 pixels", async ({ page }) => {
  assert.ok(school, 'the school signed in');
  await openPage(page, { nav: 'navSchedule', ready: '#ttWeeklyBody input' });
  const cut = [];
  for (const width of widths) {
    await page.setViewportSize({ width, height: 800 });
    // What each cell shows besides its field, which holds one line and cuts a long text short.
    const cells = await page.$$eval('#ttWeeklyBody input.tt-slot-edit', (fields) =>
      fields.filter((field) => field.value).map((field) => ({ text: field.value, shown: field.closest('td').innerText.replace(/\s+/g, ' ').trim() })));
    cut.push(...cells.filter((cell) => cell.shown !== cell.text).map((cell) => `${width} px: ${JSON.stringify(cell.text)} shows as ${JSON.stringify(cell.shown)}`));
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.deepEqual(cut, []);
});

app.test('the local backup list of Settings shows the longest file name whole inside its panel at 960 pixels', async ({ page }) => {
  assert.ok(school, 'the school signed in');
  // A pre-restore safety copy has the longest name the folder holds.
  const longest = `${school.code}-20250315-1201-pre-restore-2.tessary.bak`;
  const folder = join(app.home.dataHome, app.config.identifier, 'cloud-backups');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, longest), '{}');
  await page.setViewportSize({ width: 960, height: 800 });
  await page.click('#navSettings');
  await page.waitForSelector(`#cloudBackupFileSelect option[value="${longest}"]`, { state: 'attached', timeout: 60000 });
  await page.selectOption('#cloudBackupFileSelect', longest);
  const shown = await page.evaluate(() => {
    const select = document.getElementById('cloudBackupFileSelect');
    const style = getComputedStyle(select);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const panel = select.closest('.module-panel').getBoundingClientRect();
    const box = select.getBoundingClientRect();
    return { fits: context.measureText(select.value).width <= room, inside: box.left >= panel.left && box.right <= panel.right };
  });
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.deepEqual(shown, { fits: true, inside: true });
});

app.test("a page's dialog lies above the sidebar at 960 pixels: nothing of it is hidden, and the sidebar is dimmed", async ({ page }) => {
  assert.ok(school, 'the school signed in');
  await page.setViewportSize({ width: 960, height: 800 });
  const covered = [];
  for (const { nav, open: opener, overlay } of [
    { nav: 'navStudents', open: '#openAddStudent', overlay: '#studentModalOverlay' },
    { nav: 'navPrincipal', open: '#openAddStaff', overlay: '#staffModalOverlay' },
  ]) {
    await page.click(`#${nav}`);
    await page.click(opener);
    await page.waitForSelector(`${overlay}:not([hidden])`);
    // What lies on top at the dialog's left edge and in the middle of the sidebar.
    const onTop = await page.evaluate((selector) => {
      const shown = document.querySelector(selector);
      const box = shown.querySelector('.tessary-modal-box').getBoundingClientRect();
      const sidebar = document.querySelector('.dash-sidebar').getBoundingClientRect();
      const points = { 'dialog edge': [box.left + 4, box.top + 40], sidebar: [sidebar.left + sidebar.width / 2, sidebar.top + sidebar.height / 2] };
      return Object.entries(points).filter(([, [x, y]]) => !shown.contains(document.elementFromPoint(x, y))).map(([name]) => name);
    }, overlay);
    covered.push(...onTop.map((name) => `${overlay}: ${name}`));
    await page.keyboard.press('Escape');
    await page.evaluate((selector) => document.querySelector(selector).setAttribute('hidden', ''), overlay);
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.deepEqual(covered, []);
});
