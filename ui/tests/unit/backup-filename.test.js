import { test, mock } from 'node:test';
import assert from 'node:assert/strict';

import { makeBackupFileName } from '../../src/sync/backup/backupFormat.js';
import { fakeClock } from './support/fakeClock.js';

test('the name carries the cleaned school code and the local date and time', (t) => {
  const savedTz = process.env.TZ;
  process.env.TZ = 'Asia/Kolkata'; // UTC+05:30, so local and UTC dates differ below
  const clock = fakeClock(mock, ['Date']);
  t.after(() => {
    clock.reset();
    if (savedTz === undefined) delete process.env.TZ;
    else process.env.TZ = savedTz;
  });

  const cases = [
    { code: 'SCH-01_a', at: '2026-01-31T20:45:00Z', name: 'tessary-SCH-01_a-20260201-0215.tessary.bak' },
    { code: 'a b/c', at: '2026-03-03T23:36:59Z', name: 'tessary-a_b_c-20260304-0506.tessary.bak' },
    { code: 'é🎒.:\\', at: '2027-12-31T18:29:00Z', name: 'tessary-______-20271231-2359.tessary.bak' },
    { code: '', at: '2026-06-15T00:00:00Z', name: 'tessary--20260615-0530.tessary.bak' },
  ];
  for (const { code, at, name } of cases) {
    clock.setTime(Date.parse(at));
    assert.equal(makeBackupFileName(code), name, code);
  }

  // Two backups within one local minute share a name.
  clock.setTime(Date.parse('2026-01-31T20:45:01Z'));
  const first = makeBackupFileName('S');
  clock.setTime(Date.parse('2026-01-31T20:45:59Z'));
  assert.equal(makeBackupFileName('S'), first);
});
