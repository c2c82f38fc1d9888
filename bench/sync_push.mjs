// The row sync of a generated school (1,000 students, 100 staff and bills to 30,000 synced rows
// by default) from a page in headless Chromium on tessary-harness, against the cloud stand-in on
// loopback: the floors (one key derivation, AES-GCM per row), the first push, a push after one
// edit, a push with nothing changed, the sign-out's closing run, and a pull of every row on a
// second installation; and the page's peak JavaScript heap. Prints figures only. Run through
// bench/sync_push.sh.
import { addSchool, inPage, installation, passphrase, startCloud } from '../ui/tests/e2e/sync-support.js';
import { figureLines, pullFigures, pushFigures, seedSchool } from './sync_figures.mjs';

const counts = {
  students: Number(process.env.STUDENTS ?? 1000),
  staff: Number(process.env.STAFF ?? 100),
  bills: Number(process.env.BILLS ?? 28899),
};
const rows = 1 + counts.students + counts.staff + counts.bills;
const school = { schoolId: 1, code: 'BENCH1', passphrase };
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

/** Samples the page's JavaScript heap while `work` runs; answers its result and the peak. */
async function withPeakHeap(app, work) {
  const cdp = await app.context.newCDPSession(app.page);
  await cdp.send('Performance.enable');
  let peak = 0;
  const sample = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics').catch(() => ({ metrics: [] }));
    const used = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0;
    peak = Math.max(peak, used);
  };
  const timer = setInterval(sample, 100);
  try {
    const result = await work();
    await sample();
    return { result, peak };
  } finally {
    clearInterval(timer);
    await cdp.detach().catch(() => {});
  }
}

const cloud = await startCloud();
const first = installation(cloud);
const second = installation(cloud);
try {
  await Promise.all([first.start(), second.start()]);
  await addSchool(first, { id: 1, code: 'BENCH1' });
  await addSchool(second, { id: 1, code: 'BENCH1' });
  await inPage(first, seedSchool, { schoolId: 1, counts });

  const push = await withPeakHeap(first, () => inPage(first, pushFigures, school));
  const pull = await withPeakHeap(second, () => inPage(second, pullFigures, school));
  for (const line of figureLines('headless Chromium', rows, push.result, pull.result)) console.log(line);
  console.log(`peak page heap:                   pushes ${mib(push.peak)}, pull ${mib(pull.peak)}`);
} finally {
  await Promise.all([first.stop(), second.stop()]);
  await cloud.stop();
}
