// Cardiovascular model throughput in Node: one full frame's worth of model work (scenario step,
// haemodynamics, saturation, alarm decision) per iteration, for each scenario: per second of wall
// time and per second of this process's CPU time (which a loaded machine disturbs far less).
// Prints figures; checks nothing.
//   node bench/cv_model.mjs
import { loadavg } from 'node:os';

import {
  estimateSpO2, haemodynamics, shouldAlarm, startScenario, stepCirculation,
} from '../ui/src/features/simulations/cv-model.js';

const params = { heartRate: 72, strokeVolume: 70, peripheralResistance: 1.2, contractility: 0.81, bloodVolume: 5000 };
const seconds = Number(process.env.SECONDS_PER_SCENARIO ?? 1);
let sink = 0;

function run(experiment) {
  let state = startScenario(experiment, null, 5000).state;
  let volume = 5000;
  let steps = 0;
  const cpuStart = process.cpuUsage();
  const start = process.hrtime.bigint();
  const budget = BigInt(Math.round(seconds * 1e9));
  for (;;) {
    for (let i = 0; i < 10_000; i++) {
      const step = stepCirculation({ ...params, bloodVolume: volume }, state, 1 / 60);
      state = step.crisis;
      if (experiment === 'hemorrhage') volume = step.params.bloodVolume;
      const telemetry = haemodynamics(step.params, state);
      sink += estimateSpO2(state, telemetry, volume) + (shouldAlarm(state, telemetry, step.displayHr) ? 1 : 0);
    }
    steps += 10_000;
    const elapsed = process.hrtime.bigint() - start;
    if (elapsed >= budget) {
      const cpu = process.cpuUsage(cpuStart);
      return { wall: steps / (Number(elapsed) / 1e9), cpu: steps / ((cpu.user + cpu.system) / 1e6) };
    }
  }
}

console.log(`cardiovascular model: node ${process.version}, ${seconds} s per scenario, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
for (const experiment of ['normal', 'heart_attack', 'arrhythmia', 'hemorrhage', 'heart_failure']) {
  const { wall, cpu } = run(experiment);
  console.log(`  ${experiment.padEnd(14)} ${(wall / 1e6).toFixed(2)} M full model steps/s, ${(cpu / 1e6).toFixed(2)} M per CPU second`);
}
if (Number.isNaN(sink)) console.log('NaN seen');
