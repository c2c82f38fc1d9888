// What a background pull had to say to the user (rows with one unique name made on two
// computers), kept per school until the signed-in page takes it. Page memory only.

/** @type {Map<string, string[]>} */
const kept = new Map();

/** Adds a pull's notes for the school. */
export function keepPullNotes(schoolId, notes) {
  if (!Array.isArray(notes) || notes.length === 0) return;
  const key = String(schoolId);
  kept.set(key, [...(kept.get(key) ?? []), ...notes]);
}

/** The school's notes kept so far, oldest first, forgotten as they are taken. */
export function takePullNotes(schoolId) {
  const key = String(schoolId);
  const notes = kept.get(key) ?? [];
  kept.delete(key);
  return notes;
}
