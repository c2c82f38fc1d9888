import assert from 'node:assert/strict';
import { test } from 'node:test';

import { reminderDraft } from '../../../src/features/accountancy/reminders.js';

const bill = { student_name: 'Asha Rai', class_label: '8-A', invoice_no: 'INV-00000042', amount: 2000, amount_paid: 500 };
const full = { ...bill, guardian_name: 'Hari Rai', guardian_phone: '9800000000', due_at: '2026-12-31' };

test('English drafts with and without due date, phone and guardian', () => {
  assert.equal(reminderDraft(full, 'en', 'Everest School'), [
    'Dear Hari Rai,', '', 'This is a fee reminder from Everest School.', 'Student: Asha Rai (8-A)', 'Invoice: INV-00000042',
    'Amount remaining: Rs 1500.00', 'Due date: 2026-12-31', '', 'Please clear the balance at your earliest convenience. Thank you.',
    '— Everest School', '(Guardian phone on file: 9800000000)',
  ].join('\n'));
  assert.equal(reminderDraft({ ...bill, class_label: null, amount_paid: 2500 }, 'en', 'S'), [
    'Dear Guardian,', '', 'This is a fee reminder from S.', 'Student: Asha Rai (—)', 'Invoice: INV-00000042',
    'Amount remaining: Rs 0.00', '', 'Please clear the balance at your earliest convenience. Thank you.', '— S',
  ].join('\n'));
});

test('Nepali drafts with and without due date, phone and guardian', () => {
  assert.equal(reminderDraft(full, 'np', 'Everest School'), [
    'नमस्कार Hari Raiजी,', '', 'Everest School बाट जानकारी: विद्यार्थी Asha Rai (8-A) को शुल्क बाँकी छ।', 'Invoice: INV-00000042',
    'बाँकी रकम: Rs 1500.00', 'अन्तिम मिति: 2026-12-31', '', 'कृपया छिटो भुक्तानी गर्नुहोस्। धन्यवाद।', '— Everest School',
    '(Contact: 9800000000)',
  ].join('\n'));
  const bare = reminderDraft(bill, 'np', 'S');
  assert.ok(bare.startsWith('नमस्कार Guardianजी,\n\n'));
  assert.ok(bare.endsWith('\n\nकृपया छिटो भुक्तानी गर्नुहोस्। धन्यवाद।\n— S'));
  assert.ok(!bare.includes('अन्तिम मिति'));
});

test('a guardian name alone and an unknown language', () => {
  const draft = reminderDraft({ ...bill, guardian_name: 'Mina' }, 'fr', 'S');
  assert.ok(draft.startsWith('Dear Mina,'));
  assert.ok(!draft.includes('phone on file'));
  assert.ok(!draft.endsWith('\n'));
});
