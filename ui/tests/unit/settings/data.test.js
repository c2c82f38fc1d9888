// What the settings page is built from: the settings row is read once, in load, and attach caches
// its logo, applies its accent and hands it on; a load the user overtook still ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installFakeBridge } from '../support/backupFakes.js';
import { settle } from '../support/deferred.js';
import { pageContext } from '../support/pageContext.js';
import { attachWithSettings, loadSettings } from '../../../src/features/settings/settingsData.js';
import { session } from '../../../src/app/session.js';

const bridge = installFakeBridge();
const logo = 'data:image/png;base64,iVBORw0KGgo=';

/** A database holding one school's settings row (and no sync record), logging each table read. */
function settingsDb(schoolId) {
  const reads = [];
  return {
    reads,
    async select(query) {
      const table = query.match(/FROM\s+(\w+)/i)[1];
      reads.push(table);
      return table === 'school_settings' ? [{ school_id: schoolId, logo_data_url: logo, theme_accent: '#ff2bd6', theme_variant: 'magenta' }] : [];
    },
    async execute() {
      return { rowsAffected: 0, lastInsertId: 0 };
    },
  };
}

test('the settings row is read once; attach caches its logo, applies its accent and hands it on', async (t) => {
  const tokens = new Map();
  globalThis.document = { documentElement: { style: { setProperty: (name, value) => tokens.set(name, value) } }, getElementById: () => null };
  t.after(() => delete globalThis.document);
  const db = settingsDb(41);
  bridge.db = db;
  const { ctx } = pageContext({ schoolId: 41, getLogo: () => null });
  const data = await loadSettings(ctx);
  const given = [];
  attachWithSettings((attachCtx, row) => given.push([attachCtx, row]))(null, data, ctx);
  await settle();
  assert.equal(db.reads.filter((table) => table === 'school_settings').length, 1);
  assert.equal(given.length, 1);
  assert.equal(given[0][0], ctx);
  assert.equal(given[0][1].theme_accent, '#ff2bd6');
  assert.equal(session.logoDataUrl, logo);
  assert.equal(tokens.get('--primary-container'), '#ff2bd6');
});

test('a load the user overtook still answers, and caches and applies nothing', async (t) => {
  const tokens = new Map();
  globalThis.document = { documentElement: { style: { setProperty: (name, value) => tokens.set(name, value) } }, getElementById: () => null };
  t.after(() => delete globalThis.document);
  session.logoDataUrl = null;
  bridge.db = settingsDb(42);
  const page = pageContext({ schoolId: 42, getLogo: () => null });
  const loading = loadSettings(page.ctx);
  page.leave();
  const data = await loading;
  assert.equal(data.settings.theme_accent, '#ff2bd6');
  assert.equal(session.logoDataUrl, null);
  assert.equal(tokens.size, 0);
});
