// Rates of the simulation labs' pure functions in Node: drop physics steps, emotion scoring and
// syllable counting. Figures only.
import { dropBodies, stepDrop } from '../ui/src/features/simulations/drop-physics.js';
import { countSyllables, scoreEmotions } from '../ui/src/features/simulations/poetry.js';

function rate(name, unit, work, rounds = 200000) {
  work(); // warm up
  const start = process.hrtime.bigint();
  for (let i = 0; i < rounds; i += 1) work(i);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(`  ${name}: ${(rounds / seconds / 1000).toFixed(0)} k ${unit}/s`);
}

const [coin, feather] = dropBodies();
const line = 'Nature’s first green is gold, her hardest hue to hold. So dawn goes down to day';
console.log(`Node ${process.version}`);
rate('stepDrop (feather in air, 1/60 s)', 'steps', (i) => stepDrop({ ...feather, y: (i % 100) / 10 }, 9.8, 1.225, 1 / 60).v);
rate('stepDrop (coin in air, 1/60 s)', 'steps', (i) => stepDrop({ ...coin, y: (i % 100) / 10 }, 9.8, 1.225, 1 / 60).v);
rate('scoreEmotions (80 characters)', 'texts', () => scoreEmotions(line).AWE, 50000);
rate('countSyllables (80 characters)', 'texts', () => countSyllables(line), 100000);
