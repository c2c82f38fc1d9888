// The dashboard: the first page after sign-in. It greets the school, shows how many modules the
// user has and their role, one card per module they may open, and a fixed event log. On narrow
// windows, where the sidebar is hidden, its cards are the only way into the modules.

import { html } from '../../app/dom.js';
import { dashboardCards, hasModule } from '../../app/modules.js';
import { modulePageFrame } from '../../app/frame.js';

/** @type {ReadonlyArray<Readonly<import('../../app/modules.js').DashboardCard>>} every module card, in the order shown */
export { dashboardCards };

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
  return html`<div class="mod-card" data-module-id="${card.id}">
  <div class="mod-card-top"><span class="mod-card-icon">${card.icon}</span><span class="mod-card-tag">${card.status}</span></div>
  <h3>${card.title}</h3>
  <p>${card.subtitle}</p>
  <div class="mod-card-bottom"><span>${card.code}</span><span>&rarr;</span></div>
</div>`;
}

/** Markup of one event-log entry. */
export function eventItem(entry) {
  return html`<div class="event-item"><div class="event-time">${entry.time}</div><div class="event-text">${entry.text}</div></div>`;
}

/**
 * Markup of the dashboard.
 * @param {string} schoolName
 * @param {string[]} modules the modules the user may open
 * @param {string} userLabel the user as `sessionLabel` names them
 */
export function dashboardPage(schoolName, modules, userLabel) {
  const cards = shownCards(modules);
  return modulePageFrame(
    'dashboard',
    modules,
    html`
  <div class="dash-header">
    <div>
      <div class="label-caps">SCHOOL_OS</div>
      <h2>System_Dashboard</h2>
      <p class="dash-welcome">Welcome, ${schoolName}. Multi-role school operating system — LMS + ERP modules.</p>
    </div>
    <div class="dash-health-panel">
      <div class="dash-health-top"><span>HEALTH_STATUS</span><span class="dash-health-state">100% STABLE</span></div>
      <div class="dash-health-bars"><span></span><span></span><span></span><span></span><span class="dim"></span></div>
      <div class="dash-health-stats">
        <div><span class="stat-label">MODULES</span><div class="stat-value" id="dashModuleCount">${cards.length}</div></div>
        <div><span class="stat-label">ROLE</span><div class="stat-value dash-role" id="dashRole">${roleWord(userLabel)}</div></div>
      </div>
    </div>
  </div>
  <div class="dash-grid">
    <div class="dash-modules">${cards.map(moduleCard)}</div>
    <div class="dash-side">
      <div class="event-log-panel">
        <h3>EVENT_LOG</h3>
        ${eventLog.map(eventItem)}
      </div>
    </div>
  </div>
`,
  );
}

/**
 * Wires the dashboard: each card opens its module when the user may open it (otherwise the gate
 * shows its refusal and the dashboard stays). The router has wired the sidebar.
 * @param {HTMLElement} root
 * @param {unknown} data
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function attachDashboard(root, data, ctx) {
  for (const card of root.querySelectorAll('.mod-card')) {
    card.addEventListener('click', () => {
      // Read at click time: the route follows the card's id, whatever the page holds now.
      const route = dashboardCardRoutes.get(card.getAttribute('data-module-id'));
      if (route) ctx.navigate(route);
    });
  }
}

/** The route's markup: the dashboard for the signed-in user. */
export function template(data, ctx) {
  return dashboardPage(ctx.schoolName, ctx.modules, ctx.sessionLabel);
}

export { attachDashboard as attach };
