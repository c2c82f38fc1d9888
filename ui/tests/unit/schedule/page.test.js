// The timetable page as drawn before its first load: every element the page fills later, with
// the template's own texts and defaults.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { schedulePage } from '../../../src/features/schedule/page.js';

const markup = String(schedulePage(['dashboard', 'schedule']));
const textOf = (id) => markup.match(new RegExp(`id="${id}"[^>]*>([^<]*)<`))?.[1];

test('the template holds every element with its starting text', () => {
  const cases = [
    ['ttClearBtn', 'CLEAR'],
    ['ttGenerateBtn', 'AUTO GENERATE'],
    ['ttConflictBadge', 'NO CONFLICTS'],
    ['slotCount', '0'],
    ['utilVal', '0%'],
    ['daySlotList', ''],
    ['ttConflictList', ''],
    ['utilBar', ''],
  ];
  for (const [id, text] of cases) assert.equal(textOf(id), text, id);
  assert.match(markup, /<div class="label-caps">TEMPORAL_GRID<\/div>\s*<h2>School Routine<\/h2>/);
  assert.match(markup, /<p>Auto-generate a weekly timetable from classes, subjects &amp; teachers — then edit any slot\.<\/p>/);
  assert.match(markup, /<span id="ttConflictBadge" class="status-pill live">/);
  assert.match(markup, /<th>Class \\ Period<\/th><th>08:00<\/th><th>09:00<\/th><th>10:00<\/th><th>11:00 Break<\/th><th>12:00<\/th>/);
  assert.match(markup, /<tbody id="ttWeeklyBody"><tr><td colspan="6" class="tt-empty">No timetable yet — press AUTO GENERATE\.<\/td><\/tr><\/tbody>/);
  assert.match(markup, />Days: Mon · Tue · Wed · Thu · Fri\. Break period stays free\. Edit subject text in a cell and blur to save\.</);
  assert.match(markup, /Slots: <span id="slotCount">0<\/span> · Fill: <span id="utilVal">0%<\/span>/);
  assert.match(markup, /<a href="#" id="navSchedule" class="active"/);
});

test('the filters start at all classes and the full week', () => {
  const options = (id) => [...markup.match(new RegExp(`<select id="${id}"[^>]*>([\\s\\S]*?)</select>`))[1]
    .matchAll(/<option value="([^"]*)">([^<]*)<\/option>/g)].map((m) => [m[1], m[2]]);
  assert.deepEqual(options('ttClassFilter'), [['', 'All classes']]);
  assert.deepEqual(options('dayFilter'), [
    ['ALL', 'FULL WEEK'], ['0', 'MONDAY'], ['1', 'TUESDAY'], ['2', 'WEDNESDAY'], ['3', 'THURSDAY'], ['4', 'FRIDAY'],
  ]);
});
