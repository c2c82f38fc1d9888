// The settings page's SQL: the school's logo and theme in its settings row. Each write is one
// statement; the row is created by the first one when missing.

import { executeStatement } from '../../native/database.js';

/**
 * Stores the logo; a new row takes the accent and variant given with it. Rejects when the
 * database fails.
 */
export async function saveLogo(schoolId, logoDataUrl, accent, variant) {
  await executeStatement(
    'INSERT INTO school_settings (school_id, logo_data_url, theme_accent, theme_variant) VALUES (?, ?, ?, ?) ' +
      "ON CONFLICT(school_id) DO UPDATE SET logo_data_url=excluded.logo_data_url, updated_at=datetime('now')",
    [schoolId, logoDataUrl, accent, variant],
  );
}

/** Removes the logo. Rejects when the database fails. */
export async function clearLogo(schoolId) {
  await executeStatement("UPDATE school_settings SET logo_data_url=NULL, updated_at=datetime('now') WHERE school_id=?", [schoolId]);
}

/** Stores the accent and variant; a new row takes the logo given with them. Rejects when the database fails. */
export async function saveTheme(schoolId, logoDataUrl, accent, variant) {
  await executeStatement(
    'INSERT INTO school_settings (school_id, logo_data_url, theme_accent, theme_variant) VALUES (?, ?, ?, ?) ' +
      "ON CONFLICT(school_id) DO UPDATE SET theme_accent=excluded.theme_accent, theme_variant=excluded.theme_variant, updated_at=datetime('now')",
    [schoolId, logoDataUrl, accent, variant],
  );
}
