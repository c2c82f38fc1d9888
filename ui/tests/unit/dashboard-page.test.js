// The dashboard's markup for different users: which cards, in which order, the status panel and
// the escaping of what comes from the database.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { dashboardCardRoutes, dashboardCards, dashboardPage as dashboardHtml, eventLog } from '../../src/features/dashboard/page.js';
import { allModules, effectiveModules, roleLabel } from '../../src/app/modules.js';

/** The page's markup as text. */
const dashboardPage = (...args) => String(dashboardHtml(...args));

/** What a user sees of the page's markup. */
function read(html) {
  const grid = html.slice(html.indexOf('class="dash-modules"'), html.indexOf('class="dash-side"'));
  return {
    cards: [...grid.matchAll(/data-module-id="([^"]*)"[\s\S]*?<h3>([^<]*)<\/h3>/g)].map((m) => [m[1], m[2]]),
    count: html.match(/id="dashModuleCount">([^<]*)</)[1],
    role: html.match(/id="dashRole">([^<]*)</)[1],
    welcome: html.match(/<p class="dash-welcome">([^<]*)<\/p>/)?.[1] ?? null,
    events: [...html.matchAll(/<div class="event-time">([^<]*)<\/div><div class="event-text">([^<]*)</g)].map((m) => [m[1], m[2]]),
    sidebarLinks: [...html.matchAll(/<a href="#" id="([^"]*)"/g)].map((m) => m[1]),
  };
}

const staffLabel = (row) => `${roleLabel(row.role)} · ${row.full_name}`;

test('cards follow the card table, filtered by the modules; MODULES counts the cards shown', () => {
  const labRow = { role: 'lab_assistant', full_name: 'Ravi Kumar', permissions_json: null };
  const cases = [
    {
      name: 'school administrator',
      modules: allModules(),
      label: 'School Admin',
      cards: dashboardCards.map((card) => card.id),
      role: 'School',
    },
    { name: 'lab assistant', modules: effectiveModules(labRow), label: staffLabel(labRow), cards: ['curriculum_sim', 'lms'], role: 'Lab' },
    { name: 'gate role', modules: effectiveModules({ role: 'gate' }), label: 'Gate Entry · G', cards: ['gate'], role: 'Gate' },
    {
      name: 'grants without dashboard, out of order, with an unknown id',
      modules: effectiveModules({ role: 'teacher', permissions_json: '["library","nonsense","gate"]' }),
      label: 'Teacher · T',
      cards: ['gate', 'library'],
      role: 'Teacher',
    },
    { name: 'a module granted twice', modules: ['gate', 'gate', 'dashboard'], label: 'Gate Entry · G', cards: ['gate'], role: 'Gate' },
    { name: 'only the dashboard', modules: ['dashboard'], label: 'Janitor · J', cards: [], role: 'Janitor' },
  ];
  for (const c of cases) {
    const seen = read(dashboardPage('Green Valley', c.modules, c.label));
    assert.deepEqual(seen.cards.map(([id]) => id), c.cards, c.name);
    assert.equal(seen.count, String(c.cards.length), c.name);
    assert.equal(seen.role, c.role, c.name);
  }
});

test('the card table: thirteen modules, every one a route of its own, the dashboard without a card', () => {
  const routes = dashboardCards.map((card) => card.route);
  assert.equal(dashboardCards.length, 13);
  assert.equal(new Set(routes).size, 13);
  assert.deepEqual([...routes].sort(), allModules().filter((id) => id !== 'dashboard').sort());
  assert.deepEqual(dashboardCards.map((card) => card.code), [
    'MOD_01', 'MOD_02', 'MOD_03', 'MOD_04', 'MOD_05', 'MOD_06', 'MOD_07', 'MOD_08', 'MOD_09', 'MOD_10', 'MOD_11', 'MOD_12', 'MOD_14',
  ]);
  for (const card of dashboardCards) assert.equal(dashboardCardRoutes.get(card.id), card.route);
  for (const id of ['toString', '__proto__', 'constructor', 'dashboard']) assert.equal(dashboardCardRoutes.get(id), undefined, id);
});

test('the school name and the role come into the page as text', () => {
  const cases = [
    ['<b>Bold</b> & "Co"', 'School Admin', '&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;Co&quot;', 'School'],
    ["St. Mary's", '<img src=x onerror=alert(1)> · X', 'St. Mary&#39;s', '&lt;img'],
    ['', ' · Nameless', '', ''],
  ];
  for (const [name, label, welcomeName, role] of cases) {
    const html = dashboardPage(name, ['dashboard', 'gate'], label);
    const seen = read(html);
    assert.equal(seen.welcome, `Welcome, ${welcomeName}. Multi-role school operating system — LMS + ERP modules.`);
    assert.equal(seen.role, role);
    assert.doesNotMatch(html, /<b>|<img src=x/);
  }
});

test('the event log is the same five entries for everyone; the sidebar marks the dashboard', () => {
  const expected = eventLog.map((entry) => [entry.time, entry.text]);
  assert.deepEqual(expected.map(([time]) => time), ['14:22:05', '13:45:12', '12:10:55', '11:30:00', '09:00:00']);
  for (const modules of [allModules(), ['gate']]) {
    assert.deepEqual(read(dashboardPage('S', modules, 'School Admin')).events, expected);
  }
  assert.match(dashboardPage('S', allModules(), 'School Admin'), /<a href="#" id="navDashboard" class="active">/);
  assert.deepEqual(read(dashboardPage('S', ['gate', 'library'], 'x')).sidebarLinks, ['navGate', 'navLibrary']);
});
