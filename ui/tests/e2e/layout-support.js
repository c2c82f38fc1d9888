// Shared by the layout browser tests: a school whose lists hold long names, long texts, large
// amounts and many rows, and checks, run inside the page, that each list shows every cell whole
// and cuts no button off, and that no amount is broken over two lines.

import { sqlText } from './shell-support.js';
import { registerSchool, signIn } from './signin-support.js';

const names = [
  'Sita Thapa',
  'Aayushma Bhattarai-Koirala Shrestha',
  'Rajendra Prasad Upadhyaya',
  'Bishnu Maya Gurung',
  'Krishna Bahadur Magar',
  'Pemba Dorje Sherpa Lama',
];
const subjects = ['English', 'Mathematics', 'Science and Technology', 'Social Studies', 'Nepali', 'Computer Science'];

/** How many bills the school gets: more than one chunk of the bill list. */
export const longBillCount = 1200;

/**
 * Registers a school, signs its administrator (`username`) in and fills its lists with
 * `longListsSql`; answers the school's code and id.
 */
export async function signedInLongSchool(app, page, username) {
  const code = await registerSchool(page, { username, name: 'Shree Saraswati Higher Secondary School' });
  await signIn(page, { code, username });
  const [{ id }] = app.db(`SELECT id FROM schools WHERE school_code = ${sqlText(code)};`);
  app.db(longListsSql(id));
  return { code, id };
}

/** Opens a page by its sidebar link, and an accountancy tab when given; waits for `ready`. */
export async function openPage(page, { nav, tab, ready }) {
  await page.click(`#${nav}`);
  if (tab) await page.click(`.acct-tab[data-tab="${tab}"]`);
  await page.waitForSelector(ready, { timeout: 60000 });
}

/** The largest amount a school may store, in rupees. */
const largestAmount = 1000000000;

/**
 * SQL that fills every list of the school with rows as long as real ones get: names of four
 * words, e-mails and titles of 40 to 60 characters, amounts up to the largest a school may store
 * (Rs 1000000000.00), a staff member
 * with every module, bills of every status, and a timetable of two classes.
 */
export function longListsSql(schoolId) {
  const s = Number(schoolId);
  const sql = [];
  names.forEach((name, i) => {
    const n = sqlText(name);
    const mail = sqlText(`${name.toLowerCase().replace(/[^a-z]+/g, '.')}@saraswati-secondary.edu.np`);
    sql.push(
      `INSERT INTO students (school_id, full_name, roll_number, class, section, guardian_name, guardian_phone, status) VALUES (${s}, ${n}, 'R-2024-${1000 + i}', '10', 'A', ${sqlText(`Guardian of ${name}`)}, '+977 9841234567', ${sqlText(i % 2 ? 'active' : 'inactive')});`,
      `INSERT INTO teachers (school_id, full_name, subject, phone, email) VALUES (${s}, ${n}, 'Environment, Population & Health', '+977 9841234567', ${mail});`,
      `INSERT INTO staff_users (school_id, username, password_hash, role, full_name, permissions_json, status) VALUES (${s}, ${sqlText(`staff${i}.accounts.office`)}, 'x', 'accountant', ${n}, ${sqlText(i % 2 ? '["students","accountancy","gate","library","canteen","transport"]' : null)}, ${sqlText(i % 3 ? 'active' : 'disabled')});`,
      `INSERT INTO gate_logs (school_id, person_type, person_name, purpose, direction) VALUES (${s}, 'visitor', ${n}, 'Meeting with the class teacher about the annual examination results', ${sqlText(i % 2 ? 'out' : 'in')});`,
      `INSERT INTO library_books (school_id, title, author, copies, available) VALUES (${s}, ${sqlText(`A Brief History of the Kingdom of Nepal, Volume ${i + 1}`)}, ${n}, 1200, 1199);`,
      `INSERT INTO library_issues (school_id, book_id, borrower_name) SELECT ${s}, MAX(id), ${n} FROM library_books WHERE school_id = ${s};`,
      `INSERT INTO canteen_items (school_id, name, price, stock) VALUES (${s}, ${sqlText(`Vegetable Momo Plate with Tomato Achar ${i}`)}, ${i % 2 ? 125000.5 : largestAmount}, 100000);`,
      `INSERT INTO canteen_sales (school_id, item_id, qty, total) SELECT ${s}, MAX(id), 12, ${i % 2 ? 1500006 : largestAmount} FROM canteen_items WHERE school_id = ${s};`,
      `INSERT INTO transport_routes (school_id, route_name, vehicle, driver_name, capacity) VALUES (${s}, ${sqlText(`Kalanki – Balkhu – Kirtipur Ring ${i}`)}, 'Ba 2 Kha 4521', ${n}, 120);`,
      `INSERT INTO transport_students (school_id, route_id, student_name, stop_name) SELECT ${s}, MAX(id), ${n}, 'Naya Bazaar Chowk near the temple' FROM transport_routes WHERE school_id = ${s};`,
      `INSERT INTO lms_materials (school_id, class_label, title, description) VALUES (${s}, '10-A', ${sqlText(`Chapter ${i}: Quadratic equations and their graphs`)}, 'Worksheet with thirty practice questions and worked solutions for the board exam');`,
      `INSERT INTO lms_assignments (school_id, class_label, title, due_date) VALUES (${s}, '10-A', ${sqlText(`Project: Water conservation in the Kathmandu valley ${i}`)}, '2025-03-15');`,
      `INSERT INTO fee_types (school_id, code, name, default_amount, is_custom) VALUES (${s}, ${sqlText(`CUSTOM_EXAM_${i}`)}, ${sqlText(`Annual examination and laboratory fee ${i}`)}, ${i % 2 ? 118800 : largestAmount}, 1);`,
    );
    for (const [label, section] of [['10', 'A'], ['9', 'B']]) {
      sql.push(
        `INSERT INTO teacher_class_assignments (school_id, teacher_id, class_label, section, subject) SELECT ${s}, id, '${label}', '${section}', ${sqlText(subjects[i])} FROM teachers WHERE school_id = ${s} AND full_name = ${n};`,
      );
    }
  });
  // The timetable: each class's Monday, a teacher with a long name in every teaching period.
  for (const [label, section] of [['10', 'A'], ['9', 'B']]) {
    for (let period = 0; period < 5; period += 1) {
      const subject = period === 3 ? 'Break' : subjects[period];
      const teacher = period === 3 ? 'NULL' : `(SELECT id FROM teachers WHERE school_id = ${s} AND full_name = ${sqlText(names[period + 1])})`;
      sql.push(
        `INSERT INTO timetable_slots (school_id, class_label, section, day_of_week, period_index, subject, teacher_id) VALUES (${s}, '${label}', '${section}', 0, ${period}, ${sqlText(subject)}, ${teacher});`,
      );
    }
  }
  const amounts = [118800, largestAmount, 999999999.99, 11499.25];
  const statuses = [['unpaid', 0], ['partial', 0.5], ['paid', 1]];
  const bills = [];
  for (let i = 0; i < longBillCount; i += 1) {
    const amount = amounts[i % amounts.length];
    const [status, part] = statuses[i % 3];
    const paid = Math.round(amount * part * 100) / 100;
    bills.push(`(${s}, 'INV-${50946695 + i}', ${sqlText(names[i % names.length])}, '10-A', ${amount}, ${paid}, '${status}')`);
  }
  sql.push(`INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, amount, amount_paid, status) VALUES ${bills.join(',\n')};`);
  sql.push(
    `INSERT INTO fee_structures (school_id, fee_type_id, class_label, section, amount, academic_year) SELECT ${s}, id, '10', 'A', ${largestAmount}, '2081/82' FROM fee_types WHERE school_id = ${s};`,
  );
  return sql.join('\n');
}

/**
 * Runs in the page (pass it to `page.evaluate`; it uses nothing from outside). Answers what is
 * wrong with each list panel (a CSS selector), as texts; none when, for the panel's first shown
 * rows:
 *  - every piece of text lies inside its cell, unless an element of the cell cuts it with an
 *    ellipsis and holds the whole text in its title (an input: its value);
 *  - no word of up to ten characters is broken over two lines;
 *  - every button, field and pill lies inside its cell;
 *  - every button lies inside the panel, unless the panel scrolls sideways;
 *  - the first row of every table of the panel stands under the headings of its first table (a
 *    long list is drawn as a header table and tables of rows, all of which are looked at);
 * and the panel lies inside the page, which does not scroll sideways.
 * @param {{ panels: string[], rows?: number }} check
 * @returns {string[]}
 */
export function layoutFaults({ panels, rows = 40 }) {
  const slack = 1;
  const shortWord = 10;
  const faults = [];
  const across = (box) => `${Math.round(box.left)}–${Math.round(box.right)}`;
  const within = (inner, outer) => inner.left >= outer.left - slack && inner.right <= outer.right + slack;
  const quoted = (text) => JSON.stringify(text.trim().replace(/\s+/g, ' ').slice(0, 48));
  const cutWithTitle = (element, text) => {
    const style = getComputedStyle(element);
    const clips = element instanceof HTMLInputElement || style.overflowX !== 'visible';
    return clips && style.textOverflow === 'ellipsis' && element.title === text;
  };

  const main = document.querySelector('.dash-main');
  if (main && main.scrollWidth > main.clientWidth + slack) {
    faults.push(`the page scrolls sideways (${main.scrollWidth} pixels wide in ${main.clientWidth})`);
  }
  for (const selector of panels) {
    const panel = document.querySelector(selector);
    if (!panel || panel.getClientRects().length === 0) {
      faults.push(`${selector}: not shown`);
      continue;
    }
    const panelBox = panel.getBoundingClientRect();
    if (main && !within(panelBox, main.getBoundingClientRect())) faults.push(`${selector}: the panel (${across(panelBox)}) reaches past the page`);
    const scrollsSideways = ['auto', 'scroll'].includes(getComputedStyle(panel).overflowX) && panel.scrollWidth > panel.clientWidth;

    let headings = null;
    let left = rows;
    for (const table of panel.querySelectorAll('table')) {
      let firstRow = true;
      for (const row of table.rows) {
        if (row.getClientRects().length === 0 || row.cells.length === 0) continue;
        const cells = [...row.cells];
        if (!headings && row.parentElement.tagName === 'THEAD') headings = cells;
        else if (headings && firstRow && cells.length === headings.length) {
          cells.forEach((cell, i) => {
            const a = cell.getBoundingClientRect();
            const b = headings[i].getBoundingClientRect();
            if (Math.abs(a.left - b.left) > slack || Math.abs(a.right - b.right) > slack) {
              faults.push(`${selector}: column ${i + 1} (${across(a)}) is not under its heading (${across(b)})`);
            }
          });
        }
        firstRow = false;
        // Past the rows to check, only each later table's first row (its columns) is looked at.
        if (left === 0) break;
        left -= 1;
        for (const cell of cells) {
          const cellBox = cell.getBoundingClientRect();
          const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (!node.data.trim()) continue;
            const range = document.createRange();
            range.selectNodeContents(node);
            const outside = [...range.getClientRects()].find((box) => box.width > 0 && !within(box, cellBox));
            let cut = false;
            for (let element = node.parentElement; outside && element && !cut; element = element === cell ? null : element.parentElement) {
              cut = cutWithTitle(element, element.textContent);
            }
            if (outside && !cut) faults.push(`${selector}: the text ${quoted(node.data)} (${across(outside)}) runs out of its cell (${across(cellBox)})`);
            // A column too narrow for a short word breaks it ("Upadhya" over "ya"); long tokens
            // (an e-mail, a file name) may break.
            for (const word of node.data.matchAll(/\S+/g)) {
              if (word[0].length > shortWord) continue;
              range.setStart(node, word.index);
              range.setEnd(node, word.index + word[0].length);
              if (range.getClientRects().length > 1) faults.push(`${selector}: the word ${quoted(word[0])} is broken over two lines`);
            }
          }
          for (const element of cell.querySelectorAll('button, input, select, [class*="pill"]')) {
            const box = element.getBoundingClientRect();
            const name = element.tagName === 'INPUT' ? `the field ${quoted(element.value)}` : `${element.tagName.toLowerCase()} ${quoted(element.textContent)}`;
            if (!within(box, cellBox)) faults.push(`${selector}: ${name} (${across(box)}) is not inside its cell (${across(cellBox)})`);
            if (element.tagName === 'BUTTON' && !scrollsSideways && !within(box, panelBox)) {
              faults.push(`${selector}: ${name} (${across(box)}) is cut off at the panel's edge (${across(panelBox)})`);
            }
            if (element instanceof HTMLInputElement && element.scrollWidth > element.clientWidth + slack && !cutWithTitle(element, element.value)) {
              faults.push(`${selector}: the field ${quoted(element.value)} shows only part of its text, with no ellipsis and title`);
            }
          }
        }
      }
    }
    if (left === rows) faults.push(`${selector}: no rows shown`);
  }
  return faults;
}

/**
 * Runs in the page (pass it to `page.evaluate`; it uses nothing from outside). Answers each amount
 * shown inside the elements the selectors match (a number with paise, with its "Rs" when it has
 * one) that is broken over two lines or more, as texts; none when every amount is read whole.
 * @param {string[]} selectors
 * @returns {string[]}
 */
export function brokenAmounts(selectors) {
  const amount = /(?:Rs\s+)?\d[\d,]*\.\d\d(?!\d)/g;
  const broken = [];
  for (const selector of selectors) {
    for (const root of document.querySelectorAll(selector)) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const match of node.data.matchAll(amount)) {
          const range = document.createRange();
          range.setStart(node, match.index);
          range.setEnd(node, match.index + match[0].length);
          const lines = new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.bottom)));
          if (lines.size > 1) broken.push(`${selector}: the amount ${JSON.stringify(match[0])} is broken over ${lines.size} lines`);
        }
      }
    }
  }
  return broken;
}
