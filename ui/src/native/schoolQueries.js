// The SQL of the frame every page shares (app/ holds none): the school's settings row, read for its
// branding and created with the default look when missing, and whether the computer holds any
// school at all, asked before the start-up restore offer.

import { getDatabase } from './database.js';

/** The school's settings row, or null when it has none. Rejects when the database fails. */
export async function schoolSettingsRow(schoolId) {
  const db = await getDatabase();
  const rows = await db.select('SELECT * FROM school_settings WHERE school_id = ?', [schoolId]);
  return rows[0] ?? null;
}

/**
 * Creates the school's settings row with the default accent and variant. Rejects when the database
 * fails, also when the row exists already.
 */
export async function insertDefaultSchoolSettings(schoolId) {
  const db = await getDatabase();
  await db.execute(
    "INSERT INTO school_settings (school_id, theme_accent, theme_variant) VALUES (?, '#00f2ff', 'cyber_cyan')",
    [schoolId],
  );
}

/** How many schools the database holds. Rejects when the database fails. */
export async function schoolCount() {
  const db = await getDatabase();
  const [counted] = await db.select('SELECT COUNT(*) as c FROM schools', []);
  return Number(counted?.c);
}
