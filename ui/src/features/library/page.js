// The library: the catalogue with each book's available copies, the active loans with RETURN, and
// the dialogs that add a book and issue a copy. An issue takes a copy and a return gives it back
// in the same unit as the loan's change, so the count of available copies stays equal to the
// copies not on loan: no loan without a copy, no copy counted back twice.

import { showMessage } from '../../app/dialog.js';
import { byId, html } from '../../app/dom.js';
import { drawDeskList, fieldValue, fillSelect, operationsDesk, rowButton } from '../../app/operations.js';
import { checkedNumber } from '../../app/operationsRules.js';
import { orDash } from '../../app/register.js';
import { optionalText, requiredText } from '../../app/registerRules.js';
import * as q from './queries.js';

const desk = operationsDesk({
  page: 'library',
  caption: 'LIBRARY_NODE',
  heading: 'Books & Circulation',
  line: 'Catalog books and issue / return copies.',
  buttons: [{ id: 'openAddBook', label: '+ ADD BOOK' }, { id: 'openIssueBook', label: 'ISSUE' }],
  lists: [{ id: 'bookListContainer', caption: 'CATALOG' }, { id: 'issueListContainer', caption: 'ACTIVE ISSUES' }],
  read: async (ctx) => [await q.books(ctx.schoolId), await q.activeLoans(ctx.schoolId)],
  dialogs: [
    {
      overlay: 'bookModalOverlay',
      title: 'ADD BOOK',
      form: 'bookForm',
      cancel: 'cancelBookModal',
      rows: [
        [{ id: 'bookTitle', label: 'TITLE *', kind: 'text', required: true }],
        [{ id: 'bookAuthor', label: 'AUTHOR', kind: 'text' }],
        [
          { id: 'bookIsbn', label: 'ISBN', kind: 'text' },
          { id: 'bookCopies', label: 'COPIES', kind: 'number', min: 1, step: 1, value: 1 },
        ],
      ],
    },
    {
      overlay: 'issueModalOverlay',
      title: 'ISSUE BOOK',
      form: 'issueForm',
      cancel: 'cancelIssueModal',
      submitLabel: 'ISSUE',
      rows: [
        [{ id: 'issueBookId', label: 'BOOK', kind: 'select' }],
        [{ id: 'issueBorrower', label: 'BORROWER NAME *', kind: 'text', required: true }],
      ],
    },
  ],
});

/** The library page's markup for the user's module list. */
export function libraryPage(modules) {
  return desk.markup(modules);
}

const bookRow = (book) => html`<tr><td>${book.title}</td><td>${orDash(book.author)}</td><td>${book.available}/${book.copies}</td></tr>`;

// data-book stays for the eye only: a return gives the copy back to the book its loan names.
const loanRow = (loan) => html`<tr><td>${loan.title}</td><td>${loan.borrower_name}</td>${rowButton('return-btn', loan.id, 'RETURN', { book: loan.book_id })}</tr>`;

const issuable = (bookList) => bookList.filter((book) => book.available > 0);

/**
 * Wires the page; its lists fill in when the route's first read arrives.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {{lists: Promise<unknown[]>}} data the route's data, as `load` answered it
 */
export function attachLibrary(ctx, data) {
  // The issue dialog's books as last loaded. A large catalogue makes a select of thousands of
  // options, which costs more than the rest of the page: it is built while the dialog shows.
  let issuableBooks = [];
  const dialogShown = () => byId('issueModalOverlay')?.hidden === false;
  const fillIssueSelect = () =>
    fillSelect('issueBookId', issuableBooks.map((book) => ({ value: book.id, label: `${book.title} (${book.available} left)` })));

  const ops = desk.attach(ctx, data, {
    show([bookList, loans], [bookContainer, loanContainer]) {
      drawDeskList(bookContainer, { headers: ['Title', 'Author', 'Avail'], rows: bookList, rowMarkup: bookRow, emptyText: 'No books yet.' });
      drawDeskList(loanContainer, { headers: ['Book', 'Borrower', ''], rows: loans, rowMarkup: loanRow, emptyText: 'No active issues.' });
      issuableBooks = issuable(bookList);
      if (dialogShown()) fillIssueSelect();
    },
  });
  const loadLibrary = () => ops.reload();

  byId('openAddBook')?.addEventListener('click', () => ops.open('bookModalOverlay'));

  ops.onClick('openIssueBook', async () => {
    const results = await loadLibrary();
    if (!results) return;
    issuableBooks = issuable(results[0]);
    if (issuableBooks.length === 0) return ops.refuse('No available books to issue.');
    fillIssueSelect();
    ops.open('issueModalOverlay');
  });

  ops.onSubmit('bookForm', async () => {
    const title = requiredText(fieldValue('bookTitle'));
    if (title === '') return ops.refuse('Title required.');
    const copies = checkedNumber(fieldValue('bookCopies'), { label: 'COPIES', fallback: 1, min: 1, whole: true });
    if ('error' in copies) return ops.refuse(copies.error);
    const book = { title, author: optionalText(fieldValue('bookAuthor')), isbn: optionalText(fieldValue('bookIsbn')), copies: copies.value };
    if (!(await ops.saveAndClose('bookModalOverlay', () => q.addBook(ctx.schoolId, book)))) return;
    byId('bookForm')?.reset();
    await loadLibrary();
  });

  ops.onSubmit('issueForm', async () => {
    const bookId = fieldValue('issueBookId');
    const borrower = requiredText(fieldValue('issueBorrower'));
    if (bookId === '' || borrower === '') return ops.refuse('Book and borrower required.');
    try {
      await q.issueBook(ctx.schoolId, Number(bookId), borrower);
    } catch (error) {
      if (error === q.noCopyText) {
        await loadLibrary();
        await showMessage(q.noCopyText, 'error');
      } else {
        await ops.failed(error);
      }
      return;
    }
    ops.close('issueModalOverlay');
    await loadLibrary();
    await showMessage('Book issued.', 'success');
  });

  ops.rowButtons('issueListContainer', {
    'return-btn': async (loanId) => {
      let returned = true;
      try {
        await q.returnLoan(ctx.schoolId, loanId);
      } catch {
        // A refused or failed return is not reported: the reload shows the loan as it stands.
        returned = false;
      }
      await loadLibrary();
      if (returned) await showMessage('Book returned.', 'success');
    },
  });
}

export const load = desk.load;
export const template = (data, ctx) => libraryPage(ctx.modules);
export const attach = (root, data, ctx) => attachLibrary(ctx, data);
