// The library's SQL. An issue and a return are each one unit: the loan and the book's count of
// available copies change together or not at all. Every write is limited to the signed-in school.
import { executeStatement, executeUnit, schoolRows } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';

/** The refusal of an issue whose book has no copy left (also a book of another school). */
export const noCopyText = 'No copy of this book is available.';
/** The refusal of a return of a loan that is no longer issued (a second click). */
export const notIssuedText = 'This loan is already returned.';

export const books = schoolRows('SELECT * FROM library_books WHERE school_id = ? ORDER BY title');

export const activeLoans = schoolRows(
  "SELECT i.*, b.title FROM library_issues i JOIN library_books b ON b.id = i.book_id WHERE i.school_id = ? AND i.status = 'issued' ORDER BY i.issued_at DESC, i.id DESC",
);

/** @param {{title: string, author: string|null, isbn: string|null, copies: number}} book */
export async function addBook(schoolId, book) {
  return executeStatement(
    `INSERT INTO library_books (id, school_id, title, author, isbn, copies, available) VALUES (${newRowId('library_books')},?,?,?,?,?,?)`,
    [schoolId, book.title, book.author, book.isbn, book.copies, book.copies],
  );
}

/**
 * Records a loan and takes one copy of the book. Rejects with `noCopyText` when no copy of the
 * school's book was left, storing nothing.
 */
export function issueBook(schoolId, bookId, borrower) {
  return executeUnit([
    {
      query: `INSERT INTO library_issues (id, school_id, book_id, borrower_name) VALUES (${newRowId('library_issues')},?,?,?)`,
      values: [schoolId, bookId, borrower],
    },
    {
      query: 'UPDATE library_books SET available = available - 1 WHERE id = ? AND school_id = ? AND available > 0',
      values: [bookId, schoolId],
      expectChanges: 1,
      failText: noCopyText,
    },
  ]);
}

/**
 * Closes a loan still issued and gives its copy back to the book the loan names (never above the
 * book's copies). Rejects with `notIssuedText` when the loan was already returned, changing nothing.
 */
export function returnLoan(schoolId, loanId) {
  return executeUnit([
    {
      query: "UPDATE library_issues SET status = 'returned', returned_at = datetime('now') WHERE id = ? AND school_id = ? AND status = 'issued'",
      values: [loanId, schoolId],
      expectChanges: 1,
      failText: notIssuedText,
    },
    {
      query:
        'UPDATE library_books SET available = available + 1 WHERE id = (SELECT book_id FROM library_issues WHERE id = ? AND school_id = ?) AND school_id = ? AND available < copies',
      values: [loanId, schoolId, schoolId],
    },
  ]);
}
