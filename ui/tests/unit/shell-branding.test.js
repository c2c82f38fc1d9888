// The school's look: which accents and logos the page takes, the settings row, and branding that
// must not outlive the session it was started for.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installFakeBridge } from './support/backupFakes.js';
import {
  applyAccent,
  applySchoolBranding,
  ensureSchoolSettings,
  isAccentColour,
  isLogoDataUrl,
} from '../../src/app/branding.js';
import { beginSession, endSession, session } from '../../src/app/session.js';

const bridge = installFakeBridge();

/** The root style tokens the code sets, on a document without a sidebar. */
function fakeDocument() {
  const tokens = new Map();
  globalThis.document = {
    documentElement: { style: { setProperty: (name, value) => tokens.set(name, value) } },
    getElementById: () => null,
  };
  return tokens;
}

/** school_settings rows by school id; `beforeInsert` runs just before an insert lands. */
function settingsDb(rows = [], { beforeInsert, failInsert } = {}) {
  const table = new Map(rows.map((r) => [r.school_id, { ...r }]));
  const log = [];
  let gate = null;
  return {
    table,
    log,
    /** Holds the next selects until the returned function is called. */
    holdSelects() {
      let release;
      gate = new Promise((r) => (release = r));
      return () => {
        gate = null;
        release();
      };
    },
    async select(query, values) {
      log.push(query);
      if (gate) await gate;
      assert.equal(query, 'SELECT * FROM school_settings WHERE school_id = ?');
      const row = table.get(values[0]);
      return row ? [{ ...row }] : [];
    },
    async execute(query, values) {
      log.push(query);
      beforeInsert?.(table);
      if (failInsert) throw failInsert;
      if (table.has(values[0])) throw 'UNIQUE constraint failed: school_settings.school_id';
      table.set(values[0], { school_id: values[0], logo_data_url: null, theme_accent: '#00f2ff', theme_variant: 'cyber_cyan' });
      return { rowsAffected: 1, lastInsertId: values[0] };
    },
  };
}

test('only "#" and six hex digits count as an accent', () => {
  const cases = [
    ['#00f2ff', true],
    ['#FF2BD6', true],
    ['#abc', false],
    ['red', false],
    ['red;x', false],
    ['#00f2ff; background: url(x)', false],
    ['#00f2ff33', false],
    [' #00f2ff', false],
    ['#00f2fg', false],
    ['', false],
    [null, false],
    [0xff2bd6, false],
  ];
  for (const [value, expected] of cases) assert.equal(isAccentColour(value), expected, String(value));
});

test('applyAccent sets both tokens, and the default for anything that is not a colour', (t) => {
  t.after(() => delete globalThis.document);
  const tokens = fakeDocument();
  const cases = [
    ['#ff2bd6', '#ff2bd6'],
    ['#ABCDEF', '#ABCDEF'],
    ['#abc', '#00f2ff'],
    ['red;x', '#00f2ff'],
    ['</style><script>x</script>', '#00f2ff'],
    [undefined, '#00f2ff'],
  ];
  for (const [accent, applied] of cases) {
    applyAccent(accent);
    assert.equal(tokens.get('--primary-container'), applied, String(accent));
    assert.equal(tokens.get('--glass-border'), `${applied}33`, String(accent));
  }
});

test('only an image carried in a data URL counts as a logo', () => {
  const cases = [
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['DATA:IMAGE/JPEG;base64,/9j/', true],
    ['data:image/svg+xml,%3Csvg%3E', true],
    ['data:text/html;base64,PHNjcmlwdD4=', false],
    ['data:image/png', false],
    ['javascript:alert(1)', false],
    ['https://example.invalid/logo.png', false],
    ['/tessary-logo.png', false],
    ['" onerror="alert(1)', false],
    ['', false],
    [null, false],
  ];
  for (const [value, expected] of cases) assert.equal(isLogoDataUrl(value), expected, String(value));
});

test('ensureSchoolSettings answers the stored row, or creates the default one', async () => {
  const stored = { school_id: 4, logo_data_url: null, theme_accent: '#ff2bd6', theme_variant: 'magenta', updated_at: 'x' };
  bridge.db = settingsDb([stored]);
  assert.deepEqual(await ensureSchoolSettings(4), stored);
  assert.equal(bridge.db.log.length, 1);

  bridge.db = settingsDb();
  const created = await ensureSchoolSettings(5);
  assert.deepEqual(created, { school_id: 5, logo_data_url: null, theme_accent: '#00f2ff', theme_variant: 'cyber_cyan' });
  assert.deepEqual(bridge.db.log, [
    'SELECT * FROM school_settings WHERE school_id = ?',
    "INSERT INTO school_settings (school_id, theme_accent, theme_variant) VALUES (?, '#00f2ff', 'cyber_cyan')",
  ]);
  assert.ok(bridge.db.table.has(5));
});

test('ensureSchoolSettings that loses the insert to another caller answers the winner\'s row', async () => {
  const winner = { school_id: 5, logo_data_url: null, theme_accent: '#123456', theme_variant: 'cyber_cyan' };
  bridge.db = settingsDb([], { beforeInsert: (table) => table.set(5, winner) });
  assert.deepEqual(await ensureSchoolSettings(5), winner);

  // Any other failure of the insert still rejects.
  bridge.db = settingsDb([], { failInsert: 'no such table: school_settings' });
  await assert.rejects(ensureSchoolSettings(5), (error) => error === 'no such table: school_settings');
});

test('branding applies the school\'s row, and nothing when the session changed during the read', async (t) => {
  t.after(() => {
    endSession();
    delete globalThis.document;
  });
  const row = { school_id: 9, logo_data_url: 'data:image/png;base64,AAAA', theme_accent: '#ff2bd6', theme_variant: 'x' };
  const cases = [
    { name: 'no change', between: () => {}, accent: '#ff2bd6', logo: row.logo_data_url },
    { name: 'signed out', between: () => endSession(), accent: undefined, logo: null },
    { name: 'another school signed in', between: () => beginSession({ id: 10, school_name: 'B' }), accent: undefined, logo: null },
  ];
  for (const c of cases) {
    const tokens = fakeDocument();
    bridge.db = settingsDb([row]);
    beginSession({ id: 9, school_name: 'A' });
    const release = bridge.db.holdSelects();
    const branding = applySchoolBranding();
    await new Promise((resolve) => setImmediate(resolve));
    c.between();
    release();
    await branding;
    assert.equal(tokens.get('--primary-container'), c.accent, c.name);
    assert.equal(session.logoDataUrl, c.logo, c.name);
  }
});

test('branding keeps no logo that is not an image, uses the default for a bad accent, and never rejects', async (t) => {
  t.after(() => {
    endSession();
    delete globalThis.document;
  });
  const tokens = fakeDocument();
  beginSession({ id: 9, school_name: 'A' });
  bridge.db = settingsDb([{ school_id: 9, logo_data_url: 'javascript:alert(1)', theme_accent: 'red;x', theme_variant: 'x' }]);
  await applySchoolBranding();
  assert.equal(session.logoDataUrl, null);
  assert.equal(tokens.get('--primary-container'), '#00f2ff');

  bridge.db = settingsDb([], { failInsert: 'disk I/O error' });
  tokens.clear();
  await applySchoolBranding();
  assert.equal(tokens.size, 0);
});
