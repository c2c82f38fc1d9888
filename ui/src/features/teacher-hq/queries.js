// Teacher HQ's SQL: it only reads. The one piece of statement text built at run time is the
// IN list, made from the number of ids (one placeholder each), never from their values.
import { schoolRows, selectRows } from '../../native/database.js';

/**
 * The school's teachers, id and name. Names are matched by the page (model.js): SQLite's lower()
 * folds only ASCII letters. The read is the same scan of the school's teachers that a WHERE on the
 * name made, and a school has a few hundred at most.
 */
export const schoolTeachers = schoolRows('SELECT id, full_name FROM teachers WHERE school_id=?');

/** The class assignments of the teachers, by class label, then subject. */
export async function assignmentsOf(schoolId, teacherIds) {
  const marks = teacherIds.map(() => '?').join(',');
  return selectRows(
    `SELECT * FROM teacher_class_assignments WHERE school_id=? AND teacher_id IN (${marks}) ORDER BY class_label, subject`,
    [schoolId, ...teacherIds],
  );
}

/** The administrator's overview: the school's first 20 assignments by class, with the teacher's name. */
export const overview = schoolRows(
  'SELECT a.*, t.full_name as teacher_name FROM teacher_class_assignments a JOIN teachers t ON t.id = a.teacher_id WHERE a.school_id=? ORDER BY a.class_label LIMIT 20',
);
