// Every statement of the accountancy page. Values always travel as positional parameters, and
// every statement that names a row by id also names the school.
import { executeStatement, executeUnit, getDatabase, schoolRows, selectFirst, selectRows } from '../../native/database.js';
import { newRowId, newRowIds } from '../../native/rowIds.js';
import { LIKE_ESCAPE, ledgerNamePattern } from './model.js';

/** The five fee types every school starts with, in this order. */
export const defaultFeeTypes = Object.freeze([
  { code: 'ADMISSION', name: 'Admission fee', amount: 5000 },
  { code: 'MONTHLY', name: 'Monthly fee (tuition)', amount: 2500 },
  { code: 'ANNUAL', name: 'Annual fee', amount: 8000 },
  { code: 'TRANSPORT', name: 'Transportation fee', amount: 1500 },
  { code: 'LAB_SIM', name: 'Lab sim access (optional)', amount: 500 },
]);

// One statement, so two seedings that overlap (page start and a tab click, or two windows) can
// never both insert: a school that has any fee type, active or not, is left alone.
const SEED_FEE_TYPES = `INSERT INTO fee_types (id, school_id, code, name, default_amount, is_custom, active)
SELECT ${newRowIds('fee_types')}, ?1, v.column1, v.column2, v.column3, 0, 1 FROM (VALUES ${defaultFeeTypes.map(() => '(?,?,?)').join(',')}) AS v
WHERE NOT EXISTS (SELECT 1 FROM fee_types WHERE school_id = ?1)`;

const seeding = new Map();

/** Seeds the default fee types when the school has none; rejects with the bridge's error. */
export function seedFeeTypes(schoolId) {
  if (!seeding.has(schoolId)) {
    const values = [schoolId, ...defaultFeeTypes.flatMap((t) => [t.code, t.name, t.amount])];
    const run = getDatabase()
      .then((db) => db.execute(SEED_FEE_TYPES, values))
      .finally(() => seeding.delete(schoolId));
    seeding.set(schoolId, run);
  }
  return seeding.get(schoolId);
}

export const feeTypes = schoolRows('SELECT * FROM fee_types WHERE school_id=? ORDER BY is_custom, name');

export async function switchOffFeeType(schoolId, id) {
  return executeStatement('UPDATE fee_types SET active=0 WHERE id=? AND school_id=?', [id, schoolId]);
}

export async function addFeeType(schoolId, { code, name, amount }) {
  return executeStatement(
    `INSERT INTO fee_types (id, school_id, code, name, default_amount, is_custom, active) VALUES (${newRowId('fee_types')},?,?,?,?,1,1)`,
    [schoolId, code, name, amount],
  );
}

export const feeStructures = schoolRows(
  `SELECT fs.*, ft.name as fee_name, ft.code as fee_code FROM fee_structures fs
     JOIN fee_types ft ON ft.id = fs.fee_type_id WHERE fs.school_id=? ORDER BY fs.class_label, ft.name`,
);

export async function addStructure(schoolId, { feeTypeId, classLabel, section, amount, year }) {
  // The fee type must be one of this school's, so a forged option cannot point at another school's.
  return executeStatement(
    `INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, section, amount, academic_year, active)
     SELECT ${newRowId('fee_structures')},?,?,?,?,?,?,1 WHERE EXISTS (SELECT 1 FROM fee_types WHERE id=? AND school_id=?)`,
    [schoolId, feeTypeId, classLabel, section, amount, year, feeTypeId, schoolId],
  );
}

export async function deleteStructure(schoolId, id) {
  return executeStatement('DELETE FROM fee_structures WHERE id=? AND school_id=?', [id, schoolId]);
}

/**
 * The active structures of a class that apply to a section (class-wide ones included): the
 * current year's first, then untagged ones, then other years; section-specific before class-wide;
 * then the first made first.
 */
export async function classStructures(schoolId, classLabel, section) {
  return selectRows(
    `SELECT fs.*, ft.name as fee_name FROM fee_structures fs JOIN fee_types ft ON ft.id = fs.fee_type_id
     WHERE fs.school_id=? AND fs.active=1 AND fs.class_label=? AND (fs.section IS NULL OR fs.section='' OR fs.section=?)
     ORDER BY CASE WHEN fs.academic_year = (SELECT label FROM academic_years WHERE school_id=? AND is_current=1
                                            ORDER BY created_at DESC, id DESC LIMIT 1) THEN 0
                   WHEN fs.academic_year IS NULL OR fs.academic_year='' THEN 1 ELSE 2 END,
              CASE WHEN fs.section IS NULL OR fs.section='' THEN 1 ELSE 0 END,
              fs.created_at, fs.id`,
    [schoolId, classLabel, section, schoolId],
  );
}

/**
 * The school's bills, newest first: at most `limit` of them, and only those after the bill
 * `after` in that order when it is given (so a long list is read in two steps without gaps), or
 * only those before the bill `before` (the bills written since the list was read).
 */
export async function bills(schoolId, { limit = -1, after = null, before = null } = {}) {
  const from = after ? ' AND (issued_at, id) < (?, ?)' : before ? ' AND (issued_at, id) > (?, ?)' : '';
  const bound = after ?? before;
  const values = bound ? [schoolId, bound.issued_at, bound.id, limit] : [schoolId, limit];
  return selectRows(`SELECT * FROM fee_invoices WHERE school_id=?${from} ORDER BY issued_at DESC, id DESC LIMIT ?`, values);
}

/** One of the school's bills read back after a write, or null when the school has none with that id. */
export async function oneBill(schoolId, id) {
  return selectFirst('SELECT * FROM fee_invoices WHERE id=? AND school_id=?', [id, schoolId]);
}

export const activeStudents = schoolRows(
  `SELECT id, full_name, class, section, guardian_name, guardian_phone FROM students
     WHERE school_id=? AND status='active' ORDER BY class, full_name`,
);

/** The rejection of a bill unit whose invoice number another bill of the school already has. */
export const INVOICE_NUMBER_TAKEN = 'invoice number taken';

/**
 * Writes a bill and its lines as one unit under the given invoice number. The bill is only
 * inserted while no bill of the school has that number; otherwise the unit rejects with
 * INVOICE_NUMBER_TAKEN and nothing is written. Any failing line also leaves no bill.
 * @returns {Promise<number>} the new bill's id
 */
export async function insertBill(schoolId, invoiceNo, bill) {
  const results = await executeUnit([
    {
      query: `INSERT INTO fee_invoices ( id, school_id, invoice_no, student_name, class_label, description, amount, status,
                student_id, amount_paid, discount_type, discount_value, discount_reason, due_at )
              SELECT ${newRowId('fee_invoices')}, ?,?,?,?,?,?, 'unpaid', ?, 0, ?, ?, ?, ?
              WHERE NOT EXISTS (SELECT 1 FROM fee_invoices WHERE school_id=? AND invoice_no=?)`,
      values: [
        schoolId, invoiceNo, bill.studentName, bill.classLabel, bill.description, bill.amount, bill.studentId,
        bill.discountType, bill.discountValue, bill.discountReason, bill.dueAt, schoolId, invoiceNo,
      ],
      requireChange: true,
      failText: INVOICE_NUMBER_TAKEN,
    },
    ...bill.lines.map((line) => ({
      query: `INSERT INTO fee_invoice_lines (id, invoice_id, school_id, fee_type_id, description, amount)
              VALUES (${newRowId('fee_invoice_lines')},?,?,?,?,?)`,
      values: [{ $lastInsertId: 0 }, schoolId, line.feeTypeId, line.description, line.amount],
    })),
  ]);
  return results[0].lastInsertId;
}

/** The stored amount and paid amount of one of the school's bills, or null when it has none such. */
export async function billBalance(schoolId, id) {
  return selectFirst('SELECT amount, amount_paid FROM fee_invoices WHERE id=? AND school_id=?', [id, schoolId]);
}

/**
 * Records a payment only while the bill still holds the paid amount it was read with.
 * @returns {Promise<number>} rows changed: 0 when the bill changed meanwhile, is gone or is not the school's
 */
export async function recordPayment(schoolId, id, { newPaid, status, readPaid }) {
  const result = await executeStatement(
    `UPDATE fee_invoices SET amount_paid=?, status=?, paid_at=CASE WHEN ?='paid' THEN datetime('now') ELSE paid_at END
     WHERE id=? AND school_id=? AND COALESCE(amount_paid,0)=?`,
    [newPaid, status, status, id, schoolId, readPaid],
  );
  return result.rowsAffected;
}

// The lines in the order written: one unit on one computer wrote them, at consecutive ids.
export async function billLines(schoolId, id) {
  return selectRows('SELECT description, amount FROM fee_invoice_lines WHERE invoice_id=? AND school_id=? ORDER BY id', [
    id,
    schoolId,
  ]);
}

/** The school's academic years, newest first. */
export const academicYears = schoolRows('SELECT * FROM academic_years WHERE school_id=? ORDER BY created_at DESC, id DESC');

// One source per (fee type, class, section): the previous year's row, else the newest. A key the
// new year already has is not copied again, so repeated rollovers never multiply structures.
// One grouped pass over the school's active rows: max() over the text (previous year's tag, time
// made, id) picks the source, and SQLite takes the group's other bare columns from that very row;
// a group holding a row of the new year is left out. Per-row subqueries made this quadratic
// (seconds at 2,000 structures), and so did a join to the new year's keys once that year had
// structures. The time comes before the id, as ids of two computers' blocks tell nothing of age.
const COPY_STRUCTURES = `INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, section, amount, academic_year, active)
SELECT ${newRowIds('fee_structures')}, s.school_id, s.fee_type_id, s.class_label, s.section, s.amount, ?1, 1
FROM (SELECT u.id, u.school_id, u.fee_type_id, u.class_label, u.section, u.amount,
             MAX(printf('%d %s %020d', u.academic_year IS ?3, u.created_at, u.id)) AS pick, SUM(u.academic_year IS ?1) AS in_new_year
      FROM fee_structures u WHERE u.school_id = ?2 AND u.active = 1
      GROUP BY u.fee_type_id, u.class_label, COALESCE(u.section,'')
      HAVING in_new_year = 0) AS s
ORDER BY s.id`;

/** The rejection of a rollover whose years changed after they were read; nothing was written. */
export const YEARS_CHANGED = 'academic years changed';

// The unit's first statement, which changes no value: it only matches while `previous` is still
// the year the labels were taken from (the newest current one, else the newest), as when read.
const PREVIOUS_STILL_SO = `UPDATE academic_years SET is_current = is_current WHERE school_id = ?1 AND label = ?2
  AND id = (SELECT id FROM academic_years WHERE school_id = ?1 ORDER BY is_current = 1 DESC, created_at DESC, id DESC LIMIT 1)`;

/**
 * Makes `label` the school's one current year (rolled from `previous`) and copies the active
 * structures into it, as one unit: all of it takes effect or none. The labels may come from a
 * read made earlier: the unit first checks that the school's years still give that `previous`
 * (still none, for a first year) and otherwise rejects with YEARS_CHANGED, writing nothing.
 */
export async function rollOver(schoolId, { label, previous }) {
  const firstYear = previous === null;
  return executeUnit([
    firstYear
      ? {
          query: `INSERT INTO academic_years (id, school_id, label, is_current, rolled_from) SELECT ${newRowId('academic_years')}, ?1, ?2, 1, NULL
                  WHERE NOT EXISTS (SELECT 1 FROM academic_years WHERE school_id = ?1)`,
          values: [schoolId, label],
          requireChange: true,
          failText: YEARS_CHANGED,
        }
      : { query: PREVIOUS_STILL_SO, values: [schoolId, previous], requireChange: true, failText: YEARS_CHANGED },
    { query: 'UPDATE academic_years SET is_current=0 WHERE school_id=?', values: [schoolId] },
    {
      query: `INSERT OR IGNORE INTO academic_years (id, school_id, label, is_current, rolled_from) VALUES (${newRowId('academic_years')},?,?,1,?)`,
      values: [schoolId, label, previous],
    },
    {
      query: 'UPDATE academic_years SET is_current=1, rolled_from=COALESCE(rolled_from, ?) WHERE school_id=? AND label=?',
      values: [previous, schoolId, label],
    },
    { query: COPY_STRUCTURES, values: [label, schoolId, previous] },
  ]);
}

/**
 * The school's ledger: one row per student and class label (a bill without a student is a row of
 * its own), in name order, read from the bills as they are now. With a search text only the names
 * `ledgerNamePattern` lets through are read; `filterLedger` gives the exact match.
 */
export async function ledger(schoolId, search) {
  const pattern = ledgerNamePattern(search);
  const byName = pattern === null ? '' : ` AND student_name LIKE ? ESCAPE '${LIKE_ESCAPE}'`;
  return selectRows(
    `SELECT COALESCE(student_id, -id) as lid, COALESCE(student_id, 0) as student_id, student_name, class_label,
            SUM(amount) as due_total, SUM(COALESCE(amount_paid,0)) as paid_total,
            SUM(amount - COALESCE(amount_paid,0)) as remaining, COUNT(*) as bill_count
     FROM fee_invoices WHERE school_id=?${byName} GROUP BY COALESCE(student_id, -id), student_name, class_label
     ORDER BY student_name`,
    pattern === null ? [schoolId] : [schoolId, pattern],
  );
}

export const unpaidBills = schoolRows(
  `SELECT fi.*, s.guardian_name, s.guardian_phone FROM fee_invoices fi LEFT JOIN students s ON s.id = fi.student_id AND s.school_id = fi.school_id
     WHERE fi.school_id=? AND fi.status != 'paid' ORDER BY fi.issued_at DESC, fi.id DESC`,
);
