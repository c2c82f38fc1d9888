import { test } from 'node:test';
import assert from 'node:assert/strict';

import { attemptWrite } from '../../../src/app/failure.js';
import { installFakes, topDialog, waitForDialog } from '../support/updateFakes.js';

test('a write that lands answers true; a failed one shows its prefix and the error as JSON, and answers false once closed', async (t) => {
  installFakes(t, { bridge: false });
  const cases = [
    { what: 'landed', write: async () => ({ rowsAffected: 1 }), went: true, message: null },
    { what: 'refused by the database', write: () => Promise.reject('FOREIGN KEY constraint failed'), went: false, message: 'ERROR: "FOREIGN KEY constraint failed"' },
    { what: 'an Error', write: async () => { throw new Error('bridge gone'); }, went: false, message: 'ERROR DETAILS: "bridge gone"', prefix: 'ERROR DETAILS: ' },
  ];
  for (const { what, write, went, message, prefix = 'ERROR: ' } of cases) {
    document.body.children = [];
    let settled = false;
    const attempt = attemptWrite(prefix, write).finally(() => (settled = true));
    if (message !== null) {
      const dialog = await waitForDialog(message);
      assert.equal(dialog.message, message, what);
      assert.equal(dialog.kind, 'error', what);
      assert.equal(settled, false, `${what}: still waiting for the message to close`);
      dialog.press('ACKNOWLEDGE');
    }
    assert.equal(await attempt, went, what);
    if (message === null) assert.equal(topDialog(), null, what);
  }
});
