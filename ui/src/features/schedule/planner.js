// The timetable generator. Every choice here is fixed so that the same assignments always give the
// same timetable, slot for slot: greedy, class by class, with a double booking where no candidate
// teacher is free (the conflict list shows it rather than the planner avoiding it).
import {
  BREAK_PERIOD, BREAK_SUBJECT, NO_BOOKING, classKey, findConflicts, periodSlots, weekDays,
} from './model.js';

export const NO_ASSIGNMENTS = 'Assign teachers to classes first (Principal Console).';

const nonEmpty = (text) => text !== null && text !== undefined && text !== '';

/** The slot's subject: the assignment's, else the teacher's own, else "Period". */
function subjectOf(row) {
  if (nonEmpty(row.subject)) return row.subject;
  if (nonEmpty(row.teacher_subject)) return row.teacher_subject;
  return 'Period';
}

const FREE = 0;
const BOOKED = 1;
const SHARED = 2;

const PERIODS_PER_DAY = periodSlots.length;
const PERIODS_PER_WEEK = weekDays.length * PERIODS_PER_DAY;

/**
 * The classes in the order of their first row, each with its candidate rows in row order and each
 * candidate's teacher as a dense number times 25 (its place in the week's cells). A class keeps the
 * first row's label and section ("" becomes null; blanks stay as typed). Reads each row once: at
 * school size the rows no longer fit the processor's caches, and every further pass over them
 * costs more than the planning itself.
 */
function groupClasses(rows) {
  const byKey = new Map();
  const teacherIndex = new Map();
  let cls = null;
  let lastLabel;
  let lastSection;
  for (const row of rows) {
    const id = Number(row.teacher_id);
    let dense = teacherIndex.get(id);
    if (dense === undefined) {
      dense = teacherIndex.size;
      teacherIndex.set(id, dense);
    }
    // Assignments usually come class by class: the same label and section as the row before is
    // the same class, without building and hashing its key again.
    if (!cls || row.class_label !== lastLabel || row.section !== lastSection) {
      const key = classKey(row.class_label, row.section);
      cls = byKey.get(key);
      if (!cls) {
        const section = row.section === null || row.section === undefined || row.section === '' ? null : row.section;
        cls = { class_label: row.class_label, section, key, cands: [], busyBase: [] };
        byKey.set(key, cls);
      }
      lastLabel = row.class_label;
      lastSection = row.section;
    }
    cls.cands.push(row);
    cls.busyBase.push(dense * PERIODS_PER_WEEK);
  }
  return { classes: [...byKey.values()], teacherCount: teacherIndex.size };
}

/**
 * A planned week, kept as columns rather than one object per slot: a large school has tens of
 * thousands of slots, and creating them as long-lived objects cost more than twice as much for
 * twice the school. Slot i is class floor(i / 25) at day and period i % 25, in class, day and
 * period order; an object is made only for a slot that is asked for.
 */
export class PlannedWeek {
  constructor(classes, chosen, cells) {
    this.classes = classes;
    /** Per slot: the class's chosen candidate, or NO_BOOKING for the break. */
    this.chosen = chosen;
    /** Per (dense teacher, day, period): FREE, BOOKED, or SHARED once a second slot had to take it. */
    this.cells = cells;
  }

  get length() {
    return this.chosen.length;
  }

  /** Slot i as the page and the database take it (no id). */
  slotAt(i) {
    const { class_label, section, cands } = this.classes[Math.floor(i / PERIODS_PER_WEEK)];
    const inWeek = i % PERIODS_PER_WEEK;
    const day_of_week = Math.floor(inWeek / PERIODS_PER_DAY);
    const { index: period_index, label: period_label } = periodSlots[inWeek % PERIODS_PER_DAY];
    const chosen = this.chosen[i];
    if (chosen === NO_BOOKING) {
      return { class_label, section, day_of_week, period_index, period_label, subject: BREAK_SUBJECT, teacher_id: null, teacher_name: null };
    }
    const row = cands[chosen];
    return { class_label, section, day_of_week, period_index, period_label, subject: subjectOf(row), teacher_id: Number(row.teacher_id), teacher_name: row.teacher_name ?? null };
  }

  /** Every slot as an object, in class, day and period order. */
  toSlots() {
    return Array.from({ length: this.length }, (_, i) => this.slotAt(i));
  }

  /**
   * The week's bookings for the conflict check: only those in a cell the planner had to share,
   * since every other cell holds one booking and can be no conflict.
   */
  bookings() {
    const { classes, chosen, cells } = this;
    // Two passes, to size the lists first; written out rather than through a helper, as this
    // loop runs once per slot of the school.
    let count = 0;
    for (let c = 0, i = 0; c < classes.length; c += 1) {
      const { busyBase } = classes[c];
      for (let when = 0; when < PERIODS_PER_WEEK; when += 1, i += 1) {
        if (chosen[i] !== NO_BOOKING && cells[busyBase[chosen[i]] + when] === SHARED) count += 1;
      }
    }
    const slotOf = new Int32Array(count);
    const cellOf = new Int32Array(count);
    for (let c = 0, i = 0, b = 0; b < count; c += 1) {
      const { busyBase } = classes[c];
      for (let when = 0; when < PERIODS_PER_WEEK; when += 1, i += 1) {
        if (chosen[i] === NO_BOOKING) continue;
        const cell = busyBase[chosen[i]] + when;
        if (cells[cell] !== SHARED) continue;
        slotOf[b] = i;
        cellOf[b] = cell;
        b += 1;
      }
    }
    return {
      slotOf,
      cellOf,
      cellCount: cells.length, // every booking of a planned week lies inside the week: no text keys
      slotAt: (i) => this.slotAt(i),
      classKeyAt: (i) => classes[Math.floor(i / PERIODS_PER_WEEK)].key,
    };
  }
}

/**
 * Plans a week for every class from the assignment rows (each joined with teacher_name and
 * teacher_subject), which must come in ascending assignment id.
 * Throws an Error with the "assign teachers first" text when there are no rows.
 * @returns {PlannedWeek} 25 slots per class, in class, day and period order; no slot has an id
 */
export function planTimetable(rows) {
  if (!rows.length) throw new Error(NO_ASSIGNMENTS);
  const { classes, teacherCount } = groupClasses(rows);
  // One flag per (teacher, day, period): teachers numbered densely in order of appearance, so a
  // probe is an array read rather than a hashed look-up.
  const cells = new Uint8Array(teacherCount * PERIODS_PER_WEEK);
  // A candidate's number fits a byte unless a class has over 127 assignments; a byte a slot keeps
  // a large school's week small.
  const mostCandidates = classes.reduce((most, { cands }) => Math.max(most, cands.length), 0);
  const chosenOf = mostCandidates <= 127 ? new Int8Array(classes.length * PERIODS_PER_WEEK) : new Int32Array(classes.length * PERIODS_PER_WEEK);
  let next = 0;
  for (const { busyBase } of classes) {
    const n = busyBase.length;
    let pointer = 0; // carried from day to day: the rotation goes on across the week
    for (let day = 0; day < weekDays.length; day += 1) {
      for (const { index } of periodSlots) {
        if (index === BREAK_PERIOD) {
          chosenOf[next] = NO_BOOKING;
          next += 1;
          continue;
        }
        let chosen = -1;
        const when = day * PERIODS_PER_DAY + index;
        for (let t = 0; t < n; t += 1) {
          const i = (pointer + t) % n;
          if (cells[busyBase[i] + when] === FREE) {
            cells[busyBase[i] + when] = BOOKED;
            chosen = i;
            break;
          }
        }
        if (chosen === -1) {
          // Every candidate busy: double-book, and mark the cell for the conflict check.
          chosen = pointer % n;
          cells[busyBase[chosen] + when] = SHARED;
        }
        pointer = (chosen + 1) % n;
        chosenOf[next] = chosen;
        next += 1;
      }
    }
  }
  return new PlannedWeek(classes, chosenOf, cells);
}

/** The generator result for assignment rows: the planned week and its conflict texts. */
export function planWithConflicts(rows) {
  const slots = planTimetable(rows);
  return { slots, conflicts: findConflicts(slots) };
}
