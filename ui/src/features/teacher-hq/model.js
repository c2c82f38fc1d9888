// Pure rules of Teacher HQ: how a signed-in name finds its teachers, and how assignments and the
// attendance placeholder read. No DOM here.

/**
 * A name as staff and teachers' names are compared: trimmed and lower-cased by Unicode's own case
 * mapping, the same on every machine whatever its locale ("Ḍhakāl" and "ḌHAKĀL" → "ḍhakāl").
 * @param {string|null|undefined} name
 */
export function matchName(name) {
  return String(name ?? '').trim().toLowerCase();
}

/**
 * The teachers whose name matches the staff name (see `matchName`); none for a name that is empty
 * once trimmed.
 * @param {{full_name: string}[]} teachers
 * @param {string|null|undefined} staffName
 */
export function teachersNamed(teachers, staffName) {
  const name = matchName(staffName);
  return name === '' ? [] : teachers.filter((teacher) => matchName(teacher.full_name) === name);
}

/** The class as shown: the label, then "-" and the section when there is one (8-A). */
export function classLabel(row) {
  const section = row.section ?? '';
  return section === '' ? String(row.class_label ?? '') : `${row.class_label}-${section}`;
}

/** A line of the class list: class, " — " subject, " (" teacher ")" when the row names one. */
export function classListText(row) {
  let text = classLabel(row);
  if (row.subject) text += ` — ${row.subject}`;
  if (row.teacher_name) text += ` (${row.teacher_name})`;
  return text;
}

/** The text of a class's option: class, then " · " and the subject when there is one. */
export function classOptionText(row) {
  return row.subject ? `${classLabel(row)} · ${row.subject}` : classLabel(row);
}

/** The attendance placeholder's message for the chosen option's text (none: "your class"). */
export function attendanceMessage(optionText) {
  const named = optionText === undefined || optionText === null ? 'your class' : optionText;
  return `Attendance stub for ${named}.\n\nFull roll-call & sync arrives in a later phase. Roster lives under Students for now.`;
}
