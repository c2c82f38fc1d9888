// The frame shared by the sign-in and registration pages: background layers, the product header
// and the glass panel that holds the page's own content.

const header = `<div class="tessary-header">
      <div class="tessary-logo-badge"><img src="/tessary-logo.png" alt="Tessary" width="48" height="48" style="width:48px;height:48px;object-fit:contain;border-radius:8px"></div>
      <h1 class="tessary-title"><span>TESSARY</span></h1>
      <div class="tessary-version-tag">SCHOOL OS V1.0</div>
    </div>`;

/**
 * The page around `panel`, which is markup the caller has already made safe.
 * @param {string} panel
 */
export function signedOutFrame(panel) {
  return `<div class="tessary-page">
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

/**
 * One labelled input in the standard field markup. `label` and the attributes are fixed texts of
 * the page, never user input.
 * @param {{id: string, label: string, type?: string, placeholder?: string, autocomplete?: string,
 *   labelId?: string, note?: string, row?: boolean}} field  `row` puts the label in a `field-row`
 */
export function fieldGroup({ id, label, type = 'text', placeholder, autocomplete, labelId, note, row = false }) {
  const attributes = [
    `type="${type}"`,
    `id="${id}"`,
    placeholder === undefined ? '' : `placeholder="${placeholder}"`,
    autocomplete === undefined ? '' : `autocomplete="${autocomplete}"`,
  ].filter(Boolean);
  const labelIdAttribute = labelId ? ` id="${labelId}"` : '';
  const labelMarkup = `<label class="field-label" for="${id}"${labelIdAttribute}>${label}</label>`;
  return `<div class="field-group">
        ${row ? `<div class="field-row">${labelMarkup}</div>` : labelMarkup}
        <div class="field-input-wrap"><input ${attributes.join(' ')}></div>${note ? `\n        <p class="field-note">${note}</p>` : ''}
      </div>`;
}
