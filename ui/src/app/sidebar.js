// The sidebar every module page draws: brand block, the links the user may open, LOGOUT.
// Handlers are added afterwards by the navigation wiring (app/nav.js), by element id.

import { html } from './dom.js';
import { sidebarEntries } from './modules.js';

/** Markup of one sidebar link; it carries class "active" when its page is the current page. */
export function navLink(entry, currentPage) {
  const active = entry.page === currentPage ? 'active' : '';
  return html`<a href="#" id="${entry.id}" class="${active}"><span>${entry.icon}</span><span>${entry.label}</span></a>`;
}

/**
 * Markup of the sidebar for the current page and the user's module list. Links follow the sidebar
 * order whatever the list's order, each at most once; an empty or missing list shows Dashboard only.
 */
export function renderSidebar(currentPage, modules) {
  const allowed = Array.isArray(modules) && modules.length > 0 ? modules : ['dashboard'];
  const links = sidebarEntries
    .filter((entry) => allowed.includes(entry.module))
    .map((entry) => navLink(entry, currentPage));
  return html`<aside class="dash-sidebar">
  <div class="dash-sidebar-brand">
    <div class="dash-sidebar-brand-icon" id="sidebarLogoSlot"><img src="/tessary-logo.png" alt="" style="width:36px;height:36px;object-fit:contain;border-radius:6px"></div>
    <div>
      <div class="label-caps">TESSARY_OS</div>
      <div style="font-size:11px;color:var(--outline-variant);margin-top:2px">SCHOOL_OS</div>
    </div>
  </div>
  <nav class="dash-nav">${links}</nav>
  <div style="padding:16px 24px 0"><button type="button" id="logout-btn" class="btn-outline">LOGOUT</button></div>
</aside>`;
}
