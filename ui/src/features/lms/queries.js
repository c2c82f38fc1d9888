// LMS Lite's SQL: the school's materials and assignments, newest first, and their inserts.
import { executeStatement, schoolRows } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';

export const materials = schoolRows('SELECT * FROM lms_materials WHERE school_id=? ORDER BY created_at DESC, id DESC');

export const assignments = schoolRows('SELECT * FROM lms_assignments WHERE school_id=? ORDER BY created_at DESC, id DESC');

/** @param {{classLabel: string, title: string, description: string|null}} material */
export async function addMaterial(schoolId, material) {
  return executeStatement(`INSERT INTO lms_materials (id, school_id, class_label, title, description) VALUES (${newRowId('lms_materials')},?,?,?,?)`, [
    schoolId, material.classLabel, material.title, material.description,
  ]);
}

/** @param {{classLabel: string, title: string, dueDate: string|null}} assignment */
export async function addAssignment(schoolId, assignment) {
  return executeStatement(`INSERT INTO lms_assignments (id, school_id, class_label, title, due_date) VALUES (${newRowId('lms_assignments')},?,?,?,?)`, [
    schoolId, assignment.classLabel, assignment.title, assignment.dueDate,
  ]);
}
