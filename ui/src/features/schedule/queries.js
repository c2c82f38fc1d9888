// The timetable's SQL, and nowhere else. Every value travels as a positional parameter; every
// change or delete names the school.
import { executeStatement, executeUnit, getDatabase, selectRows, updateExisting } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';
import { periodSlots } from './model.js';
import { planWithConflicts } from './planner.js';

// The assignments in the order they were made (id within the same second): the generator's every
// "first" and "in order" is defined over it. Ids alone would put one computer's block before
// another's, whenever their rows were made.
const GENERATOR_INPUT = 'SELECT a.*, t.full_name as teacher_name, t.subject as teacher_subject FROM teacher_class_assignments a '
  + 'JOIN teachers t ON t.id = a.teacher_id WHERE a.school_id=? ORDER BY a.created_at, a.id';
// Two slots of one cell in the order they were stored: the grid shows the first.
const LOAD = 'SELECT ts.*, t.full_name as teacher_name FROM timetable_slots ts LEFT JOIN teachers t ON t.id = ts.teacher_id '
  + 'WHERE ts.school_id=? ORDER BY ts.class_label, ts.day_of_week, ts.period_index, ts.created_at, ts.id';
// A cell's slot is the one the page showed while it is stored, else the first one stored for the
// same class, day and period: a week generated again elsewhere keeps the cell under a new id.
const UPDATE_SUBJECT = 'UPDATE timetable_slots SET subject=? WHERE id = (SELECT id FROM timetable_slots '
  + 'WHERE school_id=? AND class_label=? AND section IS ? AND day_of_week=? AND period_index=? ORDER BY id <> ?, created_at, id LIMIT 1)';
const INSERT_SLOT = `INSERT INTO timetable_slots (id, school_id, class_label, section, day_of_week, period_index, period_label, subject, teacher_id)
  VALUES (${newRowId('timetable_slots')},?,?,?,?,?,?,?,?)`;
const DELETE_ALL = 'DELETE FROM timetable_slots WHERE school_id=?';

/** Text columns always travel as text, so a label like 10 never comes back as "10.0". */
const textOrNull = (value) => (value === null || value === undefined ? null : String(value));

function insertValues(schoolId, slot) {
  return [
    schoolId, String(slot.class_label), textOrNull(slot.section), Number(slot.day_of_week), Number(slot.period_index),
    String(slot.period_label), String(slot.subject ?? ''), slot.teacher_id === null ? null : Number(slot.teacher_id),
  ];
}

/**
 * The school's timetable as the generator plans it from the assignments; writes nothing.
 * Rejects with the "assign teachers first" error when no assignment has a teacher row, and with
 * the database's text when the query fails.
 * @returns {Promise<{slots: PlannedWeek, conflicts: string[]}>}
 */
export async function generateTimetable(schoolId) {
  return planWithConflicts(await selectRows(GENERATOR_INPUT, [schoolId]));
}

/**
 * Replaces the school's timetable with a planned week, as one unit: the delete and every insert
 * take effect together or, on any failure, not at all (the old timetable then stays whole).
 */
export function replaceTimetable(schoolId, week) {
  const statements = [{ query: DELETE_ALL, values: [schoolId] }];
  for (let i = 0; i < week.length; i += 1) {
    statements.push({ query: INSERT_SLOT, values: insertValues(schoolId, week.slotAt(i)) });
  }
  return executeUnit(statements);
}

/** Deletes every slot of the school. Rejects with the database's text. */
export async function clearTimetable(schoolId) {
  return executeStatement(DELETE_ALL, [schoolId]);
}

/**
 * The school's stored slots, in class label, day and period order. Answers null when the database
 * cannot be opened at all; rejects with the database's text when the query fails.
 */
export async function loadSlots(schoolId) {
  let db;
  try {
    db = await getDatabase();
  } catch {
    return null;
  }
  return db.select(LOAD, [schoolId]);
}

/**
 * Saves a typed subject into the cell of a shown slot (its class, day and period); the slot's
 * teacher stays. Rejects with the database's text.
 * @returns {Promise<boolean>} false when that class has no slot there any more (the week was
 *   cleared or generated without it elsewhere): then nothing changed
 */
export function saveSubject(schoolId, slot, subject) {
  return updateExisting(UPDATE_SUBJECT, [
    subject, schoolId, String(slot.class_label), textOrNull(slot.section), Number(slot.day_of_week), Number(slot.period_index), Number(slot.id),
  ]);
}

/** Stores a slot that was missing from a cell: the class's label and section, no teacher. */
export async function insertTypedSlot(schoolId, { class_label, section, day, period, subject }) {
  const slot = {
    class_label, section, day_of_week: day, period_index: period,
    period_label: periodSlots[period].label, subject, teacher_id: null,
  };
  return executeStatement(INSERT_SLOT, insertValues(schoolId, slot));
}
