// The interface's only way to the school database: one shared handle per run.
import { SqlDatabase } from '../bridge.js';
import { applyUiSchema } from './uiSchema.js';

export const DATABASE_URL = 'sqlite:tessary.db';

/** @type {Promise<SqlDatabase> | null} the run's handle, ready once its table statements ran */
let ready = null;

async function loadAndPrepare() {
  const db = await SqlDatabase.load(DATABASE_URL);
  await applyUiSchema(db);
  return db;
}

/**
 * Resolves with the run's one database handle, after the first load (the bridge applies the
 * pending migrations) and the interface's table statements. Callers that arrive while the first
 * load is under way share it. A failed load rejects every waiting caller with the bridge's
 * error and is forgotten, so the next call loads again.
 * @returns {Promise<SqlDatabase>}
 */
export function getDatabase() {
  if (!ready) {
    const attempt = loadAndPrepare();
    ready = attempt;
    // Registered before any caller's handler, so a caller that retries from its own catch
    // already starts a new load.
    attempt.catch(() => {
      if (ready === attempt) ready = null;
    });
  }
  return ready;
}
