// The timetable generator without the database: planTimetable + findConflicts for schools of 10 to
// 2,000 classes with 1, 4 and 8 assignments each, taught by C/2, C or 2C teachers. Each figure is
// the median of 10 runs after warm-up runs, each run started on a collected heap so one run's
// garbage is not charged to the next. "x2" is the same school with twice the classes over the
// school itself: the planner is linear when it stays near 2 (goal: at most 2.2). Prints figures only.
//
//   node bench/timetable_planner.mjs
import os from 'node:os';
import { performance } from 'node:perf_hooks';
import v8 from 'node:v8';
import vm from 'node:vm';

import { planTimetable } from '../ui/src/features/schedule/planner.js';
import { findConflicts } from '../ui/src/features/schedule/model.js';
import { schoolRows } from './timetable_school.mjs';

const RUNS = 10;
const WARM_UP = 3;
const classCounts = [10, 40, 200, 1000, 2000];
const perClass = [1, 4, 8];
const teacherFactors = [['C/2', 0.5], ['C', 1], ['2C', 2]];

// A full collection between runs, without asking for a node flag on the command line.
v8.setFlagsFromString('--expose-gc');
const collect = vm.runInNewContext('gc');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/**
 * Median wall-clock and CPU milliseconds of planning and conflict-checking the rows, with the
 * sizes of the result. CPU time is printed too because on a shared machine wall time also counts
 * the time the process waited for a core (CPU time counts the collector's helper threads).
 */
function timePlan(rows) {
  for (let i = 0; i < WARM_UP; i += 1) findConflicts(planTimetable(rows));
  const wall = [];
  const cpu = [];
  let slots = [];
  let conflicts = [];
  for (let i = 0; i < RUNS; i += 1) {
    slots = [];
    conflicts = [];
    collect();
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

const teachersFor = (classes, factor) => Math.max(1, Math.round(classes * factor));
const pad = (value, width) => String(value).padStart(width);
const ratio = (doubled, base) => (base > 0 ? `${(doubled / base).toFixed(2)}x` : '-');

const load = () => os.loadavg().map((v) => v.toFixed(1)).join(' ');
console.log(`planTimetable + findConflicts, median of ${RUNS} runs after ${WARM_UP} warm-up (node ${process.version}, ${os.cpus().length} cores, load ${load()})`);
console.log(`${pad('classes', 7)} ${pad('assign', 6)} ${pad('teachers', 10)} ${pad('slots', 6)} ${pad('conflicts', 9)} ${pad('wall ms', 8)} ${pad('cpu ms', 8)} ${pad('2C wall', 8)} ${pad('wall x2', 8)} ${pad('cpu x2', 8)}`);
const worst = { wall: 0, cpu: 0 };
for (const classes of classCounts) {
  for (const assignments of perClass) {
    for (const [label, factor] of teacherFactors) {
      const teachers = teachersFor(classes, factor);
      const base = timePlan(schoolRows(classes, assignments, teachers));
      const doubled = timePlan(schoolRows(classes * 2, assignments, teachersFor(classes * 2, factor)));
      // Below a millisecond the timer and the scheduler decide the ratio, not the planner.
      if (base.wall >= 1) worst.wall = Math.max(worst.wall, doubled.wall / base.wall);
      if (base.cpu >= 1) worst.cpu = Math.max(worst.cpu, doubled.cpu / base.cpu);
      console.log(`${pad(classes, 7)} ${pad(assignments, 6)} ${pad(`${label}=${teachers}`, 10)} ${pad(base.slots, 6)} ${pad(base.conflicts, 9)} ${pad(base.wall.toFixed(2), 8)} ${pad(base.cpu.toFixed(2), 8)} ${pad(doubled.wall.toFixed(2), 8)} ${pad(ratio(doubled.wall, base.wall), 8)} ${pad(ratio(doubled.cpu, base.cpu), 8)}`);
    }
  }
}
console.log(`largest doubling cost where the school takes 1 ms or more: wall ${worst.wall.toFixed(2)}x, cpu ${worst.cpu.toFixed(2)}x (goal 2.2x); load ${load()}`);
