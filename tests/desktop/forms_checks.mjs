// Dialog fields in the real program, as WebKitGTK draws them at 960 and 1366 pixels wide: an empty
// date field looks empty (the web view draws today's date in one) and a chosen date shows, and a
// select's long choice stays inside its dialog (the web view lets a select's text run past it).
// Started by forms.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';

import { appDataDir, driveProgram, outputDir } from './driven_program.mjs';
import { pageSteps, registerAndSignIn, sqlite, until } from './school_steps.mjs';
import { EnvironmentError } from './webdriver_client.mjs';

const dbFile = join(appDataDir(), 'tessary.db');
const school = { name: 'Everest School', phone: '9800000000', email: 'office@everest.example', username: 'admin', password: 'Blue-Heron-2026' };
const program = driveProgram('forms');
const ui = pageSteps(program, { outputDir, prefix: 'forms-' });
const widths = [960, 1366];

// Longer than any dialog is wide, at either width.
const longName = 'The Extraordinarily Long Illustrated Encyclopaedia of Himalayan Flora, Fauna and Folklore, Second Revised Edition';

async function setWidth(width) {
  await program.session.call('POST', '/window/rect', { width, height: 800 });
  await until(`a page ${width} pixels wide`, async () => (await ui.exec('return innerWidth;')) === width);
}

/** Opens a page's dialog from its sidebar link (and accountancy tab) and waits until it shows. */
async function openDialog({ nav, tab, opener, overlay }) {
  await ui.click(nav);
  if (tab) await ui.click(`.acct-tab[data-tab="${tab}"]`);
  await ui.waitFor(opener);
  await ui.click(opener);
  await ui.waitFor(`#${overlay}:not([hidden])`);
}

/**
 * Runs `check(dialog, width)` with each dialog open, at each width; answers all it answered, in
 * one list.
 */
async function inEachDialog(dialogs, check) {
  const found = [];
  for (const width of widths) {
    await setWidth(width);
    for (const dialog of dialogs) {
      await openDialog(dialog);
      found.push(...(await check(dialog, width)));
      await ui.exec('document.getElementById(arguments[0]).hidden = true;', [dialog.overlay]);
    }
  }
  return found;
}

test('a signed-in school has long names in its lists', async () => {
  const code = await registerAndSignIn(ui, school);
  const [{ id }] = sqlite(dbFile, `SELECT id FROM schools WHERE school_code = '${code}';`);
  const name = `'${longName}'`;
  sqlite(dbFile, `INSERT INTO library_books (school_id, title, author, copies, available) VALUES (${id}, ${name}, 'Pemba Dorje Sherpa Lama', 3, 3);
    INSERT INTO canteen_items (school_id, name, price, stock) VALUES (${id}, ${name}, 1000000000, 10);
    INSERT INTO transport_routes (school_id, route_name, vehicle, driver_name, capacity) VALUES (${id}, ${name}, 'Ba 2 Kha 4521', 'Sita Thapa', 40);
    INSERT INTO students (school_id, full_name, class, section, status) VALUES (${id}, ${name}, '10', 'A', 'active');
    INSERT INTO fee_types (school_id, code, name, default_amount, is_custom) VALUES (${id}, 'CUSTOM_LONG', ${name}, 1000000000, 1);`);
});

/**
 * The share of the field's pixels drawn in bright text, from a screenshot of the page (saved as
 * forms-<shot>.png): next to none for a field that shows nothing or a dimmed placeholder. The
 * field's bottom line is left out.
 */
async function brightShare(id, shot) {
  const box = await ui.exec(`document.activeElement?.blur();
    const field = document.getElementById(arguments[0]);
    field.scrollIntoView({ block: 'center' });
    const r = field.getBoundingClientRect();
    return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) - 3 };`, [id]);
  await ui.screenshot(shot);
  const crop = `${box.w}x${box.h}+${box.x}+${box.y}`;
  const r = spawnSync('/usr/bin/convert', [join(outputDir, `forms-${shot}.png`), '-crop', crop, '+repage', '-colorspace', 'Gray', '-threshold', '60%', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' });
  if (r.error || r.status !== 0) throw new EnvironmentError(`ImageMagick could not measure the screenshot: ${r.error?.message ?? r.stderr}`);
  return Number(r.stdout);
}

const dateFields = [
  { name: "a student's DATE OF BIRTH", nav: '#navStudents', opener: '#openAddStudent', overlay: 'studentModalOverlay', field: 'dob' },
  { name: "an assignment's DUE DATE", nav: '#navLms', opener: '#openAddAssignment', overlay: 'assignmentModalOverlay', field: 'asgDue' },
  { name: "a bill's DUE DATE", nav: '#navAccountancy', opener: '#openAddInvoice', overlay: 'invoiceModalOverlay', field: 'invDueAt' },
];

test('an empty date field is drawn empty, and a chosen date is drawn as typed text is', async () => {
  const drawn = await inEachDialog(dateFields, async (date, width) => {
    const empty = await brightShare(date.field, `date-${date.field}-${width}-empty`);
    await ui.fill({ [date.field]: '2026-03-15' });
    const chosen = await brightShare(date.field, `date-${date.field}-${width}-chosen`);
    return [{ field: `${date.name} at ${width} px`, empty: empty < 0.002 ? 'empty' : `${(empty * 100).toFixed(1)} % bright`, chosen: chosen > 0.01 ? 'drawn' : 'not drawn' }];
  });
  assert.deepEqual(drawn, drawn.map(({ field }) => ({ field, empty: 'empty', chosen: 'drawn' })));
});

const dialogs = [
  { name: "the library's ISSUE BOOK", nav: '#navLibrary', opener: '#openIssueBook', overlay: 'issueModalOverlay' },
  { name: "the canteen's RECORD SALE", nav: '#navCanteen', opener: '#openCanteenSale', overlay: 'canteenSaleModal' },
  { name: "transport's + RIDER", nav: '#navTransport', opener: '#openAddRider', overlay: 'riderModalOverlay' },
  { name: "accountancy's NEW FEE BILL", nav: '#navAccountancy', opener: '#openAddInvoice', overlay: 'invoiceModalOverlay' },
  { name: "accountancy's FEE STRUCTURE", nav: '#navAccountancy', tab: 'structures', opener: '#openAddStructure', overlay: 'structureModalOverlay' },
];

// Run in the page with the overlay's id: chooses the longest option of every select of the dialog,
// then answers what reaches past the dialog's box, or makes it scroll sideways.
const overflowingParts = `const box = document.querySelector('#' + arguments[0] + ' .tessary-modal-box');
  for (const select of box.querySelectorAll('select')) {
    const longest = [...select.options].reduce((a, b) => (b.text.length > a.text.length ? b : a), select.options[0]);
    if (longest) select.value = longest.value;
  }
  const faults = [];
  if (box.scrollWidth > box.clientWidth + 1) faults.push('the dialog scrolls sideways (' + box.scrollWidth + ' pixels wide in ' + box.clientWidth + ')');
  const inner = box.getBoundingClientRect();
  for (const part of box.querySelectorAll('.tessary-modal-title, label, select, input:not([type="hidden"]), button')) {
    const edges = part.getBoundingClientRect();
    if (edges.width > 0 && (edges.left < inner.left - 1 || edges.right > inner.right + 1)) {
      faults.push(part.tagName.toLowerCase() + ' ' + JSON.stringify(part.id || part.textContent.trim().slice(0, 30)) + ' reaches past the dialog');
    }
  }
  return faults;`;

test("a select's longest choice stays inside its dialog, which does not scroll sideways", async () => {
  const faults = await inEachDialog(dialogs, async (dialog, width) => {
    await ui.waitFor(`#${dialog.overlay} select option`);
    const found = await ui.exec(overflowingParts, [dialog.overlay]);
    await ui.screenshot(`select-${dialog.overlay}-${width}`);
    return found.map((fault) => `${dialog.name}, ${width} px: ${fault}`);
  });
  assert.deepEqual(faults, []);
});
