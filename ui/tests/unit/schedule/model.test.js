// What the page derives from a loaded slot list: class keys, conflicts, the filters, the grid load,
// the day list, cell texts and look-ups, and the subject a typed cell stands for.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  cellSubject, cellText, classKey, dayListSlots, findConflicts, gridIndex, gridLoad,
  pillText, toTimetableSlot, visibleSlots,
} from '../../../src/features/schedule/model.js';

let nextId = 1;
/** A loaded slot (defaults: class "7", Monday P1, Maths by teacher 1 "Asha Rao"). */
function slot(fields = {}) {
  return {
    id: nextId++, class_label: '7', section: null, day_of_week: 0, period_index: 0, period_label: '08:00',
    subject: 'Maths', teacher_id: 1, teacher_name: 'Asha Rao', ...fields,
  };
}

test('classKey trims the section and never the label', () => {
  const cases = [
    ['5', 'A', '5-A'], ['5', ' A', '5-A'], ['5', 'A ', '5-A'], ['5', null, '5'], ['5', undefined, '5'],
    ['5', '', '5'], ['5', '   ', '5'], [' 5 ', 'B', ' 5 -B'], ['<b>', '"x"', '<b>-"x"'],
  ];
  for (const [label, section, key] of cases) assert.equal(classKey(label, section), key, `${label}|${section}`);
});

test('findConflicts over loaded slots', () => {
  const cases = [
    { name: 'no slots', slots: [], texts: [] },
    {
      name: 'groups in first-slot order, classes in slot order, a group per booking',
      slots: [
        slot({ class_label: '9', day_of_week: 1, period_index: 4 }),
        slot({ class_label: '7', section: 'B ' }),
        slot({ class_label: '8', day_of_week: 1, period_index: 4 }),
        slot({ class_label: '8' }),
        slot({ class_label: '10', day_of_week: 1, period_index: 4, teacher_id: '1' }),
      ],
      texts: ['Asha Rao double-booked Tue P5: 9, 8, 10', 'Asha Rao double-booked Mon P1: 7-B, 8'],
    },
    {
      name: 'teachers whose rows are gone are numbered in the order the texts first name them, never by their ids',
      slots: [
        slot({ teacher_id: 9 * 2 ** 32 + 5, teacher_name: null }), slot({ class_label: '8', teacher_id: 9 * 2 ** 32 + 5, teacher_name: null }),
        slot({ period_index: 1, teacher_id: 3 * 2 ** 32 + 1, teacher_name: null }),
        slot({ class_label: '8', period_index: 1, teacher_id: String(3 * 2 ** 32 + 1), teacher_name: null }),
        slot({ period_index: 2 }), slot({ class_label: '9', period_index: 2 }),
        slot({ day_of_week: 1, teacher_id: 9 * 2 ** 32 + 5, teacher_name: null }),
        slot({ class_label: '8', day_of_week: 1, teacher_id: 9 * 2 ** 32 + 5, teacher_name: null }),
      ],
      texts: [
        'Teacher #1 double-booked Mon P1: 7, 8', 'Teacher #2 double-booked Mon P2: 7, 8', 'Asha Rao double-booked Mon P3: 7, 9',
        'Teacher #1 double-booked Tue P1: 7, 8',
      ],
    },
    {
      name: 'teachers with ids of a computer\'s block',
      slots: [
        slot({ teacher_id: 2 ** 53 - 7 }), slot({ class_label: '8', teacher_id: 2 ** 53 - 7 }), slot({ class_label: '9', teacher_id: 2 ** 53 - 6 }),
      ],
      texts: ['Asha Rao double-booked Mon P1: 7, 8'],
    },
    {
      name: 'a day outside the week is named by its number',
      slots: [slot({ day_of_week: 6 }), slot({ class_label: '8', day_of_week: 6 })],
      texts: ['Asha Rao double-booked 6 P1: 7, 8'],
    },
    {
      name: 'breaks, teacher-less slots and different teachers are no conflict',
      slots: [
        slot({ period_index: 3 }), slot({ class_label: '8', period_index: 3 }),
        slot({ teacher_id: null, teacher_name: null }), slot({ class_label: '8', teacher_id: null, teacher_name: null }),
        slot({ period_index: 1 }), slot({ class_label: '8', period_index: 1, teacher_id: 2 }),
      ],
      texts: [],
    },
  ];
  for (const { name, slots, texts } of cases) assert.deepEqual(findConflicts(slots), texts, name);
});

test('visibleSlots narrows by class key, then by day; counts and fill follow', () => {
  const week = [];
  for (const [label, section] of [['5', 'A'], ['6', null]]) {
    for (let day = 0; day < 5; day += 1) {
      for (let p = 0; p < 5; p += 1) week.push(slot({ class_label: label, section, day_of_week: day, period_index: p, subject: p === 3 ? 'Break' : 'Maths' }));
    }
  }
  week[1].subject = ''; // 5-A Monday P2 emptied by an edit
  const cases = [
    ['', 'ALL', 50, 78],
    ['5-A', 'ALL', 25, 76],
    ['6', 'ALL', 25, 80],
    ['', 1, 10, 80],
    ['5-A', 0, 5, 60],
    ['vanished', 'ALL', 0, 0],
    ['5-A', 7, 0, 0],
  ];
  for (const [classFilter, dayFilter, count, fill] of cases) {
    const visible = visibleSlots(week, classFilter, dayFilter);
    assert.deepEqual(gridLoad(visible), { count, fill }, `${classFilter} ${dayFilter}`);
    assert.ok(visible.every((s) => (!classFilter || classKey(s.class_label, s.section) === classFilter) && (dayFilter === 'ALL' || s.day_of_week === dayFilter)));
  }
});

test('day list: Monday\'s first 12 for the whole week, the first 20 of a chosen day', () => {
  const week = [];
  for (let c = 0; c < 6; c += 1) {
    for (let day = 0; day < 5; day += 1) {
      for (let p = 0; p < 5; p += 1) week.push(slot({ class_label: String(c), day_of_week: day, period_index: p }));
    }
  }
  const whole = dayListSlots(visibleSlots(week, '', 'ALL'), 'ALL');
  assert.equal(whole.length, 12);
  assert.ok(whole.every((s) => s.day_of_week === 0));
  assert.deepEqual(whole.map((s) => `${s.class_label}${s.period_index}`).slice(0, 6), ['00', '01', '02', '03', '04', '10']);
  const tuesday = dayListSlots(visibleSlots(week, '', 1), 1);
  assert.equal(tuesday.length, 20);
  assert.ok(tuesday.every((s) => s.day_of_week === 1));
  assert.deepEqual(dayListSlots([], 'ALL'), []);
});

test('pill and cell texts', () => {
  const cases = [
    [slot({ section: ' A', period_index: 4 }), '7-A · P5: Maths · Asha Rao', 'Maths · Asha Rao'],
    [slot({ subject: '', teacher_id: null, teacher_name: null }), '7 · P1: —', ''],
    [slot({ subject: null, teacher_name: null }), '7 · P1: —', ''],
    [slot({ subject: 'Break', period_index: 3, teacher_id: null, teacher_name: null }), '7 · P4: Break', 'Break'],
    [slot({ teacher_id: 40, teacher_name: null }), '7 · P1: Maths', 'Maths'],
    [slot({ class_label: '<i>', subject: 'A & "B"', teacher_name: '<b>' }), '<i> · P1: A & "B" · <b>', 'A & "B" · <b>'],
  ];
  for (const [s, pill, cell] of cases) {
    assert.equal(pillText(s), pill);
    assert.equal(cellText(s), cell);
  }
  assert.equal(cellText(null), '');
});

test('the subject a typed cell text stands for', () => {
  const cases = [
    ['Physics · Ben Joy', 'Physics'],
    ['  Physics  ·  Ben Joy ', 'Physics'],
    ['Physics', 'Physics'],
    ['  Physics  ', 'Physics'],
    ['', ''],
    ['   ', ''],
    ['· Ben Joy', '· Ben Joy'],
    ['Art · craft · Ben', 'Art'],
    ['<script>"x"</script>', '<script>"x"</script>'],
  ];
  for (const [typed, subject] of cases) assert.equal(cellSubject(typed), subject, JSON.stringify(typed));
});

test('gridIndex: sorted class keys, the first slot per cell, conflict marks across class keys', () => {
  const slots = [
    slot({ class_label: '9', subject: 'first' }),
    slot({ class_label: '9', subject: 'second' }),
    slot({ class_label: '10', period_index: 1 }),
    slot({ class_label: '8', section: ' A', period_index: 2, teacher_id: 2 }),
    slot({ class_label: '8', section: 'A ', period_index: 2, teacher_id: 2 }),
    slot({ class_label: 'b', period_index: 4, teacher_id: 3 }),
    slot({ class_label: 'B', period_index: 4, teacher_id: '3' }),
    slot({ class_label: 'B', period_index: 3, teacher_id: null, teacher_name: null }),
  ];
  const index = gridIndex(slots);
  assert.deepEqual(index.classKeys, ['10', '8-A', '9', 'B', 'b']);
  assert.equal(index.slotAt('9', 0, 0).subject, 'first');
  assert.equal(index.slotAt('9', '0', '0').subject, 'first');
  assert.equal(index.slotAt('9', 1, 0), null);
  assert.equal(index.classSlot('8-A').section, ' A');
  assert.equal(index.classSlot('nope'), null);
  const cases = [
    ['9 P1: teacher 1 shares it with 9 only', index.slotAt('9', 0, 0), false],
    ['10 P2: alone', index.slotAt('10', 0, 1), false],
    ['8-A: both sections are one class key', index.slotAt('8-A', 0, 2), false],
    ['b and B are two class keys; "3" and 3 one teacher', index.slotAt('b', 0, 4), true],
    ['B P5', index.slotAt('B', 0, 4), true],
    ['no teacher', index.slotAt('B', 0, 3), false],
    ['no slot', null, false],
  ];
  for (const [name, s, conflict] of cases) assert.equal(index.isConflict(s), conflict, name);
});

test('a loaded row keeps the nine slot fields', () => {
  const row = { ...slot(), school_id: 3, created_at: '2026-12-17 10:00:00' };
  delete row.teacher_name;
  assert.deepEqual(Object.keys(toTimetableSlot(row)).sort(), [
    'class_label', 'day_of_week', 'id', 'period_index', 'period_label', 'section', 'subject', 'teacher_id', 'teacher_name',
  ]);
  assert.equal(toTimetableSlot(row).teacher_name, null);
});
