// Two computers of one school, used through the pages as a school uses them: the office registers
// the school, the principal's computer restores the office's backup at its first start, both add
// pupils, bills and a staff account, and SYNC NOW runs on each in turn against the cloud stand-in.
// Nothing made on either computer is lost or mixed, one user name ends as one account named in a
// message, a computer whose clock is three days behind sends and gets edits, and SYNC NOW names
// only files that exist and claims no upload the cloud does not hold.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

import { App } from './fixture.js';
import { fillFields, waitForList } from './records-support.js';
import { closeMessages, registerSchool, sqlText, submitSignIn, texts as signInTexts, waitForDialogs, waitForPage } from './signin-support.js';
import { nextMessage, showSettings } from './settings-support.js';
import { submitBill, waitForBills } from './accountancy-support.js';
import { startCloud } from './sync-support.js';

const passphrase = 'two offices passphrase';
const admin = { username: 'officeadmin', password: 'correct horse 1' };
const day = 24 * 60 * 60 * 1000;

let cloud;
let office;
let principal;
let school;

/** An installation that names the cloud stand-in; `files` are copied into its backup folder first. */
function computer(files = []) {
  return new App({
    beforeStart(app) {
      writeFileSync(join(app.home.root, '.env'), `SUPABASE_URL=${cloud.url}\nSUPABASE_ANON_KEY=${cloud.anonKey}\n`);
      app.home.env.SSL_CERT_FILE = cloud.caFile;
      const folder = backupFolder(app);
      mkdirSync(folder, { recursive: true });
      for (const file of files) copyFileSync(file, join(folder, basename(file)));
    },
  });
}

const backupFolder = (app) => join(dirname(app.dbPath), 'cloud-backups');

/** Signs the administrator in and answers the sync passphrase prompt that follows. */
async function signInWithPassphrase(app) {
  const prompt = new Promise((resolve) => {
    const onDialog = async (dialog) => {
      if (dialog.type() === 'prompt' && dialog.message() === signInTexts.passphrasePrompt) {
        app.page.off('dialog', onDialog);
        await dialog.accept(passphrase);
        resolve();
      }
    };
    app.page.on('dialog', onDialog);
  });
  await submitSignIn(app.page, { code: school.code, ...admin });
  await waitForPage(app.page, 'dashboard');
  await prompt;
}

/** Waits until the sign-in's own sync run is over (it writes the school's last backup time). */
async function signInRunDone(app) {
  for (let i = 0; i < 600; i += 1) {
    const [row] = app.db(`SELECT last_backup_at FROM cloud_backup_meta WHERE school_id = ${school.id};`);
    if (row?.last_backup_at) return;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error('the sign-in run did not finish');
}

async function addPupil(app, name) {
  await app.page.click('#navStudents');
  await waitForList(app.page, 'studentListContainer');
  await app.page.click('#openAddStudent');
  await fillFields(app.page, { fullName: name, studentClass: '5' });
  await app.page.click('#studentForm button[type="submit"]');
  const shown = await nextMessage(app.page);
  assert.equal(shown.message, 'Student added successfully.');
  await closeMessages(app.page);
}

async function addBill(app, name, line) {
  await app.page.click('#navAccountancy');
  await waitForBills(app.page);
  await submitBill(app.page, { name, lines: [line], discountType: '', discountValue: 0 });
  const shown = await nextMessage(app.page);
  assert.match(shown.message, /^Bill INV-\d+ created\.$/);
  await closeMessages(app.page);
}

async function addStaff(app, username, password) {
  await app.page.click('#navPrincipal');
  await app.page.waitForSelector('#openAddStaff');
  await app.page.click('#openAddStaff');
  await fillFields(app.page, { staffFullName: `Front desk ${password}`, staffUsername: username, staffPassword: password });
  await app.page.click('#staffForm button[type="submit"]');
  const shown = await nextMessage(app.page);
  assert.match(shown.message, /^Staff created\./);
  await closeMessages(app.page);
}

/** SYNC NOW on the settings page, with the passphrase typed; answers the message shown. */
async function syncNow(app) {
  await showSettings(app.page);
  await app.page.fill('#cloudBackupPassphrase', passphrase);
  await app.page.click('#backupNowBtn');
  const shown = await nextMessage(app.page);
  await closeMessages(app.page);
  return shown;
}

/** Moves the page's clock by `offsetMs` from now on (a computer whose clock is wrong). */
function moveClock(app, offsetMs) {
  return app.page.evaluate((offset) => {
    const RealDate = window.__realDate ?? Date;
    window.__realDate = RealDate;
    window.Date = class extends RealDate {
      constructor(...args) {
        super(...(args.length === 0 ? [RealDate.now() + offset] : args));
      }
      static now() {
        return RealDate.now() + offset;
      }
    };
  }, offsetMs);
}

const rows = (app, sql) => app.db(sql);
const pupils = (app) => rows(app, `SELECT full_name FROM students WHERE school_id = ${school.id} ORDER BY full_name;`).map((r) => r.full_name);

before(async () => {
  cloud = await startCloud();
  office = computer();
  await office.start();
  await waitForPage(office.page, 'login');
  const code = await registerSchool(office.page, { username: admin.username, password: admin.password, name: 'Two Offices School' });
  const [{ id }] = office.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  school = { code, id };
  // The first sign-in's sync writes a backup file: the one carried to the principal's computer.
  await signInWithPassphrase(office);
  await signInRunDone(office);
  const [file] = readdirSync(backupFolder(office)).filter((name) => name.endsWith('.tessary.bak'));
  assert.ok(file, 'the office has a backup file');

  principal = computer([join(backupFolder(office), file)]);
  await principal.start();
  // The start-up offer: RESTORE NOW, then the passphrase.
  const [offer] = await waitForDialogs(principal.page);
  assert.match(offer.message, /^No school data found locally, but 1 encrypted backup\(s\) exist\./);
  const prompt = principal.handleNextDialog({ accept: passphrase });
  await principal.page.locator('.tessary-modal-btn-action').click();
  await prompt;
  const restored = await nextMessage(principal.page);
  assert.equal(restored.message, `Restored school ${school.code}. You can log in with your usual credentials.`);
  await closeMessages(principal.page);
  await signInWithPassphrase(principal);
  await signInRunDone(principal);
});

after(async () => {
  await Promise.all([office?.stop(), principal?.stop()]);
  await cloud?.stop();
});

test('pupils, bills and one user name made on both computers: all on both, each bill with its own lines, one account named', async () => {
  await addPupil(office, 'Alice');
  await addPupil(principal, 'Bob');
  await addBill(office, 'Alice', 'Monthly fee (tuition)');
  await addBill(principal, 'Bob', 'Transportation fee');
  // Made on the principal's computer first: that is the account both keep.
  await addStaff(principal, 'reception', 'principal-pass');
  await addStaff(office, 'reception', 'office-pass');

  const shown = [];
  for (const app of [office, principal, office, principal]) shown.push(await syncNow(app));
  assert.ok(shown.every((s) => s.kind === 'success'), JSON.stringify(shown));

  for (const app of [office, principal]) {
    assert.deepEqual(pupils(app), ['Alice', 'Bob']);
    const bills = rows(app, `SELECT id, student_name, amount FROM fee_invoices WHERE school_id = ${school.id} ORDER BY student_name;`);
    assert.deepEqual(bills.map((b) => [b.student_name, b.amount]), [['Alice', 2500], ['Bob', 1500]]);
    for (const bill of bills) {
      const lines = rows(app, `SELECT description, amount FROM fee_invoice_lines WHERE invoice_id = ${bill.id};`);
      assert.deepEqual(lines.map((l) => l.amount), [bill.amount], `${bill.student_name}'s bill keeps its own line`);
    }
    const staff = rows(app, `SELECT full_name FROM staff_users WHERE school_id = ${school.id} AND username = 'reception';`);
    assert.deepEqual(staff.map((s) => s.full_name), ['Front desk principal-pass']);
  }
  const named = shown.map((s) => s.message).filter((m) => m.includes('Staff account "reception" was made on two computers'));
  assert.ok(named.some((m) => /kept in the backup tessary-[\w-]+-pre-pull(-\d+)?\.tessary\.bak\./.test(m)), JSON.stringify(shown));
});

test('a computer whose clock is three days behind sends and gets edits', async () => {
  await moveClock(principal, -3 * day);
  await addPupil(principal, 'Chandra');
  assert.equal((await syncNow(principal)).kind, 'success');
  await addPupil(office, 'Deepa');
  assert.equal((await syncNow(office)).kind, 'success');
  assert.equal((await syncNow(principal)).kind, 'success');
  for (const app of [office, principal]) assert.deepEqual(pupils(app), ['Alice', 'Bob', 'Chandra', 'Deepa']);
  await moveClock(principal, 0);
});

test('SYNC NOW after its files and the vault row were removed names only files that exist and claims no upload the cloud lacks', async () => {
  // Nothing new since the last run: the vault is left as it was, and the message says so.
  const unchanged = await syncNow(office);
  assert.match(unchanged.message, /\n\nSupabase: vault unchanged since \d\d:\d\d, nothing new to upload\.$/);

  for (const name of readdirSync(backupFolder(office))) rmSync(join(backupFolder(office), name));
  await cloud.sql('delete from public.tessary_data_vault where school_code = $1', [school.code]);
  const shown = await syncNow(office);
  const local = shown.message.match(/\nLocal: (.+)\n/)?.[1];
  assert.ok(local && existsSync(local), shown.message);
  const vault = await cloud.sql('select count(*)::int as n from public.tessary_data_vault where school_code = $1', [school.code]);
  if (/vault \+ row sync uploaded/.test(shown.message)) assert.equal(vault[0].n, 1, 'an upload it claims is in the cloud');
  else assert.doesNotMatch(shown.message, /uploaded/);
});
