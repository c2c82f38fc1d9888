// Pure rules of the accountancy page other than money: labels, invoice numbers, the year
// rollover's labels and the printable-bill record.

/** Class and section, both trimmed: "8-A", or the class alone when the section is empty. */
export function formatClassLabel(className, section) {
  const c = String(className ?? '').trim();
  const s = String(section ?? '').trim();
  return s ? `${c}-${s}` : c;
}

/** A positive whole number from a text (a form value or a row's data-id), else null. */
export function idOf(text) {
  const id = Number(text);
  return text !== '' && Number.isSafeInteger(id) && id > 0 ? id : null;
}

const INVOICE_PREFIX = 'INV-';
const INVOICE_SPAN = 100_000_000;

function invoiceDigits(value) {
  return String(value).padStart(8, '0');
}

/** "INV-" and the last eight digits of the millisecond clock. */
export function invoiceNumber(milliseconds) {
  return INVOICE_PREFIX + invoiceDigits(Math.floor(milliseconds) % INVOICE_SPAN);
}

/** The number after an invoice number in the same format; INV-99999999 wraps to INV-00000000. */
export function nextInvoiceNumber(invoiceNo) {
  const digits = Number(String(invoiceNo).slice(INVOICE_PREFIX.length));
  return INVOICE_PREFIX + invoiceDigits(((Number.isInteger(digits) ? digits : 0) + 1) % INVOICE_SPAN);
}

/**
 * The labels of a year rollover from the school's years (newest first): the previous label is the
 * current year's, else the newest one's, else none; the new label follows from it.
 * @param {{label: string, is_current: number}[]} years
 * @param {Date} now
 * @returns {{ previous: string|null, label: string }}
 */
export function rolloverLabels(years, now) {
  const calendarYear = now.getFullYear();
  const current = years.find((year) => Number(year.is_current) === 1) ?? years[0];
  const previous = current ? String(current.label) : null;
  if (previous === null) return { previous, label: `${calendarYear}/${String(calendarYear + 1).slice(-2)}` };
  const stem = previous.split('/')[0];
  return { previous, label: `${stem === '' ? calendarYear : stem}-next` };
}

/**
 * The printed bill's discount label ("10%", "Rs 500", with " · reason"), or undefined for none. A
 * fixed amount keeps its "Rs" on its line (a no-break space).
 */
export function discountLabel(type, value, reason) {
  const number = Number(value);
  if (!type || !Number.isFinite(number) || number === 0) return undefined;
  const label = type === 'percent' ? `${number}%` : `Rs\u00a0${number}`;
  return reason ? `${label} · ${reason}` : label;
}

/**
 * The record the printable bill is drawn from: a bill row, its line rows (a bill without line rows
 * prints one line of its own description and amount) and the school's name and logo.
 */
export function billRecord(bill, lineRows, school) {
  const lines = lineRows.length
    ? lineRows.map((line) => ({ description: line.description, amount: line.amount }))
    : [{ description: bill.description || 'School fee', amount: bill.amount }];
  return {
    schoolName: school.name,
    logoDataUrl: school.logo,
    invoiceNo: bill.invoice_no,
    studentName: bill.student_name,
    classLabel: bill.class_label ?? '',
    description: bill.description || 'School fee',
    amount: bill.amount,
    amountPaid: bill.amount_paid ?? 0,
    discountLabel: discountLabel(bill.discount_type, bill.discount_value, bill.discount_reason),
    status: bill.status,
    issuedAt: bill.issued_at,
    lines,
  };
}

/** The ledger search text as matched: trimmed, in lower case. */
const ledgerNeedle = (filter) => String(filter ?? '').trim().toLowerCase();

/** Ledger rows whose student name contains the filter text, ignoring case; all for an empty filter. */
export function filterLedger(rows, filter) {
  const needle = ledgerNeedle(filter);
  if (!needle) return rows;
  return rows.filter((row) => String(row.student_name ?? '').toLowerCase().includes(needle));
}

/** The escape character of `ledgerNamePattern`'s patterns (`LIKE ? ESCAPE '\'`). */
export const LIKE_ESCAPE = '\\';

/**
 * The LIKE pattern that lets the database keep only the bills whose student name may contain the
 * filter text; null for an empty filter (every bill). "%", "_" and the escape character are taken
 * literally. SQLite's LIKE ignores case only for ASCII letters, so any other letter that has a
 * case matches any one character here: the database then keeps a few names too many, never one
 * too few, and `filterLedger` on its answer gives the exact rule.
 * @returns {string|null}
 */
export function ledgerNamePattern(filter) {
  const needle = ledgerNeedle(filter);
  if (!needle) return null;
  let pattern = '';
  for (const char of needle) {
    if (char === '%' || char === '_' || char === LIKE_ESCAPE) pattern += LIKE_ESCAPE + char;
    else if (char > '\x7f' && char.toUpperCase() !== char) pattern += '_';
    else pattern += char;
  }
  return `%${pattern}%`;
}
