// The row sync's measurements, run inside a page (headless Chromium or the real window) with
// the sync engine's modules. Each function is sent to the page as text: it uses nothing from
// this file's scope. Shared by sync_push.mjs and sync_window.mjs.

/** In the bench process: the generated school's size, from STUDENTS, STAFF and BILLS. */
export const counts = {
  students: Number(process.env.STUDENTS ?? 1000),
  staff: Number(process.env.STAFF ?? 100),
  bills: Number(process.env.BILLS ?? 28899),
};
/** The synced rows: the school's own row and those of `counts` (30,000 by default). */
export const rows = 1 + counts.students + counts.staff + counts.bills;

/**
 * In the page: the school's rows (`counts`), written in units of 2,000 statements.
 * @param {{db: object}} modules
 */
export async function seedSchool({ db }, { schoolId, counts }) {
  const units = [];
  for (let i = 1; i <= counts.students; i += 1) {
    units.push({
      query: 'INSERT INTO students (school_id, full_name, roll_number, class, section, guardian_name, guardian_phone, address) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
      values: [schoolId, `Student ${i}`, `R${i}`, String(1 + (i % 12)), 'A', `Guardian ${i}`, '9800000000', `${i} Main Road`],
    });
  }
  for (let i = 1; i <= counts.staff; i += 1) {
    units.push({
      query: 'INSERT INTO staff_users (school_id, username, password_hash, role, full_name) VALUES (?, ?, ?, ?, ?)',
      values: [schoolId, `staff${i}`, '$2b$12$abcdefghijklmnopqrstuuabcdefghijklmnopqrstuvwxyz01234', 'teacher', `Staff ${i}`],
    });
  }
  for (let i = 1; i <= counts.bills; i += 1) {
    units.push({
      query: 'INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, description, amount, status) VALUES (?, ?, ?, ?, ?, ?, ?)',
      values: [schoolId, `INV-${i}`, `Student ${1 + (i % 1000)}`, String(1 + (i % 12)), 'Term fee', 1500 + (i % 7) * 250, i % 3 ? 'unpaid' : 'paid'],
    });
  }
  for (let start = 0; start < units.length; start += 2000) await db.executeUnit(units.slice(start, start + 2000));
}

/**
 * In the page: the floors (one key derivation, AES-GCM per row both ways, the old per-row
 * derivation) and the pushes: first push, a push after one edit, a push with nothing changed,
 * a forced run (backup file, vault and push) and the sign-out's closing run right after it.
 */
export async function pushFigures({ engine, backupFormat, db }, { schoolId, code, passphrase }) {
  const at = () => performance.now();
  const sample = await db.select('SELECT * FROM fee_invoices WHERE school_id = ? LIMIT 400', [schoolId]);
  const texts = sample.map((row) => JSON.stringify(row));

  let t = at();
  const sealing = await backupFormat.createSealingKey(passphrase);
  const deriveMs = at() - t;
  t = at();
  const ciphers = [];
  for (const text of texts) ciphers.push(await backupFormat.encryptWithKey(text, sealing));
  const encryptRowMs = (at() - t) / texts.length;
  await backupFormat.decryptBackup(ciphers[0], passphrase);
  t = at();
  for (const cipher of ciphers) await backupFormat.decryptBackup(cipher, passphrase);
  const decryptRowMs = (at() - t) / ciphers.length;
  t = at();
  for (const text of texts.slice(0, 10)) await backupFormat.encryptBackup(text, passphrase);
  const perRowKeyMs = (at() - t) / 10;

  const timedPush = async () => {
    let reports = 0;
    const started = at();
    const result = await engine.pushSyncRecords(schoolId, code, passphrase, { onProgress: () => { reports += 1; } });
    if (!result.ok) throw new Error(`push failed: ${result.error}`);
    return { ms: at() - started, count: result.count, reports };
  };
  const first = await timedPush();
  await db.execute('UPDATE fee_invoices SET status = ? WHERE id = (SELECT MIN(id) FROM fee_invoices WHERE school_id = ?)', ['edited', schoolId]);
  const oneEdit = await timedPush();
  const unchanged = await timedPush();

  // The session's first forced run backs the school up whole; the sign-out's closing run comes
  // after it with nothing written in between.
  engine.rememberPassphrase(schoolId, passphrase);
  t = at();
  const whole = await engine.runSync(schoolId, code, { force: true });
  const wholeMs = at() - t;
  t = at();
  const closing = await engine.runSync(schoolId, code, { force: true });
  const closingMs = at() - t;
  engine.forgetPassphrase(schoolId);

  return { deriveMs, encryptRowMs, decryptRowMs, perRowKeyMs, first, oneEdit, unchanged, whole, wholeMs, closing, closingMs };
}

/**
 * In the page: makes this computer one that never held the school's rows (its rows, fingerprints
 * and pull mark removed, the school row kept), as a second installation is.
 */
export async function forgetSchoolRows({ db }, { schoolId }) {
  for (const table of ['fee_invoices', 'staff_users', 'students', 'school_settings']) {
    await db.execute(`DELETE FROM ${table} WHERE school_id = ?`, [schoolId]);
  }
  for (const table of ['sync_row_fingerprints', 'sync_pull_marks']) {
    await db.execute(`DELETE FROM ${table} WHERE school_id = ?`, [schoolId]).catch(() => {});
  }
}

/** In the page: a pull of every record (no key kept from before), timed. */
export async function pullFigures({ engine }, { schoolId, code, passphrase }) {
  engine.forgetPassphrase(schoolId);
  let reports = 0;
  const started = performance.now();
  const report = await engine.pullSyncRecordsWithReport(schoolId, code, passphrase, { onProgress: () => { reports += 1; } });
  const ms = performance.now() - started;
  if (report.outcome !== 'merged') throw new Error(`pull answered ${report.outcome}: ${report.problem}`);
  return { ms, fetched: report.fetched, applied: report.applied, reports };
}

/** Printable lines of the figures. */
export function figureLines(label, rows, push, pull) {
  const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
  const rate = (n, ms) => `${Math.round((n * 1000) / ms)} rows/s`;
  const pushFloor = push.deriveMs + rows * push.encryptRowMs;
  const pullFloor = push.deriveMs + rows * push.decryptRowMs;
  return [
    `--- ${label}: ${rows} synced rows`,
    `one PBKDF2 derivation:            ${push.deriveMs.toFixed(1)} ms (the old push paid one per row: ${push.perRowKeyMs.toFixed(1)} ms a row, ${s(rows * push.perRowKeyMs)} for this school)`,
    `AES-GCM per row:                  encrypt ${(push.encryptRowMs * 1000).toFixed(0)} µs, decrypt ${(push.decryptRowMs * 1000).toFixed(0)} µs`,
    `first push:                       ${push.first.count} rows in ${s(push.first.ms)} (${rate(push.first.count, push.first.ms)}), ${(push.first.ms / pushFloor).toFixed(1)}× the floor of ${s(pushFloor)}, ${push.first.reports} progress reports`,
    `push after one edit:              ${push.oneEdit.count} row in ${s(push.oneEdit.ms)}`,
    `push with nothing changed:        ${push.unchanged.count} rows in ${s(push.unchanged.ms)}`,
    `forced run, whole backup:         ${s(push.wholeMs)} (${push.whole}; backup file, vault upload and push)`,
    `sign-out closing run (unchanged): ${s(push.closingMs)} (${push.closing}; nothing written since the forced run)`,
    `pull on a fresh computer:         ${pull.applied} of ${pull.fetched} rows in ${s(pull.ms)} (${rate(pull.applied, pull.ms)}), ${(pull.ms / pullFloor).toFixed(1)}× the floor of ${s(pullFloor)}, ${pull.reports} progress reports`,
  ];
}

/** In the page: writes one synced row of the school (its first bill gets another status). */
export async function editOneRow({ db }, { schoolId }) {
  await db.execute(
    "UPDATE fee_invoices SET status = CASE status WHEN 'edited' THEN 'edited again' ELSE 'edited' END WHERE id = (SELECT MIN(id) FROM fee_invoices WHERE school_id = ?)",
    [schoolId],
  );
}

/**
 * In the page: the forced run a page's change asks for, after one row was written (whole backup
 * and a push of that row). Answers the run's outcome.
 */
export async function oneRowRun({ engine }, { schoolId, code, passphrase }) {
  engine.rememberPassphrase(schoolId, passphrase);
  try {
    return await engine.runSync(schoolId, code, { force: true });
  } finally {
    engine.forgetPassphrase(schoolId);
  }
}

/** In the page: the push alone after one row was written. */
export async function oneRowPush({ engine }, { schoolId, code, passphrase }) {
  const result = await engine.pushSyncRecords(schoolId, code, passphrase);
  if (!result.ok) throw new Error(`push failed: ${result.error}`);
  return result.count;
}
