// The library, opened by a librarian whose role grants only it: the catalogue, issuing and
// returning copies as units that keep the count of available copies true (races, double clicks,
// failures mid-unit, ids of another school), refusals and markup shown as text.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  doubleSubmit, expectEmptyDesk, expectMessage, expectNoDialog, expectSuccess, fieldValues, forgeAttribute, modalShown,
  otherSchool, reopenDesk, rowsOnceShown, selectOptions, shownRows, sqlText, staffAtDesk, submitDialog, withFailingTrigger,
} from './desks-support.js';

const app = useApp();
let school;

const books = 'bookListContainer';
const loans = 'issueListContainer';
const noCopy = 'No copy of this book is available.';

const bookRow = (title) => app.db(`SELECT * FROM library_books WHERE school_id = ${school.schoolId} AND title = ${sqlText(title)};`)[0];
const loanCount = (status) => app.db(`SELECT COUNT(*) AS n FROM library_issues WHERE school_id = ${school.schoolId} AND status = ${sqlText(status)};`)[0].n;
const catalogue = () => shownRows(app.page, books);
const reopen = () => reopenDesk(app.page, 'navLibrary', books);

async function addBook(fields) {
  await submitDialog(app.page, { open: 'openAddBook', form: 'bookForm', fields });
}

async function issue(bookTitle, borrower) {
  await app.page.click('#openIssueBook');
  await app.page.waitForSelector('#issueForm', { state: 'visible' });
  const { id } = bookRow(bookTitle);
  await app.page.selectOption('#issueBookId', String(id));
  await app.page.fill('#issueBorrower', borrower);
  await app.page.click('#issueForm button[type="submit"]');
}

/** Clicks RETURN on the loan and waits for its row to go (or for the reload that keeps it). */
async function returnLoan(loanId, { twice = false } = {}) {
  const selector = `.return-btn[data-id="${loanId}"]`;
  if (twice) await app.page.dblclick(selector);
  else await app.page.click(selector);
}

app.test('the librarian starts with empty lists; ISSUE without books is refused', async ({ page }) => {
  school = await staffAtDesk(app, { role: 'librarian', navId: 'navLibrary', container: books });
  await expectEmptyDesk(page, {
    notes: { [books]: 'No books yet.', [loans]: 'No active issues.' },
    refused: { button: 'openIssueBook', message: 'No available books to issue.', modal: 'issueModalOverlay' },
  });
});

app.test('adding books: title required, copies default 1, blanks stored as NULL, markup as text, byte order', async ({ page }) => {
  await addBook({ bookTitle: '   ', bookAuthor: 'Nobody' });
  await expectMessage(page, 'Title required.');
  assert.equal(await modalShown(page, 'bookModalOverlay'), true);

  const cases = [
    { fields: { bookTitle: ' <i>Zebra</i> & Co ', bookAuthor: ' ', bookIsbn: ' ', bookCopies: '3' }, title: '<i>Zebra</i> & Co', stored: [null, null, 3, 3] },
    { fields: { bookTitle: 'apple tales', bookAuthor: ' Ann ', bookIsbn: ' 978-1 ', bookCopies: '' }, title: 'apple tales', stored: ['Ann', '978-1', 1, 1] },
    { fields: { bookTitle: 'Last Copy', bookCopies: '1' }, title: 'Last Copy', stored: [null, null, 1, 1] },
  ];
  for (const [i, c] of cases.entries()) {
    if (i === 0) {
      await page.fill('#bookAuthor', '');
      await page.fill('#bookTitle', c.fields.bookTitle);
      for (const [id, value] of Object.entries(c.fields)) await page.fill(`#${id}`, value);
      await page.click('#bookForm button[type="submit"]');
    } else {
      await addBook(c.fields);
    }
    await page.waitForFunction(() => document.getElementById('bookModalOverlay').hidden);
    await expectNoDialog(page);
    const row = bookRow(c.title);
    assert.deepEqual([row.author, row.isbn, row.copies, row.available], c.stored);
    // The form is reset after a save: copies back to 1, texts empty.
    await page.click('#openAddBook');
    assert.deepEqual(await fieldValues(page, ['bookTitle', 'bookAuthor', 'bookIsbn', 'bookCopies']), ['', '', '', '1']);
    await page.click('#cancelBookModal');
  }
  assert.deepEqual(await rowsOnceShown(page, books, 3), [['<i>Zebra</i> & Co', '—', '3/3'], ['Last Copy', '—', '1/1'], ['apple tales', 'Ann', '1/1']]);
  assert.equal(await page.locator(`#${books} i`).count(), 0);
});

app.test('copies the browser refuses never reach the handler; the handler refuses what slips past', async ({ page }) => {
  const before = app.db('SELECT COUNT(*) AS n FROM library_books;')[0].n;
  await page.click('#openAddBook');
  for (const copies of ['0', '1.5', '-2']) {
    await submitDialog(page, { form: 'bookForm', fields: { bookTitle: `Bad ${copies}`, bookCopies: copies } });
    assert.equal(await page.evaluate(() => document.getElementById('bookCopies').validity.valid), false, copies);
    await expectNoDialog(page);
  }
  await page.evaluate(() => {
    const field = document.getElementById('bookCopies');
    field.removeAttribute('min');
    field.setAttribute('step', 'any');
  });
  await submitDialog(page, { form: 'bookForm', fields: { bookTitle: 'Forged', bookCopies: '0.5' } });
  await expectMessage(page, 'COPIES must be a whole number of at least 1.');
  assert.equal(app.db('SELECT COUNT(*) AS n FROM library_books;')[0].n, before);
  await page.click('#cancelBookModal');
  await reopen();
});

app.test('issuing twice and returning once: 3/3 → 1/3 → 2/3, loans newest first, the borrower kept', async ({ page }) => {
  const zebra = '<i>Zebra</i> & Co';
  await issue(zebra, ' Asha ');
  await expectSuccess(page, 'Book issued.');
  app.db(`UPDATE library_issues SET issued_at = '2026-01-01 08:00:00' WHERE borrower_name = 'Asha';`);
  await issue(zebra, 'Ravi <script>');
  await expectSuccess(page, 'Book issued.');
  assert.equal(await modalShown(page, 'issueModalOverlay'), false);
  assert.deepEqual((await catalogue())[0], [zebra, '—', '1/3']);
  assert.deepEqual(await shownRows(page, loans), [[zebra, 'Ravi <script>', 'RETURN'], [zebra, 'Asha', 'RETURN']]);
  const { id: zebraId } = bookRow(zebra);

  await page.click('#openIssueBook');
  await page.waitForSelector('#issueForm', { state: 'visible' });
  assert.deepEqual((await selectOptions(page, 'issueBookId'))[0], [String(zebraId), `${zebra} (1 left)`]);
  assert.equal(await page.inputValue('#issueBorrower'), 'Ravi <script>');
  await page.fill('#issueBorrower', '  ');
  await page.click('#issueForm button[type="submit"]');
  await expectMessage(page, 'Book and borrower required.');
  await page.click('#cancelIssueModal');

  const [asha] = app.db("SELECT id FROM library_issues WHERE borrower_name = 'Asha';");
  await returnLoan(asha.id);
  await expectSuccess(page, 'Book returned.');
  assert.deepEqual((await catalogue())[0], [zebra, '—', '2/3']);
  assert.deepEqual(await shownRows(page, loans), [[zebra, 'Ravi <script>', 'RETURN']]);
  const [stored] = app.db(`SELECT status, returned_at FROM library_issues WHERE id = ${asha.id};`);
  assert.equal(stored.status, 'returned');
  assert.match(stored.returned_at, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
});

app.test('a return counts once: a double click, or a loan returned elsewhere since the page loaded', async ({ page }) => {
  const zebra = '<i>Zebra</i> & Co';
  const [ravi] = app.db("SELECT id FROM library_issues WHERE status = 'issued';");
  await returnLoan(ravi.id, { twice: true });
  await expectSuccess(page, 'Book returned.');
  await expectNoDialog(page);
  assert.equal(bookRow(zebra).available, 3);

  // Issued again, then returned behind the page's back: RETURN changes nothing and says nothing.
  await issue(zebra, 'Meera');
  await expectSuccess(page, 'Book issued.');
  const [meera] = app.db("SELECT id FROM library_issues WHERE status = 'issued';");
  app.db(`UPDATE library_issues SET status = 'returned' WHERE id = ${meera.id}; UPDATE library_books SET available = available + 1 WHERE id = ${bookRow(zebra).id};`);
  await returnLoan(meera.id);
  await page.waitForFunction((id) => !document.querySelector(`.return-btn[data-id="${id}"]`), meera.id);
  await expectNoDialog(page);
  assert.equal(bookRow(zebra).available, 3);
});

app.test('the copy goes back to the book the loan names, whatever the button says', async ({ page }) => {
  await issue('apple tales', 'Kiran');
  await expectSuccess(page, 'Book issued.');
  const [kiran] = app.db("SELECT id FROM library_issues WHERE status = 'issued';");
  await forgeAttribute(page, `.return-btn[data-id="${kiran.id}"]`, 'data-book', String(bookRow('Last Copy').id));
  await returnLoan(kiran.id);
  await expectSuccess(page, 'Book returned.');
  assert.deepEqual([bookRow('apple tales').available, bookRow('Last Copy').available], [1, 1]);
});

app.test('the last copy taken while the dialog was open: refused, nothing stored, lists reloaded, dialog kept', async ({ page }) => {
  await page.click('#openIssueBook');
  await page.waitForSelector('#issueForm', { state: 'visible' });
  const last = bookRow('Last Copy');
  await page.selectOption('#issueBookId', String(last.id));
  await page.fill('#issueBorrower', 'Late Comer');
  app.db(`UPDATE library_books SET available = 0 WHERE id = ${last.id};`);
  const loansBefore = loanCount('issued');
  await page.click('#issueForm button[type="submit"]');
  await expectMessage(page, noCopy);
  assert.equal(loanCount('issued'), loansBefore);
  assert.equal(bookRow('Last Copy').available, 0);
  assert.equal(await modalShown(page, 'issueModalOverlay'), true);
  assert.deepEqual((await catalogue())[1], ['Last Copy', '—', '0/1']);
  assert.ok(!(await selectOptions(page, 'issueBookId')).some(([value]) => value === String(last.id)));
  await page.click('#cancelIssueModal');
});

app.test('a double click on ISSUE for the last copy stores one loan', async ({ page }) => {
  const last = bookRow('Last Copy');
  app.db(`UPDATE library_books SET available = 1 WHERE id = ${last.id};`);
  await reopen();
  await page.click('#openIssueBook');
  await page.waitForSelector('#issueForm', { state: 'visible' });
  await page.selectOption('#issueBookId', String(last.id));
  await page.fill('#issueBorrower', 'Quick Fingers');
  await doubleSubmit(page, 'issueForm');
  await expectSuccess(page, 'Book issued.');
  await expectNoDialog(page);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM library_issues WHERE book_id = ${last.id} AND status = 'issued';`)[0].n, 1);
  assert.equal(bookRow('Last Copy').available, 0);
});

app.test('a failure in the middle of an issue or a return leaves nothing half done', async ({ page }) => {
  const apple = bookRow('apple tales');
  const loansBefore = app.db('SELECT COUNT(*) AS n FROM library_issues;')[0].n;
  await withFailingTrigger(app, { table: 'library_books', event: 'UPDATE', message: 'shelf <locked>' }, async () => {
    await issue('apple tales', 'Blocked Reader');
    const [shown] = [await expectMessage(page, 'ERROR: "statement 1: shelf <locked>"')];
    assert.equal(shown.elementsInside, 0);
    assert.equal(await modalShown(page, 'issueModalOverlay'), true);
    assert.equal(app.db('SELECT COUNT(*) AS n FROM library_issues;')[0].n, loansBefore);
    assert.equal(bookRow('apple tales').available, apple.available);
    await page.click('#cancelIssueModal');

    // A return whose copy cannot be given back is not half done either: the loan stays issued.
    const [open] = app.db(`SELECT id FROM library_issues WHERE status = 'issued' LIMIT 1;`);
    await returnLoan(open.id);
    await page.waitForSelector(`.return-btn[data-id="${open.id}"]:not([disabled])`);
    await expectNoDialog(page);
    assert.equal(app.db(`SELECT status FROM library_issues WHERE id = ${open.id};`)[0].status, 'issued');
  });
});

app.test('copies beyond 1,000,000 are refused with a message and store nothing; 1,000,000 is accepted', async ({ page }) => {
  const before = app.db('SELECT COUNT(*) AS n FROM library_books;')[0].n;
  await page.click('#openAddBook');
  for (const copies of ['1e20', '1000001']) {
    await submitDialog(page, { form: 'bookForm', fields: { bookTitle: 'Many Copies', bookCopies: copies } });
    await expectMessage(page, 'COPIES must be at most 1000000.');
    assert.equal(await modalShown(page, 'bookModalOverlay'), true, copies);
  }
  assert.equal(app.db('SELECT COUNT(*) AS n FROM library_books;')[0].n, before);
  await submitDialog(page, { form: 'bookForm', fields: { bookTitle: 'Many Copies', bookCopies: '1000000' } });
  await page.waitForFunction(() => document.getElementById('bookModalOverlay').hidden);
  const row = bookRow('Many Copies');
  assert.deepEqual([row.copies, row.available], [1e6, 1e6]);
});

app.test('a book of another school forged into the select is refused and left alone', async ({ page }) => {
  const otherId = otherSchool(app);
  app.db(`INSERT INTO library_books (school_id, title, copies, available) VALUES (${otherId}, 'Their Book', 2, 2);`);
  const [theirs] = app.db(`SELECT id FROM library_books WHERE school_id = ${otherId};`);
  await page.click('#openIssueBook');
  await page.waitForSelector('#issueForm', { state: 'visible' });
  await forgeAttribute(page, '#issueBookId option', 'value', String(theirs.id));
  await page.selectOption('#issueBookId', String(theirs.id));
  await page.fill('#issueBorrower', 'Intruder');
  await page.click('#issueForm button[type="submit"]');
  await expectMessage(page, noCopy);
  assert.equal(app.db(`SELECT available FROM library_books WHERE id = ${theirs.id};`)[0].available, 2);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM library_issues WHERE book_id = ${theirs.id};`)[0].n, 0);
  await page.click('#cancelIssueModal');
  assert.deepEqual(app.pageErrors, []);
});
