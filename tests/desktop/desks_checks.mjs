// The library and canteen desks in the real program: the lists drawn by WebKitGTK, a book issued
// and returned, a sale recorded. Started by desks.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { appDataDir, driveProgram, outputDir } from './driven_program.mjs';
import { pageSteps, registerAndSignIn, sqlite, until } from './school_steps.mjs';

const dbFile = join(appDataDir(), 'tessary.db');
const school = { name: 'Everest School', phone: '9800000000', email: 'office@everest.example', username: 'admin', password: 'Blue-Heron-2026' };
const program = driveProgram('desks');
const ui = pageSteps(program, { outputDir, prefix: 'desks-' });

const rows = (id) => ui.exec(`return [...document.querySelectorAll('#' + arguments[0] + ' tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent));`, [id]);

async function expectMessage(text) {
  await until(text, async () => (await ui.messages()).includes(text));
  await ui.acknowledge();
}

test('a signed-in school opens the Library', async () => {
  await registerAndSignIn(ui, school);
  await ui.click('#navLibrary');
  await until('the empty catalogue', async () => (await ui.exec(`return document.getElementById('bookListContainer')?.textContent ?? '';`)) === 'No books yet.');
});

test('a book added, issued and returned keeps its count of copies', async () => {
  await ui.click('#openAddBook');
  await ui.fill({ bookTitle: 'Wings of Fire', bookAuthor: 'A. P. J. Abdul Kalam', bookCopies: '2' });
  await ui.click('#bookForm button[type="submit"]');
  await until('the new book', async () => JSON.stringify(await rows('bookListContainer')) === JSON.stringify([['Wings of Fire', 'A. P. J. Abdul Kalam', '2/2']]));
  await ui.click('#openIssueBook');
  await until('the issue dialog', async () => ui.exec(`return !document.getElementById('issueModalOverlay').hidden;`));
  await ui.fill({ issueBorrower: 'Asha Verma' });
  await ui.click('#issueForm button[type="submit"]');
  await expectMessage('Book issued.');
  await until('the loan', async () => (await rows('issueListContainer')).length === 1);
  assert.deepEqual(await rows('bookListContainer'), [['Wings of Fire', 'A. P. J. Abdul Kalam', '1/2']]);
  await ui.screenshot('library');
  await ui.click('.return-btn');
  await expectMessage('Book returned.');
  const [book] = sqlite(dbFile, `SELECT available FROM library_books WHERE title = 'Wings of Fire';`);
  assert.equal(book.available, 2);
});

test('a canteen sale lowers the stock and shows its total in rupees', async () => {
  await ui.click('#navCanteen');
  await ui.waitFor('#openAddCanteenItem');
  await ui.click('#openAddCanteenItem');
  await ui.fill({ canteenItemName: 'Samosa', canteenItemPrice: '12.5', canteenItemStock: '10' });
  await ui.click('#canteenItemForm button[type="submit"]');
  await until('the new item', async () => (await rows('canteenItemList')).length === 1);
  await ui.click('#openCanteenSale');
  await until('the sale dialog', async () => ui.exec(`return !document.getElementById('canteenSaleModal').hidden;`));
  await ui.fill({ canteenSaleQty: '3' });
  await ui.click('#canteenSaleForm button[type="submit"]');
  await expectMessage('Sale recorded — Rs 37.50');
  assert.deepEqual(await rows('canteenItemList'), [['Samosa', 'Rs 12.50', '7']]);
  await ui.screenshot('canteen');
});
