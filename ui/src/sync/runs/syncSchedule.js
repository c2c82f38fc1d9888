// When sync runs happen: one run every minute while a school is signed in, and one forced run 45
// seconds after the last change on the pages that ask for it. One of each timer for the page.

import { markAllDirty } from '../rows/dirtyMarks.js';
import { runSync } from './syncRuns.js';

export const syncTickMs = 60000;
export const syncDebounceMs = 45000;

let periodicTimer = null;
let firstRunTimer = null;
let debounceTimer = null;
/** @type {{id: number, code: string} | null} the school the pending forced run will sync */
let pendingSyncTarget = null;

/**
 * Asks for a forced run of the school `delay` ms after the last such request: a later request
 * (for this or another school) replaces the pending one. Marks the school's tables dirty now.
 * @param {number} schoolId
 * @param {string} schoolCode
 * @param {number} [delay]
 */
export function scheduleSync(schoolId, schoolCode, delay = syncDebounceMs) {
  pendingSyncTarget = { id: schoolId, code: schoolCode };
  markAllDirty(schoolId);
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  debounceTimer = setTimeout(() => {
    debounceTimer = null;
    const target = pendingSyncTarget;
    pendingSyncTarget = null;
    if (target) runSync(target.id, target.code, { force: true });
  }, delay);
}

const present = (value) => value !== null && value !== undefined && String(value) !== '';

/**
 * Called by the pages after a change: schedules a forced run for the context's school when the
 * context names one (`schoolId` and `schoolCode` both non-empty).
 * @param {{schoolId?: number|null, schoolCode?: string|null} | null | undefined} context
 */
export function scheduleSyncFor(context) {
  if (present(context?.schoolId) && present(context?.schoolCode)) scheduleSync(context.schoolId, context.schoolCode);
}

/**
 * Starts the signed-in school's timers (replacing any earlier ones): one unforced run on the
 * next turn of the event loop, so a sign-in run started right after this takes the school's run
 * slot first and this one is skipped, then one unforced run every minute.
 * @param {number} schoolId
 * @param {string} schoolCode
 */
export function startAutoSync(schoolId, schoolCode) {
  stopAutoSync();
  firstRunTimer = setTimeout(() => {
    firstRunTimer = null;
    runSync(schoolId, schoolCode);
  }, 0);
  periodicTimer = setInterval(() => runSync(schoolId, schoolCode), syncTickMs);
}

/** Stops the timers; a scheduled run that has not fired is dropped. */
export function stopAutoSync() {
  if (periodicTimer !== null) clearInterval(periodicTimer);
  if (firstRunTimer !== null) clearTimeout(firstRunTimer);
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  periodicTimer = null;
  firstRunTimer = null;
  debounceTimer = null;
  pendingSyncTarget = null;
}
