// The library and canteen desks in the real program: the lists drawn by WebKitGTK, a book issued
// and returned, a sale recorded. Started by desks.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { Driver, EnvironmentError } from './webdriver_client.mjs';

const binary = process.env.TESSARY_BIN;
const outputDir = process.env.TESSARY_DESKTOP_OUTPUT;
const dbFile = join(process.env.XDG_DATA_HOME, process.env.TESSARY_IDENTIFIER, 'tessary.db');
const password = 'Blue-Heron-2026';
const driverLog = [];
let driver;
let session;
let code;

function sqlite(sql) {
  const r = spawnSync('sqlite3', ['-bail', '-json', '-cmd', '.timeout 5000', dbFile], { input: sql, encoding: 'utf8' });
  if (r.error) throw new EnvironmentError(`cannot run sqlite3: ${r.error.message}`);
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : [];
}

async function until(what, check, seconds = 30) {
  for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(150)) {
    if (await check()) return;
  }
  assert.fail(`timed out waiting for ${what}`);
}

const shown = (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]);
const waitFor = (css, seconds) => until(css, () => shown(css), seconds);
// Clicks from a later task, so a click that opens a modal dialog never holds up the driver.
const click = (css) => session.exec('setTimeout(() => document.querySelector(arguments[0]).click(), 0);', [css]);
const fill = (values) =>
  session.exec(`for (const [id, value] of Object.entries(arguments[0])) {
    const field = document.getElementById(id);
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }`, [values]);
const messages = () => session.exec(`return [...document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-message')].map((m) => m.textContent);`);
const acknowledge = () => session.exec(`for (const b of document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack')) b.click();`);
const rows = (id) => session.exec(`return [...document.querySelectorAll('#' + arguments[0] + ' tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent));`, [id]);

async function expectMessage(text) {
  await until(text, async () => (await messages()).includes(text));
  await acknowledge();
}

async function screenshot(name) {
  await session.execAsync(`const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
  await sleep(300);
  writeFileSync(join(outputDir, `desks-${name}.png`), await session.screenshot());
}

before(async () => {
  driver = await Driver.forProgram((s) => driverLog.push(s));
  session = await driver.session(binary);
  await session.setScriptTimeout(15000);
});

after(async () => {
  writeFileSync(join(outputDir, 'desks-driver.log'), driverLog.join(''));
  try {
    await session?.end();
  } finally {
    await driver?.stop();
  }
});

test('a signed-in school opens the Library', async () => {
  await session.navigate('tessary://localhost/index.html');
  await waitFor('#loginForm');
  await sleep(1500);
  await acknowledge(); // the start-up update check has no update site here
  await click('#registerSchoolLink');
  await waitFor('#registerSchoolForm');
  await fill({ regSchoolName: 'Everest School', regPhone: '9800000000', regEmail: 'office@everest.example', regUsername: 'admin', regPassword: password, regConfirmPassword: password });
  await click('#registerSchoolForm button[type="submit"]');
  await until('the school code', async () => (await messages()).some((m) => m.startsWith('Your School Code:')));
  code = (await messages()).join('\n').match(/TESSARY-\d{4}/)[0];
  await acknowledge();
  await waitFor('#loginForm');
  await fill({ schoolCode: code, username: 'admin', password });
  await click('#loginForm button[type="submit"]');
  await waitFor('.dash-grid');
  await click('#navLibrary');
  await until('the empty catalogue', async () => (await session.exec(`return document.getElementById('bookListContainer')?.textContent ?? '';`)) === 'No books yet.');
});

test('a book added, issued and returned keeps its count of copies', async () => {
  await click('#openAddBook');
  await fill({ bookTitle: 'Wings of Fire', bookAuthor: 'A. P. J. Abdul Kalam', bookCopies: '2' });
  await click('#bookForm button[type="submit"]');
  await until('the new book', async () => JSON.stringify(await rows('bookListContainer')) === JSON.stringify([['Wings of Fire', 'A. P. J. Abdul Kalam', '2/2']]));
  await click('#openIssueBook');
  await until('the issue dialog', async () => session.exec(`return !document.getElementById('issueModalOverlay').hidden;`));
  await fill({ issueBorrower: 'Asha Verma' });
  await click('#issueForm button[type="submit"]');
  await expectMessage('Book issued.');
  await until('the loan', async () => (await rows('issueListContainer')).length === 1);
  assert.deepEqual(await rows('bookListContainer'), [['Wings of Fire', 'A. P. J. Abdul Kalam', '1/2']]);
  await screenshot('library');
  await click('.return-btn');
  await expectMessage('Book returned.');
  const [book] = sqlite(`SELECT available FROM library_books WHERE title = 'Wings of Fire';`);
  assert.equal(book.available, 2);
});

test('a canteen sale lowers the stock and shows its total in rupees', async () => {
  await click('#navCanteen');
  await waitFor('#openAddCanteenItem');
  await click('#openAddCanteenItem');
  await fill({ canteenItemName: 'Samosa', canteenItemPrice: '12.5', canteenItemStock: '10' });
  await click('#canteenItemForm button[type="submit"]');
  await until('the new item', async () => (await rows('canteenItemList')).length === 1);
  await click('#openCanteenSale');
  await until('the sale dialog', async () => session.exec(`return !document.getElementById('canteenSaleModal').hidden;`));
  await fill({ canteenSaleQty: '3' });
  await click('#canteenSaleForm button[type="submit"]');
  await expectMessage('Sale recorded — Rs 37.50');
  assert.deepEqual(await rows('canteenItemList'), [['Samosa', 'Rs 12.50', '7']]);
  await screenshot('canteen');
});
