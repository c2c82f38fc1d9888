// The desks of a large school (gate, library, canteen, transport), timed in headless Chromium on
// tessary-harness: opening each page until its lists are laid out and painted, and one write
// with its reload (gate entry, library issue, canteen sale, new rider). Prints median and worst
// of several runs. Run through bench/desks.sh.
import { App } from '../ui/tests/e2e/fixture.js';
import { closeMessages, registerSchool, signIn, sqlText } from '../ui/tests/e2e/signin-support.js';
import { desksSql } from './desks_data.mjs';

const env = (name, fallback) => Number(process.env[name] ?? fallback);
const counts = {
  books: env('BOOKS', 20000), loans: env('LOANS', 50000), gate: env('GATE', 100000), items: env('ITEMS', 2000),
  sales: env('SALES', 200000), routes: env('ROUTES', 200), riders: env('RIDERS', 5000),
};
const runs = env('RUNS', 5);

const ms = (value) => `${value.toFixed(1)} ms`;
function summary(label, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  console.log(`${label.padEnd(46)} median ${ms(sorted[Math.floor(sorted.length / 2)]).padStart(10)}   worst ${ms(sorted.at(-1)).padStart(10)}   (n=${sorted.length})`);
}

/**
 * In the page: runs `before` (marks what will change), clicks the element and resolves once
 * `ready()` holds and one frame has painted.
 */
function timedClick(page, selector, readyCheck, before = '() => {}') {
  return page.evaluate(
    ({ selector, readyCheck, before }) =>
      new Promise((resolve) => {
        const ready = new Function(`return (${readyCheck})`)();
        new Function(`return (${before})`)()();
        const start = performance.now();
        document.querySelector(selector).click();
        const poll = () => {
          if (ready()) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
          else requestAnimationFrame(poll);
        };
        poll();
      }),
    { selector, readyCheck, before },
  );
}

// A list is visible when its first drawn row has a height (laid out), in every container given.
const listsShown = (containers) => `() => ${JSON.stringify(containers)}.every((id) => {
  const row = document.querySelector('#' + id + ' .list-chunk tr');
  return !!row && row.getBoundingClientRect().height > 0;
})`;
const messageShown = `() => !!document.querySelector('body > .tessary-modal-overlay')`;

/**
 * Opens a desk's dialog, fills it (once its form shows, unless `waitForForm` is false) and times
 * its submit until the message shows, which it then closes.
 */
async function submitUntilMessage(page, { open, form, fields, waitForForm = true }) {
  await page.click(`#${open}`);
  if (waitForForm) await page.waitForSelector(`#${form}`, { state: 'visible' });
  for (const [id, value] of Object.entries(fields)) await page.fill(`#${id}`, value);
  const t = await timedClick(page, `#${form} button[type="submit"]`, messageShown);
  await closeMessages(page);
  return t;
}
// A write without a message: its dialog has closed and the list was drawn again.
const markList = (container) => `() => { window.benchMark = document.querySelector('#${container} .list-chunk'); }`;
const listRedrawn = (overlay, container) => `() => document.getElementById('${overlay}').hidden && !!document.querySelector('#${container} .list-chunk') && document.querySelector('#${container} .list-chunk') !== window.benchMark`;

const desks = [
  { label: 'gate', nav: 'navGate', lists: ['gateListContainer'] },
  { label: 'library', nav: 'navLibrary', lists: ['bookListContainer', 'issueListContainer'] },
  { label: 'canteen', nav: 'navCanteen', lists: ['canteenItemList', 'canteenSaleList'] },
  { label: 'transport', nav: 'navTransport', lists: ['routeListContainer', 'riderListContainer'] },
];

async function openDesk(page, desk) {
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  await page.click(`#${desk.nav}`);
  await page.waitForFunction(new Function(`return (${listsShown(desk.lists)})()`), null, { timeout: 120000 });
}

const app = new App();
try {
  await app.start();
  const code = await registerSchool(app.page, { username: 'benchadmin' });
  const [{ id: schoolId }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  const filled = performance.now();
  app.db(desksSql(schoolId, counts));
  console.log(`desks: ${Object.entries(counts).map(([k, v]) => `${v} ${k}`).join(', ')}; filled in ${((performance.now() - filled) / 1000).toFixed(1)} s; ${runs} runs each`);
  await signIn(app.page, { code, username: 'benchadmin' });
  const page = app.page;

  for (const desk of desks) {
    const loads = [];
    for (let i = 0; i < runs; i += 1) {
      await page.click('#navDashboard');
      await page.waitForSelector('.dash-grid');
      loads.push(await timedClick(page, `#${desk.nav}`, listsShown(desk.lists)));
    }
    summary(`${desk.label}: open page → lists painted`, loads);
  }

  const writes = {
    gate: (i) => submitUntilMessage(page, { open: 'openAddGate', form: 'gateForm', fields: { gatePersonName: `Bench visitor ${i}` }, waitForForm: false }),
    library: (i) => submitUntilMessage(page, { open: 'openIssueBook', form: 'issueForm', fields: { issueBorrower: `Bench reader ${i}` } }),
    canteen: () => submitUntilMessage(page, { open: 'openCanteenSale', form: 'canteenSaleForm', fields: {} }),
    transport: async (i) => {
      await page.click('#openAddRider');
      await page.waitForSelector('#riderForm', { state: 'visible' });
      await page.fill('#riderStudentName', `Bench rider ${i}`);
      return timedClick(page, '#riderForm button[type="submit"]', listRedrawn('riderModalOverlay', 'riderListContainer'), markList('riderListContainer'));
    },
  };
  for (const desk of desks) {
    await openDesk(page, desk);
    const samples = [];
    for (let i = 0; i < runs; i += 1) samples.push(await writes[desk.label](i));
    summary(`${desk.label}: write → reloaded${desk.label === 'transport' ? ', redrawn' : ', message'}`, samples);
  }
} finally {
  await app.stop();
}
