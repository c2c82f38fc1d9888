import { test } from 'node:test';
import assert from 'node:assert/strict';

import { effectiveModules, moduleIds } from '../../src/app/modules.js';
import { navLink as navLinkHtml, renderSidebar as sidebarHtml } from '../../src/app/sidebar.js';

// The markup as text.
const navLink = (...args) => String(navLinkHtml(...args));
const renderSidebar = (...args) => String(sidebarHtml(...args));

// The link element ids of the sidebar markup, in markup order.
function linkIds(html) {
  const nav = html.match(/<nav class="dash-nav">([\s\S]*?)<\/nav>/);
  assert.ok(nav, 'sidebar has its nav');
  return [...nav[1].matchAll(/<a href="#" id="([^"]*)"/g)].map((m) => m[1]);
}

function activeIds(html) {
  return [...html.matchAll(/<a href="#" id="([^"]*)" class="active"/g)].map((m) => m[1]);
}

test('renderSidebar shows the allowed links in sidebar order', () => {
  const cases = [
    ['dashboard', [], ['navDashboard']],
    ['gate', undefined, ['navDashboard']],
    ['gate', effectiveModules({ role: 'gate' }), ['navDashboard', 'navGate']],
    ['lms', ['lms', 'gate', 'dashboard'], ['navDashboard', 'navGate', 'navLms']],
    ['gate', ['gate', 'gate', 'library'], ['navGate', 'navLibrary']],
    ['gate', ['gate', 'nonsense', '__proto__', 'toString'], ['navGate']],
    ['principal', [...moduleIds], [
      'navDashboard', 'navStudents', 'navFaculty', 'navSchedule', 'navSimulations', 'navTeacherHq',
      'navPrincipal', 'navGate', 'navLibrary', 'navCanteen', 'navTransport', 'navAccountancy', 'navLms',
      'navSettings',
    ]],
  ];
  for (const [page, modules, expected] of cases) {
    const html = renderSidebar(page, modules);
    assert.deepEqual(linkIds(html), expected, `${page} ${JSON.stringify(modules)}`);
  }
});

test('only the link of the current page is active', () => {
  const all = [...moduleIds];
  const cases = [
    ['teachers', all, ['navFaculty']],
    ['teacher_hq', all, ['navTeacherHq']],
    ['gate', ['dashboard', 'gate'], ['navGate']],
    ['settings', ['dashboard', 'gate'], []],
    ['sim_science', all, []],
  ];
  for (const [page, modules, expected] of cases) {
    assert.deepEqual(activeIds(renderSidebar(page, modules)), expected, page);
  }
});

test('the sidebar carries the logo slot, captions and the LOGOUT button', () => {
  const html = renderSidebar('dashboard', []);
  assert.match(html, /^<aside class="dash-sidebar">/);
  assert.match(html, /<div class="dash-sidebar-brand-icon" id="sidebarLogoSlot"><img src="\/tessary-logo.png"/);
  assert.match(html, /<div class="label-caps">TESSARY_OS<\/div>/);
  assert.match(html, />SCHOOL_OS</);
  assert.match(html, /<button type="button" id="logout-btn" class="btn-outline">LOGOUT<\/button>/);
  assert.equal(html.match(/<a /g).length, 1);
});

test('navLink escapes every text it puts into markup', () => {
  const hostile = { page: 'x', module: 'x', id: '"><script>1</script>', icon: '<img src=x>', label: `a&b "c" 'd' <e>` };
  assert.equal(
    navLink(hostile, 'x'),
    '<a href="#" id="&quot;&gt;&lt;script&gt;1&lt;/script&gt;" class="active">' +
      '<span>&lt;img src=x&gt;</span><span>a&amp;b &quot;c&quot; &#39;d&#39; &lt;e&gt;</span></a>',
  );
  assert.equal(
    navLink({ page: 'gate', id: 'navGate', icon: '🚪', label: 'Gate Entry' }, 'dashboard'),
    '<a href="#" id="navGate" class=""><span>🚪</span><span>Gate Entry</span></a>',
  );
});
