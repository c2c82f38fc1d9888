// The timetable generator without the database: planTimetable + findConflicts for schools of 10 to
// 1,000 classes with 1, 4 and 8 assignments each, taught by C/2, C or 2C teachers. Each figure is
// the median of 10 runs; the doubling column times the same school with twice the classes, to show
// the planner stays linear. Prints figures only.
//
//   node bench/timetable_planner.mjs
import { performance } from 'node:perf_hooks';

import { planTimetable } from '../ui/src/features/schedule/planner.js';
import { findConflicts } from '../ui/src/features/schedule/model.js';

const RUNS = 10;
const classCounts = [10, 40, 200, 1000];
const perClass = [1, 4, 8];
const teacherFactors = [['C/2', 0.5], ['C', 1], ['2C', 2]];

/** A small seeded generator, so every run plans the same school. */
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Assignment rows in ascending id, as the generator query answers them. */
export function schoolRows(classes, assignments, teachers, seed = 1) {
  const next = random(seed);
  const rows = [];
  for (let c = 0; c < classes; c += 1) {
    for (let a = 0; a < assignments; a += 1) {
      const teacher = 1 + Math.floor(next() * teachers);
      rows.push({
        id: rows.length + 1, school_id: 1, teacher_id: teacher,
        class_label: String(1 + (c % 12)), section: `S${Math.floor(c / 12)}`,
        subject: a % 3 === 0 ? '' : `Subject ${a}`, created_at: '2026-12-17 08:00:00',
        teacher_name: `Teacher ${teacher}`, teacher_subject: `Subject ${teacher % 9}`,
      });
    }
  }
  return rows;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Median milliseconds of planning and conflict-checking the rows, with the last run's sizes. */
function timePlan(rows) {
  for (let i = 0; i < 2; i += 1) findConflicts(planTimetable(rows)); // warm the JIT
  const times = [];
  let slots = [];
  let conflicts = [];
  for (let i = 0; i < RUNS; i += 1) {
    const start = performance.now();
    slots = planTimetable(rows);
    conflicts = findConflicts(slots);
    times.push(performance.now() - start);
  }
  return { ms: median(times), slots: slots.length, conflicts: conflicts.length };
}

const pad = (value, width) => String(value).padStart(width);
console.log(`planTimetable + findConflicts, median of ${RUNS} runs (node ${process.version})`);
console.log(`${pad('classes', 8)} ${pad('assign', 6)} ${pad('teachers', 8)} ${pad('slots', 7)} ${pad('conflicts', 9)} ${pad('ms', 8)} ${pad('x2 classes', 10)}`);
for (const classes of classCounts) {
  for (const assignments of perClass) {
    for (const [label, factor] of teacherFactors) {
      const teachers = Math.max(1, Math.round(classes * factor));
      const base = timePlan(schoolRows(classes, assignments, teachers));
      const doubled = timePlan(schoolRows(classes * 2, assignments, Math.max(1, Math.round(classes * 2 * factor))));
      const ratio = base.ms > 0 ? (doubled.ms / base.ms).toFixed(2) : '-';
      console.log(`${pad(classes, 8)} ${pad(assignments, 6)} ${pad(`${label}=${teachers}`, 8)} ${pad(base.slots, 7)} ${pad(base.conflicts, 9)} ${pad(base.ms.toFixed(3), 8)} ${pad(`${ratio}x`, 10)}`);
    }
  }
}
