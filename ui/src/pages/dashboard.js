// The dashboard: the first page after sign-in. It greets the school, shows how many modules the
// user has and their role, one card per module they may open, and a fixed event log. On narrow
// windows, where the sidebar is hidden, its cards are the only way into the modules.

import { hasModule } from '../modules/registry.js';
import { renderSidebar } from '../modules/sidebar.js';
import { escapeHtml } from '../shell/dom.js';
import { canOpenModule, wireNav } from '../shell/nav.js';
import { openRoute } from '../shell/router.js';

/**
 * @typedef {object} DashboardCard
 * @property {string} id the card's id (its `data-module-id`)
 * @property {string} code
 * @property {string} icon
 * @property {string} title
 * @property {string} subtitle
 * @property {string} status
 * @property {string} route the module the card opens, which is also its route
 */

/** @type {ReadonlyArray<Readonly<DashboardCard>>} every module card, in the order shown */
export const dashboardCards = Object.freeze(
  [
    ['neural_cohort', 'MOD_01', '👥', 'Students', 'Population & progress tracking', 'students'],
    ['expert_nodes', 'MOD_02', '🎓', 'Faculty', 'Teacher registry & analytics', 'teachers'],
    ['temporal_grid', 'MOD_03', '📅', 'Schedule', 'Dynamic timetable grid', 'schedule'],
    ['curriculum_sim', 'MOD_04', '🧪', 'Simulations', 'Interactive curriculum labs', 'simulations'],
    ['teacher_hq', 'MOD_05', '\u{1F9D1}\u{1F3EB}', 'Teacher HQ', 'Classes, attendance, LMS', 'teacher_hq'],
    ['principal', 'MOD_06', '👑', 'Principal', 'Staff access & permissions', 'principal'],
    ['gate', 'MOD_07', '🚪', 'Gate Entry', 'Visitor / student in-out log', 'gate'],
    ['library', 'MOD_08', '📚', 'Library', 'Catalog + issue / return', 'library'],
    ['canteen', 'MOD_09', '🍱', 'Canteen', 'Items & sales stub', 'canteen'],
    ['transport', 'MOD_10', '🚌', 'Transport', 'Routes, vehicles, riders', 'transport'],
    ['accountancy', 'MOD_11', '🧾', 'Accountancy', 'Fee bills + printable invoice', 'accountancy'],
    ['lms', 'MOD_12', '📖', 'LMS Lite', 'Materials & assignments', 'lms'],
    ['system_tune', 'MOD_14', '⚙\u{FE0F}', 'Settings', 'Logo & theme manager', 'settings'],
  ].map(([id, code, icon, title, subtitle, route]) => Object.freeze({ id, code, icon, title, subtitle, status: 'LIVE', route })),
);

/** Card id → the route it opens. A Map, so an id taken from the page never finds a prototype member. */
export const dashboardCardRoutes = new Map(dashboardCards.map((card) => [card.id, card.route]));

/** The event log, newest first; the same for every school. */
export const eventLog = Object.freeze(
  [
    ['14:22:05', 'School OS modules online — Gate, Library, Canteen, Transport'],
    ['13:45:12', 'Principal console ready for staff access grants.'],
    ['12:10:55', 'Accountancy printable fee bills available.'],
    ['11:30:00', 'Multi-role staff login enabled (School Admin / Staff tabs).'],
    ['09:00:00', 'System diagnostic — School OS foundation stable.'],
  ].map(([time, text]) => Object.freeze({ time, text })),
);

/**
 * The cards the user may open, in card order. The card table is filtered (never the module list
 * mapped), so a module granted twice still gives one card.
 * @param {string[]} modules
 */
export function shownCards(modules) {
  const list = Array.isArray(modules) ? modules : [];
  return dashboardCards.filter((card) => hasModule(list, card.route));
}

/** The role as the status panel shows it: the user label up to its first blank. */
export function roleWord(userLabel) {
  return String(userLabel ?? '').split(' ')[0];
}

/** Markup of one module card. */
export function moduleCard(card) {
  return `<div class="mod-card" data-module-id="${escapeHtml(card.id)}">
  <div class="mod-card-top"><span class="mod-card-icon">${escapeHtml(card.icon)}</span><span class="mod-card-tag">${escapeHtml(card.status)}</span></div>
  <h3>${escapeHtml(card.title)}</h3>
  <p>${escapeHtml(card.subtitle)}</p>
  <div class="mod-card-bottom"><span>${escapeHtml(card.code)}</span><span>&rarr;</span></div>
</div>`;
}

/** Markup of one event-log entry. */
export function eventItem(entry) {
  return `<div class="event-item"><div class="event-time">${escapeHtml(entry.time)}</div><div class="event-text">${escapeHtml(entry.text)}</div></div>`;
}

/**
 * Markup of the dashboard.
 * @param {string} schoolName
 * @param {string[]} modules the modules the user may open
 * @param {string} userLabel the user as `sessionLabel` names them
 */
export function dashboardPage(schoolName, modules, userLabel) {
  const cards = shownCards(modules);
  const bars = '<span></span>'.repeat(4) + '<span class="dim"></span>';
  return `<div class="dash-shell">
${renderSidebar('dashboard', modules)}
<main class="dash-main">
  <div class="dash-header">
    <div>
      <div class="label-caps">SCHOOL_OS</div>
      <h2>System_Dashboard</h2>
      <p class="dash-welcome">Welcome, ${escapeHtml(schoolName)}. Multi-role school operating system — LMS + ERP modules.</p>
    </div>
    <div class="dash-health-panel">
      <div class="dash-health-top"><span>HEALTH_STATUS</span><span class="dash-health-state">100% STABLE</span></div>
      <div class="dash-health-bars">${bars}</div>
      <div class="dash-health-stats">
        <div><span class="stat-label">MODULES</span><div class="stat-value" id="dashModuleCount">${cards.length}</div></div>
        <div><span class="stat-label">ROLE</span><div class="stat-value dash-role" id="dashRole">${escapeHtml(roleWord(userLabel))}</div></div>
      </div>
    </div>
  </div>
  <div class="dash-grid">
    <div class="dash-modules">${cards.map(moduleCard).join('')}</div>
    <div class="dash-side">
      <div class="event-log-panel">
        <h3>EVENT_LOG</h3>
        ${eventLog.map(eventItem).join('')}
      </div>
    </div>
  </div>
</main>
</div>`;
}

/**
 * Wires the dashboard: the sidebar, and each card opens its module when the user may open it
 * (otherwise the gate shows its refusal and the dashboard stays).
 */
export function attachDashboard() {
  wireNav();
  for (const card of document.querySelectorAll('.mod-card')) {
    card.addEventListener('click', () => {
      // Read at click time: the route follows the card's id, whatever the page holds now.
      const route = dashboardCardRoutes.get(card.getAttribute('data-module-id'));
      if (route && canOpenModule(route)) openRoute(route);
    });
  }
}
