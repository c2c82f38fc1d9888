// What the pages take as newest, first made or current follows the rows' times, not their ids:
// two computers of a school number rows from blocks of their own, so a row of the computer with
// the lower block may be the newer one. The pages' own queries, run by the sqlite3 program on the
// school's real tables, over rows of two blocks whose ids run against their times.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import './support/webCrypto.js';
import { sqliteBridge } from './support/sqliteBridge.js';
import { idBlockSize } from '../../src/native/rowIds.js';
import * as accountancy from '../../src/features/accountancy/queries.js';
import { rolloverLabels } from '../../src/features/accountancy/model.js';
import * as canteen from '../../src/features/canteen/queries.js';
import * as gate from '../../src/features/gate/queries.js';
import * as library from '../../src/features/library/queries.js';
import * as lms from '../../src/features/lms/queries.js';
import * as schedule from '../../src/features/schedule/queries.js';

const at = (day) => `'2026-01-0${day}'`;

test('the newest rows come first, and the first made are taken first, whatever their blocks', async (t) => {
  const bridge = sqliteBridge();
  bridge.install();
  t.after(() => bridge.remove());
  // [what, ({school s, ids of the computer that made its rows first, ids of the one with the lower
  // block}) → [its rows, the read, what the read answers]]
  const cases = [
    ['gate entries, newest first', ({ s, early, late }) => [`INSERT INTO gate_logs (id, school_id, person_name, logged_at) VALUES
        (${early(1)}, ${s}, 'first', ${at(1)}), (${late(1)}, ${s}, 'second', ${at(2)}), (${late(2)}, ${s}, 'third', ${at(2)});`,
      async () => (await gate.recentEntries(s)).map((r) => r.person_name), ['third', 'second', 'first']]],
    ['loans out, newest first', ({ s, early, late }) => [`INSERT INTO library_books (id, school_id, title) VALUES (${early(1)}, ${s}, 'Atlas');
      INSERT INTO library_issues (id, school_id, book_id, borrower_name, issued_at) VALUES
        (${early(1)}, ${s}, ${early(1)}, 'first', ${at(1)}), (${late(1)}, ${s}, ${early(1)}, 'second', ${at(2)}), (${late(2)}, ${s}, ${early(1)}, 'third', ${at(2)});`,
      async () => (await library.activeLoans(s)).map((r) => r.borrower_name), ['third', 'second', 'first']]],
    ['sales, newest first', ({ s, early, late }) => [`INSERT INTO canteen_items (id, school_id, name) VALUES (${early(1)}, ${s}, 'Tea');
      INSERT INTO canteen_sales (id, school_id, item_id, qty, sold_at) VALUES
        (${early(1)}, ${s}, ${early(1)}, 1, ${at(1)}), (${late(1)}, ${s}, ${early(1)}, 2, ${at(2)}), (${late(2)}, ${s}, ${early(1)}, 3, ${at(2)});`,
      async () => (await canteen.recentSales(s)).map((r) => r.qty), [3, 2, 1]]],
    ['materials, newest first', ({ s, early, late }) => [`INSERT INTO lms_materials (id, school_id, class_label, title, created_at) VALUES
        (${early(1)}, ${s}, '8', 'first', ${at(1)}), (${late(1)}, ${s}, '8', 'second', ${at(2)}), (${late(2)}, ${s}, '8', 'third', ${at(2)});`,
      async () => (await lms.materials(s)).map((r) => r.title), ['third', 'second', 'first']]],
    ['assignments of LMS, newest first', ({ s, early, late }) => [`INSERT INTO lms_assignments (id, school_id, class_label, title, created_at) VALUES
        (${early(1)}, ${s}, '8', 'first', ${at(1)}), (${late(1)}, ${s}, '8', 'second', ${at(2)}), (${late(2)}, ${s}, '8', 'third', ${at(2)});`,
      async () => (await lms.assignments(s)).map((r) => r.title), ['third', 'second', 'first']]],
    ['bills, newest first', ({ s, early, late }) => [`INSERT INTO fee_invoices (id, school_id, invoice_no, student_name, issued_at) VALUES
        (${early(1)}, ${s}, 'A', 'first', ${at(1)}), (${late(1)}, ${s}, 'B', 'second', ${at(2)}), (${late(2)}, ${s}, 'C', 'third', ${at(2)});`,
      async () => (await accountancy.bills(s)).map((r) => r.student_name), ['third', 'second', 'first']]],
    ['academic years, newest first, and the rollover goes on from the newest current one', ({ s, early, late }) => [`
      INSERT INTO academic_years (id, school_id, label, is_current, created_at) VALUES
        (${early(1)}, ${s}, '2025/26', 1, ${at(1)}), (${late(1)}, ${s}, '2026/27', 1, ${at(2)});`,
      async () => {
        const years = await accountancy.academicYears(s);
        const labels = rolloverLabels(years, new Date(2026, 5, 1));
        await accountancy.rollOver(s, labels);
        return [years.map((y) => y.label), labels.previous];
      },
      [['2026/27', '2025/26'], '2026/27']]],
    ['a class\'s structures: the current year\'s first (the newest current year), then the first made', ({ s, early, late }) => [`
      INSERT INTO academic_years (id, school_id, label, is_current, created_at) VALUES
        (${early(1)}, ${s}, 'old', 1, ${at(1)}), (${late(1)}, ${s}, 'new', 1, ${at(2)});
      INSERT INTO fee_types (id, school_id, code, name) VALUES (${early(1)}, ${s}, 'M', 'Monthly');
      INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, amount, academic_year, created_at) VALUES
        (${early(2)}, ${s}, ${early(1)}, '8', 1, 'old', ${at(1)}), (${late(2)}, ${s}, ${early(1)}, '8', 2, NULL, ${at(2)}),
        (${early(3)}, ${s}, ${early(1)}, '8', 3, NULL, ${at(1)}), (${late(3)}, ${s}, ${early(1)}, '8', 4, 'new', ${at(2)});`,
      async () => (await accountancy.classStructures(s, '8', null)).map((r) => r.amount), [4, 3, 2, 1]]],
    ['a rollover copies the previous year\'s price, else the newest', ({ s, early, late }) => [`
      INSERT INTO academic_years (id, school_id, label, is_current, created_at) VALUES (${early(9)}, ${s}, 'last', 1, ${at(1)});
      INSERT INTO fee_types (id, school_id, code, name) VALUES (${early(1)}, ${s}, 'M', 'Monthly'), (${early(2)}, ${s}, 'A', 'Annual');
      INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, amount, academic_year, created_at) VALUES
        (${early(3)}, ${s}, ${early(1)}, '8', 10, NULL, ${at(1)}), (${late(3)}, ${s}, ${early(1)}, '8', 20, NULL, ${at(2)}),
        (${early(4)}, ${s}, ${early(2)}, '8', 30, 'last', ${at(1)}), (${late(4)}, ${s}, ${early(2)}, '8', 40, NULL, ${at(2)});`,
      async () => {
        await accountancy.rollOver(s, { label: 'next', previous: 'last' });
        return bridge.sql(`SELECT fee_type_id, amount FROM fee_structures WHERE school_id = ${s} AND academic_year = 'next' ORDER BY fee_type_id`);
      },
      [{ fee_type_id: early(1), amount: 20 }, { fee_type_id: early(2), amount: 30 }]]],
    ['the timetable plans the assignments in the order they were made', ({ s, early, late }) => [`
      INSERT INTO teachers (id, school_id, full_name) VALUES (${early(1)}, ${s}, 'Mina'), (${late(1)}, ${s}, 'Hari');
      INSERT INTO teacher_class_assignments (id, school_id, teacher_id, class_label, subject, created_at) VALUES
        (${early(2)}, ${s}, ${early(1)}, '9', 'Maths', ${at(1)}), (${late(2)}, ${s}, ${late(1)}, '8', 'Art', ${at(2)});`,
      async () => (await schedule.generateTimetable(s)).slots.toSlots().filter((slot) => slot.period_index === 0 && slot.day_of_week === 0)
        .map((slot) => slot.class_label),
      ['9', '8']]],
    ['a typed cell whose shown slot is gone goes into the first slot stored there', ({ s, early, late }) => [`
      INSERT INTO timetable_slots (id, school_id, class_label, day_of_week, period_index, period_label, subject, created_at) VALUES
        (${late(5)}, ${s}, '8', 0, 0, '08:00', 'second', ${at(2)}), (${early(5)}, ${s}, '8', 0, 0, '08:00', 'first', ${at(1)});`,
      async () => {
        await schedule.saveSubject(s, { id: 1, class_label: '8', section: null, day_of_week: 0, period_index: 0 }, 'Typed');
        return (await schedule.loadSlots(s)).map((slot) => [slot.id, slot.subject]);
      },
      [[early(5), 'Typed'], [late(5), 'second']]]],
  ];
  for (const [i, [what, made]] of cases.entries()) {
    const s = i + 1;
    const [rows, read, expected] = made({ s, early: (n) => (40 + s) * idBlockSize + n, late: (n) => s * idBlockSize + n });
    bridge.sql(rows);
    assert.deepEqual(await read(), expected, what);
  }
});
