// The frame every simulation page is drawn in: its own sidebar (brand block, the back link to
// the catalogue, the page's own links, LOGOUT) and the page's main area.

import { html } from '../../app/dom.js';

/**
 * A simulation page's markup.
 * @param {object} parts
 * @param {unknown} parts.main the page's `dash-main` content (an `html` result)
 * @param {Array<{id: string, icon: string, label: string}>} [parts.links] links after the back link
 * @param {unknown} [parts.moduleLine] a line under the brand caption (an `html` result)
 */
export function simPageFrame({ main, links = [], moduleLine = '' }) {
  const link = ({ id, icon, label }) => html`<a href="#" id="${id}"><span>${icon}</span><span>${label}</span></a>`;
  return html`<div class="dash-shell">
  <aside class="dash-sidebar">
    <div class="dash-sidebar-brand">
      <div class="dash-sidebar-brand-icon">🧬</div>
      <div><div class="label-caps">TESSARY_OS</div>${moduleLine}</div>
    </div>
    <nav class="dash-nav">${[{ id: 'backToSims', icon: '⬅', label: 'All Simulations' }, ...links].map(link)}</nav>
    <div class="sim-logout-row"><button type="button" id="logout-btn" class="btn-outline">LOGOUT</button></div>
  </aside>
  <main class="dash-main">${main}</main>
</div>`;
}

/** The page header: caption, heading and one line. */
export function simHeader(caption, heading, line) {
  return html`<header class="dash-header"><div><div class="label-caps">${caption}</div><h2>${heading}</h2><p>${line}</p></div></header>`;
}

/** A slider with its caption and value label, in a `control-group`. */
export function simSlider({ id, label, min, max, start, valueId, valueText }) {
  return html`<div class="control-group">
  <label class="field-label" for="${id}">${label}</label>
  <input type="range" id="${id}" class="sim-slider" min="${min}" max="${max}" step="1" value="${start}">
  ${valueId ? html`<span class="sim-val" id="${valueId}">${valueText}</span>` : ''}
</div>`;
}

/** One cell of a `telemetry-grid`: a caption above a value. */
export function telemetryCell(caption, id, text, className = '') {
  return html`<div class="${className}"><div class="stat-label">${caption}</div><div class="sim-val" id="${id}">${text}</div></div>`;
}
