// The timetable generator. Every choice here is fixed so that the same assignments always give the
// same timetable, slot for slot: greedy, class by class, with a double booking where no candidate
// teacher is free (the conflict list shows it rather than the planner avoiding it).
import {
  BREAK_PERIOD, BREAK_SUBJECT, classKey, findConflicts, periodSlots, weekDays,
} from './model.js';

export const NO_ASSIGNMENTS = 'Assign teachers to classes first (Principal Console).';

const nonEmpty = (text) => text !== null && text !== undefined && text !== '';

/** The slot's subject: the assignment's, else the teacher's own, else "Period". */
function subjectOf(row) {
  if (nonEmpty(row.subject)) return row.subject;
  if (nonEmpty(row.teacher_subject)) return row.teacher_subject;
  return 'Period';
}

/**
 * The classes in the order of their first row, each with its candidate rows in row order. A class
 * keeps the first row's label and section ("" becomes null; blanks stay as typed).
 */
function groupClasses(rows) {
  const byKey = new Map();
  for (const row of rows) {
    const key = classKey(row.class_label, row.section);
    let cls = byKey.get(key);
    if (!cls) {
      const section = row.section === null || row.section === undefined || row.section === '' ? null : row.section;
      cls = { class_label: row.class_label, section, cands: [] };
      byKey.set(key, cls);
    }
    cls.cands.push(row);
  }
  return [...byKey.values()];
}

/** One generated slot; always the same shape, so the engine keeps one hidden class for all of them. */
function slotOf(class_label, section, day_of_week, period_index, period_label, subject, teacher_id, teacher_name) {
  return { class_label, section, day_of_week, period_index, period_label, subject, teacher_id, teacher_name };
}

/**
 * Plans a week for every class from the assignment rows (each joined with teacher_name and
 * teacher_subject), which must come in ascending assignment id.
 * Throws an Error with the "assign teachers first" text when there are no rows.
 * @returns {object[]} 25 slots per class, in class, day and period order; no slot has an id
 */
export function planTimetable(rows) {
  if (!rows.length) throw new Error(NO_ASSIGNMENTS);
  // The busy set as a flag per (teacher, day, period): teachers numbered densely in order of
  // appearance, so a probe is an array read rather than a hashed look-up.
  const teacherIndex = new Map();
  for (const row of rows) {
    const id = Number(row.teacher_id);
    if (!teacherIndex.has(id)) teacherIndex.set(id, teacherIndex.size);
  }
  const periodsPerWeek = weekDays.length * periodSlots.length;
  const busy = new Uint8Array(teacherIndex.size * periodsPerWeek);
  const classes = groupClasses(rows);
  // Sized once: growing a list of tens of thousands of slots copies it again and again, each copy
  // a large object the collector must also trace.
  const slots = new Array(classes.length * periodsPerWeek);
  let next = 0;
  for (const { class_label, section, cands } of classes) {
    const n = cands.length;
    const teachers = cands.map((row) => Number(row.teacher_id));
    const busyBase = teachers.map((id) => teacherIndex.get(id) * periodsPerWeek);
    let pointer = 0; // carried from day to day: the rotation goes on across the week
    for (let day = 0; day < weekDays.length; day += 1) {
      for (const { index, label } of periodSlots) {
        if (index === BREAK_PERIOD) {
          slots[next++] = slotOf(class_label, section, day, index, label, BREAK_SUBJECT, null, null);
          continue;
        }
        let chosen = -1;
        const when = day * periodSlots.length + index;
        for (let t = 0; t < n; t += 1) {
          const i = (pointer + t) % n;
          if (!busy[busyBase[i] + when]) {
            busy[busyBase[i] + when] = 1;
            chosen = i;
            break;
          }
        }
        if (chosen === -1) chosen = pointer % n; // every candidate busy: double-book, busy set unchanged
        pointer = (chosen + 1) % n;
        const row = cands[chosen];
        slots[next++] = slotOf(class_label, section, day, index, label, subjectOf(row), teachers[chosen], row.teacher_name ?? null);
      }
    }
  }
  return slots;
}

/** The generator result for assignment rows: the planned slots and their conflict texts. */
export function planWithConflicts(rows) {
  const slots = planTimetable(rows);
  return { slots, conflicts: findConflicts(slots) };
}
