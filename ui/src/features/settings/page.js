// The settings page: the school's logo and accent (with five named variants), the update check,
// and the cloud sync panel below them. Logo and accent rows may come from a restore or a pull and
// hold any text: the logo is only ever an image's `src` set by property, and only when it is an
// image data URL; the accent goes into markup escaped.

import { applyAccent, defaultAccent, defaultThemeVariant, isLogoDataUrl } from '../../app/branding.js';
import { oneAtATime } from '../../app/busy.js';
import { showMessage } from '../../app/dialog.js';
import { byId, html } from '../../app/dom.js';
import { showFailure } from '../../app/failure.js';
import { labelledControl } from '../../app/fields.js';
import { modulePageFrame } from '../../app/frame.js';
import { checkForUpdates } from '../../update/updateCheck.js';
import {
  badAccentText, logoClearedText, logoFileProblem, logoSavedText, themeSavedText, themeVariants, typedAccent, variantFor,
} from './model.js';
import * as q from './queries.js';
import { attachWithSettings, loadSettings } from './settingsData.js';
import { attachCloudSyncPanel, cloudSyncPanel } from './syncPanel.js';

const placeholderText = 'No logo — upload PNG/JPG (embedded as data URL)';

/** One variant card; `active` when it is the school's variant. */
function variantCard(variant, activeId) {
  return html`<button type="button" class="${variant.id === activeId ? 'theme-variant-card active' : 'theme-variant-card'}" data-variant="${variant.id}" data-accent="${variant.accent}"><span class="theme-swatch" style="background:${variant.accent}"></span><span>${variant.label}</span></button>`;
}

/**
 * The page's markup. The logo slot shows the placeholder; the logo itself is put in by
 * `showLogoPreview` once the page is attached, never written into markup.
 * @param {string[]} modules the modules the user may open
 * @param {{theme_accent?: string|null, theme_variant?: string|null}|null} settings the settings row
 * @param {object|null} syncSettings the sync settings record, or null when none could be read
 */
export function settingsPage(modules, settings, syncSettings) {
  const accent = settings?.theme_accent || defaultAccent;
  const variant = settings?.theme_variant || defaultThemeVariant;
  return modulePageFrame('settings', modules, html`
  <div class="dash-header">
    <div>
      <div class="label-caps">SYSTEM_TUNE</div>
      <h2>School Settings</h2>
      <p>Brand your School OS — logo, cyberpunk theme, and encrypted cloud backup.</p>
    </div>
  </div>
  <div class="os-two-col">
    <div class="module-panel">
      <div class="module-panel-header"><span class="label-caps">SCHOOL_LOGO</span></div>
      <div id="logoPreviewSlot" class="settings-logo-slot"><div class="settings-logo-placeholder">${placeholderText}</div></div>
      <div class="settings-button-row settings-logo-actions">
        <label class="btn-primary settings-inline-btn">UPLOAD LOGO<input type="file" id="logoFileInput" accept="image/*" hidden></label>
        <button type="button" id="clearLogoBtn" class="btn-outline settings-inline-btn">CLEAR</button>
      </div>
      <p class="settings-note">The logo is stored in this computer's database as a data URL and shown on every page and on printed bills. Keep images small (under 400 KB).</p>
    </div>
    <div class="module-panel">
      <div class="module-panel-header"><span class="label-caps">THEME_MANAGER</span></div>
      ${labelledControl('ACCENT COLOR', html`<div class="settings-accent-row">
          <input type="color" id="themeAccentPicker" class="settings-accent-picker" value="${accent}" aria-label="Accent colour picker">
          <div class="field-input-wrap"><input type="text" id="themeAccentText" value="${accent}" spellcheck="false"></div>
        </div>`, { forId: 'themeAccentText', bare: true })}
      ${labelledControl('CYBERPUNK VARIANTS', html`<div class="theme-variant-grid">${themeVariants.map((v) => variantCard(v, variant))}</div>`, {
        bare: true,
      })}
      <button type="button" id="saveThemeBtn" class="btn-primary settings-wide-btn">SAVE THEME</button>
    </div>
  </div>
  <div class="module-panel settings-panel-gap">
    <div class="module-panel-header"><span class="label-caps">APP_UPDATES</span></div>
    <p class="settings-text">This button asks the update site whether a newer installer of Tessary is out. You will always see your version vs the latest, or a clear error if offline.</p>
    <button type="button" id="settingsCheckUpdatesBtn" class="btn-primary settings-wide-btn">CHECK FOR UPDATES</button>
  </div>
  ${cloudSyncPanel(syncSettings)}`);
}

/**
 * Shows the logo in the preview slot: an image whose source is set as a property when the logo is
 * an image data URL, else the placeholder.
 */
export function showLogoPreview(logo) {
  const slot = byId('logoPreviewSlot');
  if (!slot) return;
  if (isLogoDataUrl(logo)) {
    const image = document.createElement('img');
    image.className = 'settings-logo-preview';
    image.alt = 'Logo';
    image.src = logo;
    slot.replaceChildren(image);
  } else {
    const placeholder = document.createElement('div');
    placeholder.className = 'settings-logo-placeholder';
    placeholder.textContent = placeholderText;
    slot.replaceChildren(placeholder);
  }
}

/** Reads a file as a data URL; rejects with the reader's error on an error or an abort. */
function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.addEventListener('load', () => resolve(String(reader.result)));
    reader.addEventListener('error', () => reject(reader.error ?? new Error('The logo file could not be read.')));
    reader.addEventListener('abort', () => reject(new Error('Reading the logo file was cancelled.')));
    reader.readAsDataURL(file);
  });
}

/**
 * Wires the page: logo, accent fields, variant cards, SAVE THEME, CHECK FOR UPDATES, then the
 * cloud sync panel. Its handlers work on a private copy of the settings row; a failed write
 * leaves the copy and the preview as they were.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {object} row the school's settings row, freshly read
 */
export function attachSettings(ctx, row) {
  const copy = {
    logo: isLogoDataUrl(row?.logo_data_url) ? row.logo_data_url : null,
    accent: row?.theme_accent || defaultAccent,
    variant: row?.theme_variant || defaultThemeVariant,
  };
  showLogoPreview(copy.logo);

  const picker = byId('themeAccentPicker');
  const text = byId('themeAccentText');
  const cards = () => [...document.querySelectorAll('.theme-variant-card')];
  const setAccentFields = (accent) => {
    picker.value = accent;
    text.value = accent;
  };

  byId('logoFileInput').addEventListener('change', async (event) => {
    const file = event.target.files?.[0];
    if (!file) return;
    // The size is known before reading: a file over the limit is never read.
    const problem = logoFileProblem(file);
    if (problem) {
      void showMessage(problem, 'error');
      return;
    }
    try {
      const dataUrl = await readAsDataUrl(file);
      if (!isLogoDataUrl(dataUrl)) throw new Error('The file is not an image.');
      await q.saveLogo(ctx.schoolId, dataUrl, copy.accent, copy.variant);
      copy.logo = dataUrl;
      if (ctx.isCurrent()) showLogoPreview(copy.logo);
      void showMessage(logoSavedText, 'success');
    } catch (error) {
      void showFailure('ERROR: ', error);
    }
  });

  byId('clearLogoBtn').addEventListener(
    'click',
    oneAtATime(async () => {
      try {
        await q.clearLogo(ctx.schoolId);
      } catch (error) {
        void showFailure('ERROR: ', error);
        return;
      }
      copy.logo = null;
      showLogoPreview(null);
      void showMessage(logoClearedText, 'success');
    }, () => [byId('clearLogoBtn')]),
  );

  picker.addEventListener('input', () => setAccentFields(picker.value));
  text.addEventListener('change', () => {
    const accent = typedAccent(text.value);
    if (accent) setAccentFields(accent);
  });

  for (const card of cards()) {
    card.addEventListener('click', () => {
      for (const other of cards()) other.classList.toggle('active', other === card);
      setAccentFields(card.dataset.accent || defaultAccent);
    });
  }

  byId('saveThemeBtn').addEventListener(
    'click',
    oneAtATime(async () => {
      const accent = text.value.trim();
      const active = document.querySelector('.theme-variant-card.active')?.dataset.variant;
      if (typedAccent(accent) === null) {
        void showMessage(badAccentText, 'error');
        return;
      }
      const variant = variantFor(accent, active);
      try {
        await q.saveTheme(ctx.schoolId, copy.logo, accent, variant);
      } catch (error) {
        void showFailure('ERROR: ', error);
        return;
      }
      copy.accent = accent;
      copy.variant = variant;
      if (ctx.isCurrent()) applyAccent(accent);
      void showMessage(themeSavedText, 'success');
    }, () => [byId('saveThemeBtn')]),
  );

  const updatesButton = byId('settingsCheckUpdatesBtn');
  updatesButton.addEventListener('click', async () => {
    if (updatesButton.disabled) return;
    updatesButton.disabled = true;
    try {
      await checkForUpdates();
    } catch (error) {
      console.error('the update check failed', error);
    } finally {
      updatesButton.disabled = false;
    }
  });

  attachCloudSyncPanel(ctx);
}

export const load = loadSettings;
export const template = (data, ctx) => settingsPage(ctx.modules, data?.settings, data?.syncSettings);
export const attach = attachWithSettings(attachSettings);
