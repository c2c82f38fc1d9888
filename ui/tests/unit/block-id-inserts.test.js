// Every page's insert into a synced table gives its rows ids of the installation's block: the
// pages' own query functions, run by the sqlite3 program on the school's real tables. A row with
// SQLite's own id (1, 2, …) would share its key with another computer's rows in the row sync.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import './support/webCrypto.js';
import { sqliteBridge } from './support/sqliteBridge.js';
import { blockFromText, idBlockSize } from '../../src/native/rowIds.js';
import * as accountancy from '../../src/features/accountancy/queries.js';
import * as canteen from '../../src/features/canteen/queries.js';
import * as gate from '../../src/features/gate/queries.js';
import * as library from '../../src/features/library/queries.js';
import * as lms from '../../src/features/lms/queries.js';
import * as principal from '../../src/features/principal/queries.js';
import * as schedule from '../../src/features/schedule/queries.js';
import { studentQueries } from '../../src/features/students/queries.js';
import { teacherQueries } from '../../src/features/teachers/queries.js';
import * as transport from '../../src/features/transport/queries.js';

const deviceId = 'computer-of-the-office';
const block = blockFromText(deviceId);
const school = 1;
const first = block * idBlockSize + 1;
const inBlock = (n) => first - 1 + n;

/** The ids of a table's rows in the installation's block, in order. */
const blockIds = (bridge, table) =>
  bridge.sql(`SELECT id FROM ${table} WHERE id >= ${first} AND id < ${first - 1 + idBlockSize} ORDER BY id`).map((row) => row.id);

test('each insert of the pages takes the next ids of the installation\'s block', async (t) => {
  const bridge = sqliteBridge({ deviceId });
  bridge.install();
  t.after(() => bridge.remove());
  bridge.sql(`INSERT INTO schools (id, school_name, school_code, username, password_hash) VALUES (${school}, 'S', 'TESSARY-1000', 'admin', 'h');
    INSERT INTO students (id, school_id, full_name, class) VALUES (1, ${school}, 'Made before blocks', '7');
    INSERT INTO gate_logs (id, school_id, person_name) VALUES (${(block + 1) * idBlockSize + 5}, ${school}, 'Another computer');`);

  // [what, the write (answering what the query answers), the table, how many rows it adds]. In
  // order: later writes use the rows of earlier ones.
  const cases = [
    ['a student', () => studentQueries.add(school, ['Asha', '8', 'A', null, null, null, null, null, null]), 'students', 1],
    ['a second student', () => studentQueries.add(school, ['Bikash', '8', 'A', null, null, null, null, null, null]), 'students', 1],
    ['a teacher', () => teacherQueries.add(school, ['Mina', 'Maths', null, null, null, null, null]), 'teachers', 1],
    ['a staff account', () => principal.addStaff(school, { fullName: 'Ram', username: 'ram', role: 'librarian', permissions: null, status: 'active' }, 'h'),
      'staff_users', 1],
    ['an assignment', () => principal.addAssignment(school, [inBlock(1), '8', 'A', 'Maths']), 'teacher_class_assignments', 1],
    ['a gate entry', () => gate.addEntry(school, { personType: 'visitor', personName: 'Guest', purpose: null, direction: 'in', notes: null }), 'gate_logs', 1],
    ['a book', () => library.addBook(school, { title: 'Atlas', author: null, isbn: null, copies: 2 }), 'library_books', 1],
    ['a loan', () => library.issueBook(school, inBlock(1), 'Asha'), 'library_issues', 1],
    ['a canteen item', () => canteen.addItem(school, { name: 'Tea', price: 20, stock: 10 }), 'canteen_items', 1],
    ['a sale', () => canteen.sell(school, { itemId: inBlock(1), qty: 2, total: 40 }), 'canteen_sales', 1],
    ['a route', () => transport.addRoute(school, { name: 'East', vehicle: null, driver: null, capacity: 30 }), 'transport_routes', 1],
    ['a rider', () => transport.addRider(school, { routeId: inBlock(1), studentName: 'Asha', stop: null }), 'transport_students', 1],
    ['a material', () => lms.addMaterial(school, { classLabel: '8', title: 'Notes', description: null }), 'lms_materials', 1],
    ['an assignment of LMS', () => lms.addAssignment(school, { classLabel: '8', title: 'Essay', dueDate: null }), 'lms_assignments', 1],
    ['the standard fee types', () => accountancy.seedFeeTypes(school), 'fee_types', 5],
    ['a fee type', () => accountancy.addFeeType(school, { code: 'BUS', name: 'Bus', amount: 100 }), 'fee_types', 1],
    ['a structure', () => accountancy.addStructure(school, { feeTypeId: inBlock(1), classLabel: '8', section: null, amount: 10, year: null }), 'fee_structures', 1],
    ['a second structure', () => accountancy.addStructure(school, { feeTypeId: inBlock(2), classLabel: '8', section: null, amount: 20, year: null }),
      'fee_structures', 1],
    ['a first academic year', () => accountancy.rollOver(school, { label: '2026/27', previous: null }), 'academic_years', 1],
    ['a year rolled over, with its structures', () => accountancy.rollOver(school, { label: '2026-next', previous: '2026/27' }), 'academic_years', 1],
    ['a bill', async () => ({ lastInsertId: await accountancy.insertBill(school, 'INV-1', bill) }), 'fee_invoices', 1],
    ['the timetable generated', async () => schedule.replaceTimetable(school, (await schedule.generateTimetable(school)).slots), 'timetable_slots', 25],
    ['a typed cell', () => schedule.insertTypedSlot(school, { class_label: '9', section: null, day: 0, period: 0, subject: 'Art' }), 'timetable_slots', 1],
  ];
  const bill = {
    studentName: 'Asha', classLabel: '8', description: null, amount: 30, studentId: inBlock(1), discountType: null, discountValue: 0,
    discountReason: null, dueAt: null, lines: [{ feeTypeId: inBlock(1), description: 'Admission', amount: 10 }, { feeTypeId: inBlock(2), description: 'Monthly', amount: 20 }],
  };
  for (const [what, write, table, count] of cases) {
    const before = blockIds(bridge, table);
    const answer = await write();
    const ids = blockIds(bridge, table).slice(before.length);
    // Past every id the block had (an insert SQLite ignored, as the rollover's for a year already
    // there, may leave one out), and one statement's rows at consecutive ids.
    assert.ok(ids[0] > (before.at(-1) ?? first - 1), what);
    assert.deepEqual(ids, Array.from({ length: count }, (_, i) => ids[0] + i), what);
    // The id a write answers is the new row's, as the register shows the row it added.
    if (answer?.lastInsertId !== undefined) assert.equal(answer.lastInsertId, ids.at(-1), what);
  }
  // Each rollover copied both structures into its year, at the block's next ids.
  assert.deepEqual(bridge.sql('SELECT id, academic_year FROM fee_structures WHERE academic_year IS NOT NULL ORDER BY id'), [
    { id: inBlock(3), academic_year: '2026/27' }, { id: inBlock(4), academic_year: '2026/27' },
    { id: inBlock(5), academic_year: '2026-next' }, { id: inBlock(6), academic_year: '2026-next' },
  ]);
  // The bill's lines point at the bill.
  assert.deepEqual(bridge.sql('SELECT id, invoice_id FROM fee_invoice_lines ORDER BY id'), [
    { id: inBlock(1), invoice_id: inBlock(1) }, { id: inBlock(2), invoice_id: inBlock(1) },
  ]);
});
