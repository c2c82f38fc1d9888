// The accountancy page reads in its route's `load`: the fee types are seeded, then the fee types
// and the first bills are read side by side and handed on pending; a failed seeding reads nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installFakeBridge } from '../support/backupFakes.js';
import { settle } from '../support/deferred.js';
import { pageContext } from '../support/pageContext.js';
import { load } from '../../../src/features/accountancy/page.js';

const bridge = installFakeBridge();

/** A database that logs each statement's table and answers one row per select. */
function loggingDb({ seedFailure } = {}) {
  const log = [];
  const table = (query) => query.match(/(?:FROM|INTO)\s+(\w+)/i)[1];
  return {
    log,
    async select(query) {
      log.push(`select ${table(query)}`);
      return [{ table: table(query) }];
    },
    async execute(query) {
      log.push(`write ${table(query)}`);
      if (seedFailure) throw seedFailure;
      return { rowsAffected: 0, lastInsertId: 0 };
    },
  };
}

test('load seeds the fee types, then reads them and the first bills; a failed seeding reads nothing', async () => {
  const cases = [
    {
      name: 'seeded',
      db: loggingDb(),
      log: ['write fee_types', 'select fee_types', 'select fee_invoices'],
      outcome: { seeded: 'fulfilled', feeTypes: [{ table: 'fee_types' }], bills: [{ table: 'fee_invoices' }] },
    },
    {
      name: 'seeding failed',
      db: loggingDb({ seedFailure: 'database is locked' }),
      log: ['write fee_types'],
      outcome: { seeded: 'database is locked', feeTypes: 'database is locked', bills: 'database is locked' },
    },
  ];
  for (const c of cases) {
    bridge.db = c.db;
    const data = load(pageContext({ schoolId: 100 + cases.indexOf(c) }).ctx);
    await settle();
    const outcome = {};
    for (const key of ['seeded', 'feeTypes', 'bills']) {
      const [result] = await Promise.allSettled([data[key]]);
      outcome[key] = result.status === 'rejected' ? result.reason : key === 'seeded' ? result.status : result.value;
    }
    assert.deepEqual(c.db.log.toSorted(), c.log.toSorted(), c.name);
    assert.deepEqual(outcome, c.outcome, c.name);
  }
});
