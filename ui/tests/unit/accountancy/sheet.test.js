import assert from 'node:assert/strict';
import { test } from 'node:test';

import { billRecord } from '../../../src/features/accountancy/model.js';
import { billSheet } from '../../../src/features/accountancy/sheet.js';

const bill = {
  invoice_no: 'INV-00000001',
  student_name: 'Asha',
  class_label: '8-A',
  description: 'Monthly fee (tuition), Transportation fee',
  amount: 3600,
  amount_paid: 1000,
  status: 'partial',
  issued_at: '2026-12-17 09:30:00',
  discount_type: 'percent',
  discount_value: 10,
  discount_reason: null,
};
const lines = [
  { description: 'Monthly fee (tuition)', amount: 2500 },
  { description: 'Transportation fee', amount: 1500 },
];
const school = { name: 'Everest School', logo: null };

/** The sheet's rows as cell texts, tags stripped. */
function rows(markup) {
  return [...markup.matchAll(/<tr>(.*?)<\/tr>/gs)].map(([, row]) =>
    [...row.matchAll(/<t[hd][^>]*>(.*?)<\/t[hd]>/gs)].map(([, cell]) => cell.replace(/<[^>]+>/g, '')),
  );
}

test('the sheet shows the lines at full price, the discount row and the totals', () => {
  const markup = String(billSheet(billRecord(bill, lines, school)));
  assert.deepEqual(rows(markup), [
    ['Description', 'Amount (Rs)'],
    ['Monthly fee (tuition)', '2500.00'],
    ['Transportation fee', '1500.00'],
    ['Discount (10%)', '—'],
    ['TOTAL DUE', '3600.00'],
    ['Paid', '1000.00'],
    ['REMAINING', '2600.00'],
  ]);
  assert.match(markup, /<b>Status<\/b> PARTIAL</);
  assert.match(markup, /<b>Date<\/b> 2026-12-17 09:30:00</);
  assert.match(markup, /<b>Class<\/b> 8-A</);
});

test('no discount row without a type, and the class dash, and the paid-over remaining floor', () => {
  const markup = String(billSheet(billRecord({ ...bill, discount_type: null, class_label: null, amount_paid: 4000 }, [], school)));
  assert.deepEqual(rows(markup).slice(1), [
    ['Monthly fee (tuition), Transportation fee', '3600.00'],
    ['TOTAL DUE', '3600.00'],
    ['Paid', '4000.00'],
    ['REMAINING', '0.00'],
  ]);
  assert.match(markup, /<b>Class<\/b> —</);
});

test('the logo is an empty image for an image data URL and the fallback for anything else', () => {
  const logo = 'data:image/png;base64,iVBORw0KGgo=';
  const withLogo = String(billSheet(billRecord(bill, lines, { name: 'S', logo })));
  assert.match(withLogo, /<img class="bill-logo" alt="School logo">/);
  assert.ok(!withLogo.includes(logo), 'the data URL never goes into the markup');
  for (const notImage of [null, '', 'javascript:alert(1)', '" onerror="alert(1)', 'data:text/html,<b>x</b>']) {
    const markup = String(billSheet(billRecord(bill, lines, { name: 'S', logo: notImage })));
    assert.match(markup, /<div class="bill-logo-fallback">🧬<\/div>/, String(notImage));
    assert.ok(!markup.includes('<img'), String(notImage));
  }
});

test('names with markup and quotes print as text', () => {
  const name = '<img src=x onerror=alert(1)>Tom & "Jerry"';
  const markup = String(billSheet(billRecord({ ...bill, student_name: name }, [{ description: '<b>Fee</b>', amount: 1 }], { name: '<script>S</script>', logo: null })));
  assert.ok(markup.includes('&lt;img src=x onerror=alert(1)&gt;Tom &amp; &quot;Jerry&quot;'));
  assert.ok(markup.includes('&lt;b&gt;Fee&lt;/b&gt;'));
  assert.ok(markup.includes('&lt;script&gt;S&lt;/script&gt;'));
  assert.ok(!/<img src=x|<script>|<b>Fee/.test(markup));
});
