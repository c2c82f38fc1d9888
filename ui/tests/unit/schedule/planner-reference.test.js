// The planner and the conflict check against plain reference versions of the same rules (text keys,
// a Set of bookings, a Map entry per booking) on generated schools, so the faster forms never
// change one slot or one conflict text.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { planTimetable } from '../../../src/features/schedule/planner.js';
import { classKey, findConflicts } from '../../../src/features/schedule/model.js';

const LABELS = ['08:00', '09:00', '10:00', '11:00 Break', '12:00'];
const filled = (text) => text !== null && text !== undefined && text !== '';

/** The generator's rules written as plainly as possible. */
function referencePlan(rows) {
  const classes = new Map();
  for (const row of rows) {
    const key = classKey(row.class_label, row.section);
    if (!classes.has(key)) {
      classes.set(key, { class_label: row.class_label, section: filled(row.section) ? row.section : null, cands: [] });
    }
    classes.get(key).cands.push(row);
  }
  const busy = new Set();
  const slots = [];
  for (const { class_label, section, cands } of classes.values()) {
    let pointer = 0;
    for (let day = 0; day < 5; day += 1) {
      for (let period = 0; period < 5; period += 1) {
        const base = { class_label, section, day_of_week: day, period_index: period, period_label: LABELS[period] };
        if (period === 3) {
          slots.push({ ...base, subject: 'Break', teacher_id: null, teacher_name: null });
          continue;
        }
        let chosen = -1;
        for (let t = 0; t < cands.length; t += 1) {
          const i = (pointer + t) % cands.length;
          const booking = `${Number(cands[i].teacher_id)}|${day}|${period}`;
          if (!busy.has(booking)) {
            busy.add(booking);
            chosen = i;
            break;
          }
        }
        if (chosen === -1) chosen = pointer % cands.length;
        pointer = (chosen + 1) % cands.length;
        const row = cands[chosen];
        const subject = filled(row.subject) ? row.subject : filled(row.teacher_subject) ? row.teacher_subject : 'Period';
        slots.push({ ...base, subject, teacher_id: Number(row.teacher_id), teacher_name: row.teacher_name ?? null });
      }
    }
  }
  return slots;
}

/** Conflict texts from a Map of text keys, one entry per booking. */
function referenceConflicts(slots) {
  const groups = new Map();
  for (const slot of slots) {
    if (slot.teacher_id === null || slot.teacher_id === undefined || Number(slot.period_index) === 3) continue;
    const key = `${Number(slot.teacher_id)}|${Number(slot.day_of_week)}|${Number(slot.period_index)}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(slot);
  }
  const days = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri'];
  const gone = new Map(); // teachers without a row, numbered from 1 as the texts first name them
  return [...groups.values()].filter((group) => group.length > 1).map((group) => {
    const [first] = group;
    const id = Number(first.teacher_id);
    if (!first.teacher_name && !gone.has(id)) gone.set(id, gone.size + 1);
    const teacher = first.teacher_name ? first.teacher_name : `Teacher #${gone.get(id)}`;
    const day = days[Number(first.day_of_week)] ?? String(Number(first.day_of_week));
    const classes = group.map((slot) => classKey(slot.class_label, slot.section)).join(', ');
    return `${teacher} double-booked ${day} P${Number(first.period_index) + 1}: ${classes}`;
  });
}

/** A small seeded generator, so a failure names a seed that reproduces it. */
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

const pick = (next, list) => list[Math.floor(next() * list.length)];

/**
 * Assignment rows in ascending id: classes met again later (so first appearance decides the
 * order), teacher ids as numbers or text, sections that differ only in blanks, missing teacher
 * rows and empty subjects.
 */
function generatedRows(seed, classes, assignments, teachers) {
  const next = random(seed);
  const rows = [];
  for (let i = 0; i < classes * assignments; i += 1) {
    const c = Math.floor(next() * classes);
    const teacher = 1 + Math.floor(next() * teachers);
    rows.push({
      id: i + 1, school_id: 1,
      teacher_id: next() < 0.3 ? String(teacher) : teacher,
      class_label: String(1 + (c % 12)),
      section: pick(next, [`S${Math.floor(c / 12)}`, ` S${Math.floor(c / 12)}`, `S${Math.floor(c / 12)} `]),
      subject: pick(next, ['', null, `Subject ${i % 7}`]),
      teacher_name: next() < 0.1 ? null : `Teacher ${teacher}`,
      teacher_subject: pick(next, [null, '', `Own ${teacher % 5}`]),
    });
  }
  return rows;
}

test('planTimetable and findConflicts match the reference on generated schools', () => {
  const schools = [
    // [seed, classes, assignments per class, teachers]
    [1, 1, 1, 1], [2, 3, 4, 2], [3, 12, 3, 6], [4, 40, 8, 20], [5, 40, 1, 80], [6, 200, 4, 200], [7, 300, 8, 150],
  ];
  for (const [seed, classes, assignments, teachers] of schools) {
    const rows = generatedRows(seed, classes, assignments, teachers);
    const week = planTimetable(rows);
    const expected = referencePlan(rows);
    const slots = week.toSlots();
    assert.deepEqual(slots, expected, `plan, seed ${seed}`);
    // The week's own columns and its slots as loaded objects must give the same conflicts.
    assert.deepEqual(findConflicts(week), referenceConflicts(expected), `conflicts of the week, seed ${seed}`);
    assert.deepEqual(findConflicts(slots), referenceConflicts(expected), `conflicts of the slots, seed ${seed}`);
  }
});

test('a class whose free candidate lies beyond the 127th plans as the reference does', () => {
  // 128 classes keep teachers 1 to 128 busy all week, so the last class, which lists them first,
  // must reach its 129th candidate (teacher 129): a number a byte cannot hold.
  const rows = [];
  const add = (classLabel, teacher) => rows.push({
    id: rows.length + 1, school_id: 1, teacher_id: teacher, class_label: classLabel, section: null,
    subject: '', teacher_name: `Teacher ${teacher}`, teacher_subject: null,
  });
  for (let teacher = 1; teacher <= 128; teacher += 1) add(`C${teacher}`, teacher);
  for (let teacher = 1; teacher <= 130; teacher += 1) add('Last', teacher);
  const week = planTimetable(rows);
  const expected = referencePlan(rows);
  assert.deepEqual(week.toSlots(), expected);
  assert.equal(week.slotAt(128 * 25).teacher_id, 129);
  assert.deepEqual(findConflicts(week), referenceConflicts(expected));
});

test('findConflicts matches the reference on edited and odd loaded slots', () => {
  const next = random(99);
  const slots = [];
  for (let i = 0; i < 3000; i += 1) {
    const teacher = pick(next, [1, 2, '2', 3, 7.5, 2 ** 60, null, 'x', -4, 0, 9 * 2 ** 32 + 5, String(3 * 2 ** 32 + 1)]);
    slots.push({
      id: i + 1, class_label: String(1 + Math.floor(next() * 9)), section: pick(next, [null, 'A', ' B']),
      day_of_week: pick(next, [0, 1, '2', 4, 6, -1, 1.5]), period_index: pick(next, [0, 1, '2', 3, 4, 7]),
      period_label: '', subject: 'Maths', teacher_id: teacher, teacher_name: next() < 0.2 ? null : `T${teacher}`,
    });
  }
  assert.deepEqual(findConflicts(slots), referenceConflicts(slots));
});
