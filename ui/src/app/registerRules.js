// Pure rules shared by the list-with-modal registers (students, faculty) and the desks that reuse
// them: form values as stored, filter options, search matching and failure texts. No DOM here.

/**
 * A form field as stored in an optional column: trimmed, and null when nothing is left, so an
 * empty field never becomes "" in the database.
 * @param {unknown} value
 * @returns {string|null}
 */
export function optionalText(value) {
  const text = String(value ?? '').trim();
  return text === '' ? null : text;
}

/** A form field as stored in a required column: trimmed text ("" when empty, for the caller to refuse). */
export function requiredText(value) {
  return String(value ?? '').trim();
}

/**
 * A select's value as stored: null for the empty choice, else the value unchanged (no trimming; the
 * options are the page's own).
 */
export function choiceOrNull(value) {
  return value === undefined || value === null || value === '' ? null : String(value);
}

/**
 * The distinct non-empty values of one column of the rows, sorted by UTF-16 code units (so "10"
 * comes before "8" and "Zoology" before "art"); never a locale-aware order, which would differ
 * between machines.
 * @param {object[]} rows
 * @param {string} column
 * @returns {string[]}
 */
export function distinctSorted(rows, column) {
  const seen = new Set();
  for (const row of rows) {
    const value = row?.[column];
    if (value === null || value === undefined || value === '') continue;
    seen.add(String(value));
  }
  return [...seen].sort();
}

// Where a unit of UTF-16 text stands in code point order: surrogates (the halves of characters
// beyond U+FFFF) after every other unit, the rest keeping their order.
const codePointRank = (unit) => (unit >= 0xe000 ? unit - 0x800 : unit >= 0xd800 ? unit + 0x2000 : unit);

/**
 * Compares two texts as SQLite's BINARY collation does: by their UTF-8 bytes, which is code point
 * order. Plain `<` compares UTF-16 code units and so puts U+E000–U+FFFF after characters beyond
 * U+FFFF (an emoji), where SQLite puts them before.
 * @returns {number} negative, zero or positive
 */
export function compareCodePoints(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; i += 1) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x !== y) return codePointRank(x) - codePointRank(y);
  }
  return a.length - b.length;
}

// SQLite orders values of different kinds NULL first, then numbers, then text.
const kindRank = (value) => (value === null || value === undefined ? 0 : typeof value === 'number' ? 1 : 2);

/**
 * Compares two rows as `ORDER BY` the columns does (each ascending, BINARY collation).
 * @param {object} a
 * @param {object} b
 * @param {string[]} columns
 * @returns {number} negative, zero or positive
 */
export function compareAsSql(a, b, columns) {
  for (const column of columns) {
    const x = a[column];
    const y = b[column];
    const kinds = kindRank(x) - kindRank(y);
    if (kinds !== 0) return kinds;
    if (kindRank(x) === 1 && x !== y) return x - y;
    if (kindRank(x) === 2) {
      const texts = compareCodePoints(String(x), String(y));
      if (texts !== 0) return texts;
    }
  }
  return 0;
}

/**
 * Where a row goes in rows sorted by `ORDER BY` the columns: after every row that sorts before it
 * or with it (a row added last comes after its equals).
 * @param {object[]} rows in that order
 * @param {object} row
 * @param {string[]} columns
 * @returns {number} an index from 0 to rows.length
 */
export function sortedPlace(rows, row, columns) {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (compareAsSql(rows[middle], row, columns) <= 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The search text as matched: lower-cased and trimmed. */
export function searchKey(text) {
  return String(text ?? '').trim().toLowerCase();
}

// Lower-cased search texts per row and column list, computed once per loaded row instead of at
// every keystroke (a keystroke then costs one `includes` per field of 5,000 rows).
const loweredTexts = new WeakMap();

/**
 * A search over the row's columns: whether the lower-cased key occurs in any of them (null as
 * empty text). The rows must not change after loading; the pages replace them on every load.
 * @param {string} key from `searchKey`
 * @param {object} row
 * @param {string[]} columns
 */
export function rowMatchesSearch(key, row, columns) {
  if (key === '') return true;
  let byColumns = loweredTexts.get(row);
  if (!byColumns) loweredTexts.set(row, (byColumns = new Map()));
  const id = columns.join('\u0000');
  let texts = byColumns.get(id);
  if (!texts) byColumns.set(id, (texts = columns.map((column) => String(row[column] ?? '').toLowerCase())));
  return texts.some((text) => text.includes(key));
}

/** Whether an exact filter passes the value: an empty filter passes everything, case included otherwise. */
export function passesFilter(filter, value) {
  return filter === '' || filter === value;
}
