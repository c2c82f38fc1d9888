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

/** The look of the signed-out pages' fields: `autocomplete` only where a field names it. */
export const signedOutFieldLook = Object.freeze({ defaultAutocomplete: null });
