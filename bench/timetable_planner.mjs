// The timetable generator without the database: planTimetable + findConflicts for schools of 10 to
// 2,000 classes with 1, 4 and 8 assignments each, taught by C/2, C or 2C teachers. Each figure is
// the median of 15 runs after warm-up runs, each run started on a collected heap so one run's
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

const RUNS = 15;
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
 * Median wall-clock and CPU milliseconds of planning and conflict-checking each school, with the
 * sizes of the result. The two schools' runs alternate, so a change in the machine's load while
 * they run weighs on both alike and the ratio between them keeps its meaning. CPU time is printed
 * too because on a shared machine wall time also counts the time the process waited for a core
 * (CPU time counts the collector's helper threads).
 */
function timePlans(schools) {
  for (let i = 0; i < WARM_UP; i += 1) for (const rows of schools) findConflicts(planTimetable(rows));
  const results = schools.map(() => ({ wall: [], cpu: [], slots: 0, conflicts: 0 }));
  for (let i = 0; i < RUNS; i += 1) {
    schools.forEach((rows, s) => {
      collect();
      const cpuStart = process.cpuUsage();
      const start = performance.now();
      const slots = planTimetable(rows);
      const conflicts = findConflicts(slots);
      results[s].wall.push(performance.now() - start);
      const used = process.cpuUsage(cpuStart);
      results[s].cpu.push((used.user + used.system) / 1000);
      results[s].slots = slots.length;
      results[s].conflicts = conflicts.length;
    });
  }
  return results.map(({ wall, cpu, slots, conflicts }) => ({ wall: median(wall), cpu: median(cpu), slots, conflicts }));
}

const teachersFor = (classes, factor) => Math.max(1, Math.round(classes * factor));
const pad = (value, width) => String(value).padStart(width);
const ratio = (doubled, base) => (base > 0 ? `${(doubled / base).toFixed(2)}x` : '-');

const load = () => os.loadavg().map((v) => v.toFixed(1)).join(' ');
console.log(`planTimetable + findConflicts, median of ${RUNS} runs after ${WARM_UP} warm-up (node ${process.version}, ${os.cpus().length} cores, load ${load()})`);
console.log(`${pad('classes', 7)} ${pad('assign', 6)} ${pad('teachers', 10)} ${pad('slots', 6)} ${pad('conflicts', 9)} ${pad('wall ms', 8)} ${pad('cpu ms', 8)} ${pad('2C wall', 8)} ${pad('wall x2', 8)} ${pad('cpu x2', 8)}`);
// The goal covers schools of up to 1,000 classes doubled; 2,000 doubled to 4,000 is shown as well.
const GOAL_UP_TO = 1000;
const worst = { wall: 0, cpu: 0 };
const beyond = { wall: 0, cpu: 0 };
for (const classes of classCounts) {
  for (const assignments of perClass) {
    for (const [label, factor] of teacherFactors) {
      const teachers = teachersFor(classes, factor);
      const [base, doubled] = timePlans([
        schoolRows(classes, assignments, teachers),
        schoolRows(classes * 2, assignments, teachersFor(classes * 2, factor)),
      ]);
      // Below a millisecond the timer and the scheduler decide the ratio, not the planner.
      const into = classes <= GOAL_UP_TO ? worst : beyond;
      if (base.wall >= 1) into.wall = Math.max(into.wall, doubled.wall / base.wall);
      if (base.cpu >= 1) into.cpu = Math.max(into.cpu, doubled.cpu / base.cpu);
      console.log(`${pad(classes, 7)} ${pad(assignments, 6)} ${pad(`${label}=${teachers}`, 10)} ${pad(base.slots, 6)} ${pad(base.conflicts, 9)} ${pad(base.wall.toFixed(2), 8)} ${pad(base.cpu.toFixed(2), 8)} ${pad(doubled.wall.toFixed(2), 8)} ${pad(ratio(doubled.wall, base.wall), 8)} ${pad(ratio(doubled.cpu, base.cpu), 8)}`);
    }
  }
}
const figure = ({ wall, cpu }) => `wall ${wall.toFixed(2)}x, cpu ${cpu.toFixed(2)}x`;
console.log(`largest doubling cost up to ${GOAL_UP_TO} classes, where the school takes 1 ms or more: ${figure(worst)} (goal 2.2x)`);
console.log(`largest doubling cost from 2,000 to 4,000 classes: ${figure(beyond)}; load ${load()}`);
