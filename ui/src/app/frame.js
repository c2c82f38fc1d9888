// The frame of every module page: the shell with the sidebar and the page's main column.

import { html } from './dom.js';
import { renderSidebar } from './sidebar.js';

/**
 * A module page: a `dash-shell` with the sidebar for `route` and the module list, and a `main` of
 * class `dash-main` holding `main` (the page's `html` markup, starting with its `dash-header`).
 * @param {string} route the page's route, whose sidebar link is marked active
 * @param {string[]} modules the modules the user may open
 * @param {ReturnType<typeof html>} main
 */
export function modulePageFrame(route, modules, main) {
  return html`<div class="dash-shell">
${renderSidebar(route, modules)}
<main class="dash-main">${main}</main>
</div>`;
}
