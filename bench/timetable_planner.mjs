// The timetable generator without the database: planTimetable + findConflicts for schools of 10 to
// 1,000 classes with 1, 4 and 8 assignments each, taught by C/2, C or 2C teachers. Each figure is
// the median of 10 runs; the last column times the same school with twice the classes, to show the
// planner stays linear. Prints figures only.
//
//   node bench/timetable_planner.mjs
import os from 'node:os';
import { performance } from 'node:perf_hooks';

import { planTimetable } from '../ui/src/features/schedule/planner.js';
import { findConflicts } from '../ui/src/features/schedule/model.js';
import { schoolRows } from './timetable_school.mjs';

const RUNS = 10;
const classCounts = [10, 40, 200, 1000];
const perClass = [1, 4, 8];
const teacherFactors = [['C/2', 0.5], ['C', 1], ['2C', 2]];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/**
 * Median wall-clock and CPU milliseconds of planning and conflict-checking the rows, with the
 * last run's sizes. CPU time is printed too because on a shared machine wall time also counts the
 * time the process waited for a core.
 */
function timePlan(rows) {
  for (let i = 0; i < 2; i += 1) findConflicts(planTimetable(rows)); // warm the JIT
  const wall = [];
  const cpu = [];
  let slots = [];
  let conflicts = [];
  for (let i = 0; i < RUNS; i += 1) {
    const cpuStart = process.cpuUsage();
    const start = performance.now();
    slots = planTimetable(rows);
    conflicts = findConflicts(slots);
    wall.push(performance.now() - start);
    const used = process.cpuUsage(cpuStart);
    cpu.push((used.user + used.system) / 1000);
  }
  return { wall: median(wall), cpu: median(cpu), slots: slots.length, conflicts: conflicts.length };
}

const pad = (value, width) => String(value).padStart(width);
const load = os.loadavg().map((v) => v.toFixed(1)).join(' ');
console.log(`planTimetable + findConflicts, median of ${RUNS} runs (node ${process.version}, ${os.cpus().length} cores, load ${load})`);
console.log(`${pad('classes', 7)} ${pad('assign', 6)} ${pad('teachers', 9)} ${pad('slots', 6)} ${pad('conflicts', 9)} ${pad('wall ms', 8)} ${pad('cpu ms', 8)} ${pad('cpu x2C', 8)}`);
for (const classes of classCounts) {
  for (const assignments of perClass) {
    for (const [label, factor] of teacherFactors) {
      const teachers = Math.max(1, Math.round(classes * factor));
      const base = timePlan(schoolRows(classes, assignments, teachers));
      const doubled = timePlan(schoolRows(classes * 2, assignments, Math.max(1, Math.round(classes * 2 * factor))));
      const ratio = base.cpu > 0 ? `${(doubled.cpu / base.cpu).toFixed(2)}x` : '-';
      console.log(`${pad(classes, 7)} ${pad(assignments, 6)} ${pad(`${label}=${teachers}`, 9)} ${pad(base.slots, 6)} ${pad(base.conflicts, 9)} ${pad(base.wall.toFixed(2), 8)} ${pad(base.cpu.toFixed(2), 8)} ${pad(ratio, 8)}`);
    }
  }
}
