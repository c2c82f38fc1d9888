// The gate log's SQL. Every write is limited to the signed-in school, so an id forged in the page
// for another school's entry changes nothing.
import { executeStatement, schoolRows } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';

/** The school's 100 newest entries, newest first (the later made first within one second). */
export const recentEntries = schoolRows('SELECT * FROM gate_logs WHERE school_id = ? ORDER BY logged_at DESC, id DESC LIMIT 100');

/** @param {{personType: string, personName: string, purpose: string|null, direction: string, notes: string|null}} entry */
export async function addEntry(schoolId, entry) {
  return executeStatement(
    `INSERT INTO gate_logs (id, school_id, person_type, person_name, purpose, direction, notes) VALUES (${newRowId('gate_logs')}, ?, ?, ?, ?, ?, ?)`,
    [schoolId, entry.personType, entry.personName, entry.purpose, entry.direction, entry.notes],
  );
}

export async function removeEntry(schoolId, id) {
  return executeStatement('DELETE FROM gate_logs WHERE id = ? AND school_id = ?', [id, schoolId]);
}
