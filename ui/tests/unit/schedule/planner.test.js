// The generator, slot for slot: rotation across the week, the break, the double-booking fallback,
// subjects, class keys and sections, and the conflict texts it leads to.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { NO_ASSIGNMENTS, planTimetable, planWithConflicts } from '../../../src/features/schedule/planner.js';
import { classKey, generationMessage } from '../../../src/features/schedule/model.js';

let nextId = 1;
/** An assignment row as the generator query gives it (ids ascending in creation order). */
function row(class_label, section, teacher_id, fields = {}) {
  return {
    id: nextId++, school_id: 1, teacher_id, class_label, section, subject: null,
    teacher_name: `T${teacher_id}`, teacher_subject: null, ...fields,
  };
}

/** One line per class and day: the teachers of P1..P5, "·" for the break. */
function teacherGrid(slots) {
  const lines = new Map();
  for (const slot of slots) {
    const key = `${slot.class_label}${slot.section ? `-${slot.section}` : ''} ${['Mon', 'Tue', 'Wed', 'Thu', 'Fri'][slot.day_of_week]}`;
    const cell = slot.teacher_id === null ? '·' : slot.teacher_name;
    lines.set(key, `${lines.get(key) ?? ''}${lines.has(key) ? ' ' : ''}${cell}`);
  }
  return Object.fromEntries(lines);
}

test('the worked example: two classes sharing teacher 1, slot by slot', () => {
  const rows = [
    row('5', 'A', 1, { subject: 'Maths', teacher_name: 'Asha Rao', teacher_subject: 'Maths' }),
    row('5', 'A', 2, { subject: 'English', teacher_name: 'Ben Joy', teacher_subject: 'English' }),
    row('6', null, 1, { subject: '', teacher_name: 'Asha Rao', teacher_subject: 'Maths' }),
  ];
  const { slots: week, conflicts } = planWithConflicts(rows);
  const slots = week.toSlots();
  assert.equal(slots.length, 50);

  const day = (d) => [
    ['5', 'A', d, 0, '08:00', 'Maths', 1, 'Asha Rao'],
    ['5', 'A', d, 1, '09:00', 'English', 2, 'Ben Joy'],
    ['5', 'A', d, 2, '10:00', 'Maths', 1, 'Asha Rao'],
    ['5', 'A', d, 3, '11:00 Break', 'Break', null, null],
    ['5', 'A', d, 4, '12:00', 'English', 2, 'Ben Joy'],
  ];
  const six = (d) => [0, 1, 2, 3, 4].map((p) => (p === 3
    ? ['6', null, d, 3, '11:00 Break', 'Break', null, null]
    : ['6', null, d, p, ['08:00', '09:00', '10:00', '', '12:00'][p], 'Maths', 1, 'Asha Rao']));
  const expected = [0, 1, 2, 3, 4].flatMap(day).concat([0, 1, 2, 3, 4].flatMap(six));
  const actual = slots.map((s) => [s.class_label, s.section, s.day_of_week, s.period_index, s.period_label, s.subject, s.teacher_id, s.teacher_name]);
  assert.deepEqual(actual, expected);
  assert.ok(slots.every((s) => !('id' in s)), 'generated slots carry no id');

  const expectedConflicts = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri'].flatMap((d) => [
    `Asha Rao double-booked ${d} P1: 5-A, 6`,
    `Asha Rao double-booked ${d} P3: 5-A, 6`,
  ]);
  assert.deepEqual(conflicts, expectedConflicts);

  assert.deepEqual(generationMessage(slots.length, conflicts), {
    kind: 'info',
    text: 'Timetable generated (50 slots).\n\nConflicts:'
      + '\n• Asha Rao double-booked Mon P1: 5-A, 6'
      + '\n• Asha Rao double-booked Mon P3: 5-A, 6'
      + '\n• Asha Rao double-booked Tue P1: 5-A, 6'
      + '\n• Asha Rao double-booked Tue P3: 5-A, 6'
      + '\n• Asha Rao double-booked Wed P1: 5-A, 6',
  });
});

test('rotation, carried pointer and fallback give the teachers of each class and day', () => {
  const cases = [
    {
      name: 'the rotation goes on across days; a lone candidate falls back where it is busy',
      rows: [row('7', null, 1, { teacher_name: 'TA' }), row('7', null, 2, { teacher_name: 'TB' }), row('7', null, 3, { teacher_name: 'TC' }), row('8', null, 1, { teacher_name: 'TA' })],
      grid: {
        '7 Mon': 'TA TB TC · TA', '7 Tue': 'TB TC TA · TB', '7 Wed': 'TC TA TB · TC',
        '7 Thu': 'TA TB TC · TA', '7 Fri': 'TB TC TA · TB',
        '8 Mon': 'TA TA TA · TA', '8 Tue': 'TA TA TA · TA', '8 Wed': 'TA TA TA · TA',
        '8 Thu': 'TA TA TA · TA', '8 Fri': 'TA TA TA · TA',
      },
    },
    {
      name: 'a busy candidate is skipped and the pointer moves past the one chosen',
      rows: [row('1', null, 1), row('2', null, 2), row('2', null, 1), row('2', null, 3)],
      grid: {
        '1 Mon': 'T1 T1 T1 · T1', '1 Tue': 'T1 T1 T1 · T1', '1 Wed': 'T1 T1 T1 · T1',
        '1 Thu': 'T1 T1 T1 · T1', '1 Fri': 'T1 T1 T1 · T1',
        '2 Mon': 'T2 T3 T2 · T3', '2 Tue': 'T2 T3 T2 · T3', '2 Wed': 'T2 T3 T2 · T3',
        '2 Thu': 'T2 T3 T2 · T3', '2 Fri': 'T2 T3 T2 · T3',
      },
    },
    {
      name: 'with every candidate busy the fallback takes the pointer and still advances it',
      rows: [row('1', null, 1), row('2', null, 2), row('3', null, 3), row('4', null, 1), row('4', null, 2), row('4', null, 3)],
      grid: {
        '4 Mon': 'T1 T2 T3 · T1', '4 Tue': 'T2 T3 T1 · T2', '4 Wed': 'T3 T1 T2 · T3',
        '4 Thu': 'T1 T2 T3 · T1', '4 Fri': 'T2 T3 T1 · T2',
      },
    },
    {
      name: 'teacher ids as text and as numbers are one teacher',
      rows: [row('1', null, 1), row('2', null, '1'), row('2', null, 2)],
      grid: { '2 Mon': 'T2 T2 T2 · T2' },
    },
  ];
  for (const { name, rows, grid } of cases) {
    const actual = teacherGrid(planTimetable(rows).toSlots());
    for (const [line, teachers] of Object.entries(grid)) assert.equal(actual[line], teachers, `${name}: ${line}`);
  }
});

test('conflicts come only from the fallback, one per double booking', () => {
  const rows = [row('7', null, 1, { teacher_name: 'A' }), row('7', null, 2, { teacher_name: 'B' }), row('7', null, 3, { teacher_name: 'C' }), row('8', null, 1, { teacher_name: 'A' })];
  assert.deepEqual(planWithConflicts(rows).conflicts, [
    'A double-booked Mon P1: 7, 8', 'A double-booked Mon P5: 7, 8', 'A double-booked Tue P3: 7, 8',
    'A double-booked Wed P2: 7, 8', 'A double-booked Thu P1: 7, 8', 'A double-booked Thu P5: 7, 8',
    'A double-booked Fri P3: 7, 8',
  ]);
});

test('the same teacher twice in a class is two candidates, one per subject', () => {
  const rows = [row('9', null, 1, { subject: 'Maths' }), row('9', null, 1, { subject: 'Physics' }), row('9', null, 2, { subject: 'Art' })];
  const subjects = planTimetable(rows).toSlots().slice(0, 10).map((s) => s.subject);
  assert.deepEqual(subjects, ['Maths', 'Physics', 'Art', 'Break', 'Maths', 'Physics', 'Art', 'Maths', 'Break', 'Physics']);
});

test('the break: subject "Break", no teacher, never a conflict, never a candidate used', () => {
  const slots = planTimetable([row('1', null, 1), row('1', null, 2), row('1', null, 3)]).toSlots();
  const breaks = slots.filter((s) => s.period_index === 3);
  assert.equal(breaks.length, 5);
  for (const slot of breaks) {
    assert.deepEqual([slot.period_label, slot.subject, slot.teacher_id, slot.teacher_name], ['11:00 Break', 'Break', null, null]);
  }
  // Four teaching periods a day over three candidates: Tuesday starts with the second teacher.
  assert.deepEqual(slots.filter((s) => s.day_of_week === 1 && s.teacher_id !== null).map((s) => s.teacher_id), [2, 3, 1, 2]);
});

test('subject falls back from the assignment to the teacher to "Period"', () => {
  const cases = [
    [{ subject: 'Chemistry', teacher_subject: 'Physics' }, 'Chemistry'],
    [{ subject: '', teacher_subject: 'Physics' }, 'Physics'],
    [{ subject: null, teacher_subject: 'Physics' }, 'Physics'],
    [{ subject: null, teacher_subject: '' }, 'Period'],
    [{ subject: '', teacher_subject: null }, 'Period'],
    [{ subject: '   ', teacher_subject: 'Physics' }, '   '],
    [{ subject: '<b>"Art" & craft</b>', teacher_subject: null }, '<b>"Art" & craft</b>'],
  ];
  for (const [fields, subject] of cases) {
    const [first] = planTimetable([row('1', null, 1, fields)]).toSlots();
    assert.equal(first.subject, subject, JSON.stringify(fields));
  }
});

test('class keys trim the section only; the first row gives the stored label and section', () => {
  const cases = [
    { name: '" A" and "A " are one class with the first section', rows: [row('8', ' A', 1), row('8', 'A ', 2)], classes: [['8', ' A', '8-A']] },
    { name: 'an empty section is stored as null', rows: [row('8', '', 1), row('8', null, 2)], classes: [['8', null, '8']] },
    { name: 'a blank section is kept but adds nothing to the key', rows: [row('8', '  ', 1), row('8', null, 2)], classes: [['8', '  ', '8']] },
    { name: 'the label is not trimmed', rows: [row(' 8', null, 1), row('8', null, 2)], classes: [[' 8', null, ' 8'], ['8', null, '8']] },
    { name: 'classes keep the order of their first row', rows: [row('9', null, 1), row('10', 'B', 2), row('9', null, 3)], classes: [['9', null, '9'], ['10', 'B', '10-B']] },
  ];
  for (const { name, rows, classes } of cases) {
    const slots = planTimetable(rows).toSlots();
    assert.equal(slots.length, 25 * classes.length, name);
    const seen = [];
    for (const s of slots) {
      const last = seen.at(-1);
      if (!last || last[0] !== s.class_label || last[1] !== s.section) seen.push([s.class_label, s.section]);
    }
    assert.deepEqual(seen, classes.map(([label, section]) => [label, section]), name);
    assert.deepEqual([...new Set(slots.map((s) => classKey(s.class_label, s.section)))], classes.map((c) => c[2]), name);
  }
  // One section-trimmed class is one candidate list: the two teachers alternate.
  assert.deepEqual(planTimetable([row('8', ' A', 1), row('8', 'A ', 2)]).toSlots().slice(0, 5).map((s) => s.teacher_id), [1, 2, 1, null, 2]);
});

test('one class with one assignment: 25 slots, one teacher throughout, no conflicts', () => {
  const { slots: week, conflicts } = planWithConflicts([row('3', null, 4, { subject: 'Art' })]);
  const slots = week.toSlots();
  assert.equal(week.length, 25);
  assert.deepEqual([...new Set(slots.filter((s) => s.period_index !== 3).map((s) => s.teacher_id))], [4]);
  assert.deepEqual(conflicts, []);
  assert.deepEqual(generationMessage(25, conflicts), { kind: 'success', text: 'Timetable generated (25 slots).\n\nNo teacher conflicts.' });
});

test('no rows: the error asks for assignments first', () => {
  assert.throws(() => planTimetable([]), { message: NO_ASSIGNMENTS });
  assert.equal(NO_ASSIGNMENTS, 'Assign teachers to classes first (Principal Console).');
});
