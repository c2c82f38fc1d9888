// The settings page as drawn: the school's accent and variant, the sync panel from its record,
// and stored texts that hold markup, which must stay text.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { settingsPage } from '../../../src/features/settings/page.js';

const modules = ['dashboard', 'settings'];
const hostile = '"><img src=x onerror=alert(1)>';
const draw = (settings, sync) => String(settingsPage(modules, settings, sync));
const activeCards = (markup) => [...markup.matchAll(/class="theme-variant-card active" data-variant="([^"]*)"/g)].map((m) => m[1]);

test('the active card is the stored variant; an unknown one leaves none active', () => {
  const cases = [
    [{ theme_accent: '#00e383', theme_variant: 'neon_green' }, ['neon_green']],
    [{ theme_accent: null, theme_variant: null }, ['cyber_cyan']],
    [{ theme_accent: '#123456', theme_variant: 'disco' }, []],
  ];
  for (const [settings, active] of cases) assert.deepEqual(activeCards(draw(settings, null)), active, JSON.stringify(settings));
  const markup = draw({ theme_accent: '#00e383', theme_variant: 'neon_green' }, null);
  assert.match(markup, /id="themeAccentPicker"[^>]* value="#00e383"/);
  assert.match(markup, /id="themeAccentText" value="#00e383"/);
  assert.equal((markup.match(/class="theme-variant-card/g) ?? []).length, 5);
});

test('stored accent, hint, folder, path and last error that hold markup stay text', () => {
  const markup = draw(
    { theme_accent: hostile, theme_variant: hostile },
    { enabled: 1, passphrase_hint: hostile, sync_folder: hostile, last_backup_path: `<b>${hostile}`, last_error: `<script>x()</script>`, interval_minutes: 30 },
  );
  assert.ok(!markup.includes('<img src=x'), 'no element made from a stored text');
  assert.ok(!markup.includes('<script>'));
  assert.ok(markup.includes('value="&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"'));
  assert.ok(markup.includes('Last error: &lt;script&gt;x()&lt;/script&gt;'));
  assert.ok(markup.includes('<strong class="cloud-sync-path">&lt;b&gt;'));
});

test('the sync panel from its record: switch, interval, times, and no passphrase ever', () => {
  const cases = [
    [null, { checked: false, interval: '60', lastSync: 'Never', path: '—', error: false }],
    [{ enabled: 1, interval_minutes: 15, interval_hours: 6, last_backup_at: null, last_backup_path: null, last_error: null }, { checked: true, interval: '15', lastSync: 'Never', path: '—', error: false }],
    [{ enabled: 0, interval_minutes: 0, interval_hours: 2, last_backup_path: '/x.tessary.bak', last_error: 'boom' }, { checked: false, interval: '120', lastSync: 'Never', path: '/x.tessary.bak', error: true }],
  ];
  for (const [record, want] of cases) {
    const markup = draw(null, record);
    const what = JSON.stringify(record);
    assert.equal(/id="cloudBackupEnabled" checked/.test(markup), want.checked, what);
    assert.match(markup, new RegExp(`id="cloudBackupInterval" min="1" max="10080" value="${want.interval}"`), what);
    assert.ok(markup.includes(`Last sync: <strong>${want.lastSync}</strong>`), what);
    assert.ok(markup.includes(`Path: <strong class="cloud-sync-path">${want.path}</strong>`), what);
    assert.equal(markup.includes('Last error: '), want.error, what);
    assert.match(markup, /<input type="password" id="cloudBackupPassphrase" placeholder="Min 6 characters — remember this" autocomplete="new-password">/);
  }
});
