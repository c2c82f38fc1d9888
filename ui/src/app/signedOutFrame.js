// The frame shared by the sign-in and registration pages: background layers, the product header
// and the glass panel that holds the page's own content.

import { html } from './dom.js';

const header = html`<div class="tessary-header">
      <div class="tessary-logo-badge"><img src="/tessary-logo.png" alt="Tessary" width="48" height="48" style="width:48px;height:48px;object-fit:contain;border-radius:8px"></div>
      <h1 class="tessary-title"><span>TESSARY</span></h1>
      <div class="tessary-version-tag">SCHOOL OS V1.0</div>
    </div>`;

/**
 * The page around `panel`, the page's own `html` markup.
 * @param {ReturnType<typeof html>} panel
 */
export function signedOutFrame(panel) {
  return html`<div class="tessary-page">
  <div class="cyber-grid"></div>
  <div class="scanline"></div>
  <div class="tessary-main">
    ${header}
    <div class="glass-panel">
${panel}
    </div>
  </div>
</div>`;
}

/** ` name="value"` for a value that is given, else nothing. */
const optionalAttribute = (name, value) => (value === undefined ? '' : html` ${name}="${value}"`);

/**
 * One labelled input in the standard field markup.
 * @param {{id: string, label: string, type?: string, placeholder?: string, autocomplete?: string,
 *   labelId?: string, note?: string, row?: boolean}} field  `row` puts the label in a `field-row`
 */
export function fieldGroup({ id, label, type = 'text', placeholder, autocomplete, labelId, note, row = false }) {
  const labelMarkup = html`<label class="field-label" for="${id}"${optionalAttribute('id', labelId || undefined)}>${label}</label>`;
  return html`<div class="field-group">
        ${row ? html`<div class="field-row">${labelMarkup}</div>` : labelMarkup}
        <div class="field-input-wrap"><input type="${type}" id="${id}"${optionalAttribute('placeholder', placeholder)}${optionalAttribute('autocomplete', autocomplete)}></div>${note ? html`\n        <p class="field-note">${note}</p>` : ''}
      </div>`;
}
