// The row push and the full backup run of a generated school (1,000 students, 100 staff, 30,000
// bills by default), from a page in headless Chromium on tessary-harness, against the cloud
// stand-in on loopback. Prints figures only. Run through bench/sync_push.sh.
import { App } from '../ui/tests/e2e/fixture.js';
import { addSchool, inPage, installation, passphrase, startCloud } from '../ui/tests/e2e/sync-support.js';

const counts = {
  students: Number(process.env.STUDENTS ?? 1000),
  staff: Number(process.env.STAFF ?? 100),
  bills: Number(process.env.BILLS ?? 30000),
};
const sampleRows = Number(process.env.SAMPLE_ROWS ?? 400);

const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`;
const perSecond = (rows, ms) => `${((rows * 1000) / ms).toFixed(1)} rows/s`;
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

async function seed(app) {
  await addSchool(app, { id: 1, code: 'BENCH1' });
  await inPage(app, async ({ db }, counts) => {
    const units = [];
    for (let i = 1; i <= counts.students; i += 1) {
      units.push({
        query: 'INSERT INTO students (school_id, full_name, roll_number, class, section, guardian_name, guardian_phone, address) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
        values: [1, `Student ${i}`, `R${i}`, String(1 + (i % 12)), 'A', `Guardian ${i}`, '9800000000', `${i} Main Road`],
      });
    }
    for (let i = 1; i <= counts.staff; i += 1) {
      units.push({
        query: 'INSERT INTO staff_users (school_id, username, password_hash, role, full_name) VALUES (?, ?, ?, ?, ?)',
        values: [1, `staff${i}`, '$2b$12$abcdefghijklmnopqrstuuabcdefghijklmnopqrstuvwxyz01234', 'teacher', `Staff ${i}`],
      });
    }
    for (let i = 1; i <= counts.bills; i += 1) {
      units.push({
        query: 'INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, description, amount, status) VALUES (?, ?, ?, ?, ?, ?, ?)',
        values: [1, `INV-${i}`, `Student ${1 + (i % 1000)}`, String(1 + (i % 12)), 'Term fee', 1500 + (i % 7) * 250, i % 3 ? 'unpaid' : 'paid'],
      });
    }
    for (let start = 0; start < units.length; start += 2000) await db.executeUnit(units.slice(start, start + 2000));
  }, counts);
}

const cloud = await startCloud();
const app = installation(cloud);
try {
  await app.start();
  await seed(app);
  const rows = 1 + counts.students + counts.staff + counts.bills;

  const encryption = await inPage(app, async ({ backupFormat, db }, sampleRows) => {
    const bills = await db.select('SELECT * FROM fee_invoices WHERE school_id = ? LIMIT ?', [1, sampleRows]);
    const texts = bills.map((row) => JSON.stringify(row));
    const timed = async (inFlight) => {
      const started = performance.now();
      let next = 0;
      const worker = async () => {
        while (next < texts.length) await backupFormat.encryptBackup(texts[next++], 'bench passphrase');
      };
      await Promise.all(Array.from({ length: inFlight }, worker));
      return performance.now() - started;
    };
    return { rows: texts.length, one: await timed(1), eight: await timed(8) };
  }, sampleRows);

  const push = await withPeakHeap(app, () =>
    inPage(app, async ({ engine }, p) => {
      const started = performance.now();
      const result = await engine.pushSyncRecords(1, 'BENCH1', p);
      return { result, ms: performance.now() - started };
    }, passphrase),
  );
  if (!push.result.result.ok) throw new Error(`push failed: ${push.result.result.error}`);

  const stages = await inPage(app, async ({ backupFormat }, p) => {
    const { invokeCommand } = await import('/__ui_src__/native/bridge.js');
    const { uploadVault } = await import('/__ui_src__/sync/vault.js');
    const at = () => performance.now();
    const t0 = at();
    const envelope = await backupFormat.buildSnapshot(1, 'BENCH1');
    const t1 = at();
    const json = JSON.stringify(envelope);
    const encrypted = await backupFormat.encryptBackup(json, p);
    const t2 = at();
    const filename = backupFormat.makeBackupFileName('BENCH1');
    await invokeCommand('write_cloud_backup', { filename, contentBase64: encrypted });
    const t3 = at();
    const vault = await uploadVault('BENCH1', encrypted);
    const t4 = at();
    if (!vault.ok) throw new Error(`vault failed: ${vault.error}`);
    return { snapshot: t1 - t0, encrypt: t2 - t1, file: t3 - t2, vault: t4 - t3, jsonBytes: json.length, base64Bytes: encrypted.length };
  }, passphrase);

  const full = await withPeakHeap(app, () =>
    inPage(app, async ({ engine }, p) => {
      const started = performance.now();
      const result = await engine.runFullBackup(1, 'BENCH1', p, null);
      return { result, ms: performance.now() - started };
    }, passphrase),
  );

  console.log(`school: ${counts.students} students, ${counts.staff} staff, ${counts.bills} bills (${rows} synced rows)`);
  console.log(`rows encrypted, one at a time:  ${perSecond(encryption.rows, encryption.one)}`);
  console.log(`rows encrypted, eight at once:  ${perSecond(encryption.rows, encryption.eight)}`);
  console.log(`row push:                       ${push.result.result.count} rows in ${seconds(push.result.ms)} (${perSecond(push.result.result.count, push.result.ms)})`);
  console.log(`backup stages:                  snapshot ${seconds(stages.snapshot)}, encrypt ${seconds(stages.encrypt)}, file ${seconds(stages.file)}, vault ${seconds(stages.vault)}`);
  console.log(`backup envelope:                ${mib(stages.jsonBytes)} JSON, ${mib(stages.base64Bytes)} encrypted`);
  console.log(`full backup run (with push):    ${seconds(full.result.ms)}, ${full.result.result.rowsPushed} rows pushed`);
  console.log(`peak page heap:                 push ${mib(push.peak)}, full run ${mib(full.peak)}`);
} finally {
  await app.stop();
  await cloud.stop();
}
