// The row sync of a generated school (1,000 students, 100 staff and bills to 30,000 synced rows
// by default) from a page in headless Chromium on tessary-harness, against the cloud stand-in on
// loopback: the floors (one key derivation, AES-GCM per row), the first push, a push after one
// edit, a push with nothing changed, the sign-out's closing run, and a pull of every row on a
// second installation; the page's peak JavaScript heap; and the bridge calls of a forced run and
// of a push after one row was written, with the questions asked more than once. Prints figures
// only. Run through bench/sync_push.sh.
import { addSchool, inPage, installation, passphrase, startCloud } from '../ui/tests/e2e/sync-support.js';
import {
  counts, editOneRow, figureLines, oneRowPush, oneRowRun, pullFigures, pushFigures, rows, seedSchool,
} from './sync_figures.mjs';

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

/**
 * The page's bridge calls while `work` runs, counted where the harness's entry point sends them
 * (one POST a call): answers the work's result and the calls as short labels (the command, and
 * for a statement its text).
 */
async function withBridgeCalls(app, work) {
  const calls = [];
  const listen = (request) => {
    if (request.method() !== 'POST' || new URL(request.url()).pathname !== '/__tessary/invoke') return;
    const { cmd, args } = JSON.parse(request.postData() ?? '{}');
    const sql = args?.query ?? args?.statements?.map((s) => s.query).join('; ');
    calls.push(sql ? `${cmd} ${sql.replace(/\s+/g, ' ').slice(0, 120)}` : cmd);
  };
  app.page.on('request', listen);
  try {
    return { result: await work(), calls };
  } finally {
    app.page.off('request', listen);
  }
}

/** The figure's lines: the count, then each call made more than once in it. */
function callLines(label, calls) {
  const times = new Map();
  for (const call of calls) times.set(call, (times.get(call) ?? 0) + 1);
  const repeated = [...times].filter(([, n]) => n > 1);
  const extra = repeated.reduce((sum, [, n]) => sum + n - 1, 0);
  return [
    `${label.padEnd(34)}${calls.length} bridge calls, ${extra} of them asked before in the same run`,
    ...repeated.map(([call, n]) => `    ${n}× ${call}`),
  ];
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
  await inPage(first, editOneRow, school);
  const run = await withBridgeCalls(first, () => inPage(first, oneRowRun, school));
  await inPage(first, editOneRow, school);
  const pushOnly = await withBridgeCalls(first, () => inPage(first, oneRowPush, school));
  const pull = await withPeakHeap(second, () => inPage(second, pullFigures, school));
  for (const line of figureLines('headless Chromium', rows, push.result, pull.result)) console.log(line);
  for (const line of callLines(`forced run after one edit (${run.result}):`, run.calls)) console.log(line);
  for (const line of callLines(`push alone after one edit (${pushOnly.result} row):`, pushOnly.calls)) console.log(line);
  console.log(`peak page heap:                   pushes ${mib(push.peak)}, pull ${mib(pull.peak)}`);
} finally {
  await Promise.all([first.stop(), second.stop()]);
  await cloud.stop();
}
