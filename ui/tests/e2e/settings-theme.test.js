// The Settings page's logo and theme on the real interface: the logo limit tested before reading,
// CLEAR, the variant cards and free accents, invalid and hostile stored values, the accent gone
// at sign-out, and CHECK FOR UPDATES held while it runs.
import assert from 'node:assert/strict';

import {
  closeMessages, expectText, nextMessage, showSettings, shownAccent, sqlText, storedSettings, useSettingsApp,
} from './settings-support.js';
import { signOut } from './signin-support.js';

const app = useSettingsApp();

// A 1×1 PNG; bytes after its end are ignored by image decoders, so it can be padded to any size.
const tinyPng = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const pngOf = (size) => Buffer.concat([tinyPng, Buffer.alloc(Math.max(0, size - tinyPng.length))]).subarray(0, size);

/** What the logo slot shows: the preview image's source, or the placeholder's text. */
const preview = (page) =>
  page.evaluate(() => {
    const slot = document.getElementById('logoPreviewSlot');
    const image = slot.querySelector('img.settings-logo-preview');
    return image ? { src: image.src, alt: image.alt } : { placeholder: slot.querySelector('.settings-logo-placeholder')?.textContent };
  });

const placeholder = { placeholder: 'No logo — upload PNG/JPG (embedded as data URL)' };

app.test('a logo of exactly 400,000 bytes is stored; one byte more, an empty or a non-image file is refused unread', async ({ page }) => {
  const cases = [
    { name: 'big.png', type: 'image/png', size: 400001, text: 'Logo file is too large to embed (400001 bytes). Use an image under ~400KB.', kind: 'error' },
    { name: 'empty.png', type: 'image/png', size: 0, text: 'The chosen logo file is empty. Choose a PNG or JPG image.', kind: 'error' },
    { name: 'page.html', type: 'text/html', size: 40, text: 'Choose an image file (PNG or JPG).', kind: 'error' },
    { name: 'limit.png', type: 'image/png', size: 400000, text: 'Logo saved.', kind: 'success' },
  ];
  const sidebarBefore = await page.evaluate(() => document.getElementById('sidebarLogoSlot').innerHTML);
  for (const c of cases) {
    await page.setInputFiles('#logoFileInput', { name: c.name, mimeType: c.type, buffer: pngOf(c.size) });
    await expectText(page, c.text, c.kind);
    const stored = storedSettings(app, app.school.schoolId).logo_data_url;
    if (c.kind === 'error') {
      assert.equal(stored, null, `${c.name}: nothing stored`);
      assert.deepEqual(await preview(page), placeholder, c.name);
    } else {
      assert.equal(stored, `data:image/png;base64,${pngOf(400000).toString('base64')}`);
      assert.deepEqual(await preview(page), { src: stored, alt: 'Logo' });
    }
  }
  // The sidebar takes the new logo with the next page drawn.
  assert.equal(await page.evaluate(() => document.getElementById('sidebarLogoSlot').innerHTML), sidebarBefore);
  await showSettings(page);
  await page.waitForFunction(() => document.querySelector('#sidebarLogoSlot img')?.src.startsWith('data:image/png;base64,'));
});

app.test('CLEAR removes the logo, and says so also when there is none', async ({ page }) => {
  for (const round of ['with a logo', 'without one']) {
    await page.click('#clearLogoBtn');
    await expectText(page, 'Logo cleared.', 'success');
    assert.equal(storedSettings(app, app.school.schoolId).logo_data_url, null, round);
    assert.deepEqual(await preview(page), placeholder, round);
  }
});

app.test('a stored logo that is not an image data URL is never shown', async ({ page }) => {
  app.db(`UPDATE school_settings SET logo_data_url = ${sqlText('javascript:window.__logoRan=1')} WHERE school_id = ${app.school.schoolId};`);
  await showSettings(page);
  assert.deepEqual(await preview(page), placeholder);
  assert.equal(await page.evaluate(() => document.querySelectorAll('img[src^="javascript"]').length), 0);
  app.db(`UPDATE school_settings SET logo_data_url = NULL WHERE school_id = ${app.school.schoolId};`);
});

/** Types into the accent text field and leaves it. */
async function typeAccent(page, text) {
  await page.fill('#themeAccentText', text);
  await page.locator('#themeAccentText').blur();
}

const accentFields = (page) =>
  page.evaluate(() => ({
    picker: document.getElementById('themeAccentPicker').value,
    text: document.getElementById('themeAccentText').value,
    active: [...document.querySelectorAll('.theme-variant-card.active')].map((card) => card.dataset.variant),
  }));

app.test('a variant card and a typed accent: saved with the card\'s variant, applied at once', async ({ page }) => {
  await showSettings(page);
  await page.click('.theme-variant-card[data-variant="neon_green"]');
  assert.deepEqual(await accentFields(page), { picker: '#00e383', text: '#00e383', active: ['neon_green'] });
  await typeAccent(page, '  #12AB34 ');
  assert.deepEqual(await accentFields(page), { picker: '#12ab34', text: '#12AB34', active: ['neon_green'] });
  await page.click('#saveThemeBtn');
  await expectText(page, 'Theme saved for this school.', 'success');
  assert.deepEqual(storedSettings(app, app.school.schoolId), { logo_data_url: null, theme_accent: '#12AB34', theme_variant: 'neon_green' });
  assert.equal(await shownAccent(page), '#12AB34');
});

app.test('an accent of five hex digits changes nothing when left and is refused at SAVE THEME', async ({ page }) => {
  const before = storedSettings(app, app.school.schoolId);
  const shown = await accentFields(page);
  await typeAccent(page, '#12345');
  assert.deepEqual(await accentFields(page), { ...shown, text: '#12345' }, 'the picker keeps its colour, the field what was typed');
  await page.click('#saveThemeBtn');
  await expectText(page, 'Accent must be a hex color like #00f2ff.', 'error');
  assert.deepEqual(storedSettings(app, app.school.schoolId), before);
  assert.equal(await shownAccent(page), before.theme_accent);
});

app.test('an unknown stored variant shows no active card; the saved variant follows the typed accent', async ({ page }) => {
  const cases = [
    ['#FFB020', 'amber_pulse'],
    ['#7AB8FF', 'ice_blue'],
    ['#123456', 'cyber_cyan'],
  ];
  for (const [accent, variant] of cases) {
    app.db(`UPDATE school_settings SET theme_variant = 'disco' WHERE school_id = ${app.school.schoolId};`);
    await showSettings(page);
    assert.deepEqual((await accentFields(page)).active, [], accent);
    await typeAccent(page, accent);
    await page.click('#saveThemeBtn');
    await expectText(page, 'Theme saved for this school.', 'success');
    assert.deepEqual(storedSettings(app, app.school.schoolId), { logo_data_url: null, theme_accent: accent, theme_variant: variant });
  }
});

app.test('markup in a stored accent is shown as text and never runs', async ({ page }) => {
  const hostile = '"><img src=x onerror="window.__accentRan=1">';
  app.db(`UPDATE school_settings SET theme_accent = ${sqlText(hostile)}, theme_variant = ${sqlText(hostile)} WHERE school_id = ${app.school.schoolId};`);
  await showSettings(page);
  const seen = await page.evaluate(() => ({
    text: document.getElementById('themeAccentText').value,
    images: document.querySelectorAll('.dash-main img').length,
    ran: window.__accentRan ?? null,
  }));
  assert.deepEqual(seen, { text: hostile, images: 0, ran: null });
  assert.equal(await shownAccent(page), '#00f2ff', 'a stored accent that is no colour applies the default');
  await page.click('#saveThemeBtn');
  await expectText(page, 'Accent must be a hex color like #00f2ff.', 'error');
});

app.test('CHECK FOR UPDATES is disabled while the check runs and enabled again after', async ({ page }) => {
  const cases = [
    ['the site answers', 200],
    ['the site fails', 500],
  ];
  for (const [what, status] of cases) {
    app.updateSite.status = status;
    await page.click('#settingsCheckUpdatesBtn');
    await nextMessage(page);
    assert.equal(await page.isDisabled('#settingsCheckUpdatesBtn'), true, what);
    await closeMessages(page);
    await page.waitForFunction(() => !document.getElementById('settingsCheckUpdatesBtn').disabled);
  }
  app.updateSite.status = 200;
});

app.test('a saved accent stays for the school and goes back to the default at sign-out', async ({ page }) => {
  await showSettings(page);
  await page.click('.theme-variant-card[data-variant="plasma_magenta"]');
  await page.click('#saveThemeBtn');
  await expectText(page, 'Theme saved for this school.', 'success');
  assert.equal(await shownAccent(page), '#ff2bd6');
  await page.click('#navDashboard');
  await page.waitForSelector('.dash-grid');
  assert.equal(await shownAccent(page), '#ff2bd6');
  await signOut(page);
  assert.equal(await shownAccent(page), '#00f2ff');
});
