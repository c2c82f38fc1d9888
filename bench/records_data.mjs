// A large school's register for the records benchmark: 5,000 students (classes 1–10, sections A–C,
// guardians, roll numbers) and 300 teachers over twelve subjects, as SQL for the sqlite3 tool.
// Deterministic, so runs compare.

const firstNames = ['Aarav', 'Asha', 'Bikash', 'Chandra', 'Dipa', 'Gita', 'Hari', 'Isha', 'Kiran', 'Laxmi', 'Manish', 'Nisha', 'Pooja', 'Ram', 'Sita', 'Tara'];
const lastNames = ['Adhikari', 'Bhandari', 'Gurung', 'KC', 'Karki', 'Magar', 'Rai', 'Shrestha', 'Tamang', 'Thapa'];
const subjects = ['Biology', 'Chemistry', 'Computer', 'English', 'Geography', 'History', 'Mathematics', 'Music', 'Nepali', 'Physics', 'Science', 'Social'];

const quote = (value) => (value === null ? 'NULL' : `'${String(value).replaceAll("'", "''")}'`);
const nameOf = (i) => `${firstNames[i % firstNames.length]} ${lastNames[Math.floor(i / firstNames.length) % lastNames.length]} ${i}`;

/** One INSERT per table, in a transaction, for the given school id. */
export function recordsSql(schoolId, { students = 5000, teachers = 300 } = {}) {
  const studentRows = [];
  for (let i = 1; i <= students; i += 1) {
    const values = [
      schoolId, nameOf(i), String(1 + (i % 10)), i % 17 === 0 ? null : 'ABC'[i % 3], String(i),
      ['Male', 'Female', null][i % 3], `20${10 + (i % 8)}-0${1 + (i % 9)}-1${i % 10}`,
      `Guardian of ${nameOf(i)}`, `98${String(10000000 + i * 37).slice(0, 8)}`, `Ward ${1 + (i % 30)}, Kathmandu`,
    ];
    studentRows.push(`(${values.map(quote).join(', ')})`);
  }
  const teacherRows = [];
  for (let i = 1; i <= teachers; i += 1) {
    const values = [schoolId, `Teacher ${nameOf(i)}`, i % 23 === 0 ? null : subjects[i % subjects.length], `97${String(20000000 + i).slice(0, 8)}`, `teacher${i}@school.example`, ['Female', 'Male'][i % 2], 'M.Ed.', 'Lalitpur'];
    teacherRows.push(`(${values.map(quote).join(', ')})`);
  }
  const inserts = [];
  if (studentRows.length > 0) {
    inserts.push(`INSERT INTO students (school_id, full_name, class, section, roll_number, gender, date_of_birth, guardian_name, guardian_phone, address) VALUES\n${studentRows.join(',\n')};`);
  }
  if (teacherRows.length > 0) {
    inserts.push(`INSERT INTO teachers (school_id, full_name, subject, phone, email, gender, qualification, address) VALUES\n${teacherRows.join(',\n')};`);
  }
  return ['BEGIN;', ...inserts, 'COMMIT;'].join('\n');
}
