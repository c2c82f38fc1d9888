// Reads the stylesheet sources the way the build bundles them (main.css and its imports, in order)
// and checks the theme tokens, the accent-following split and the rules that must win the cascade.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const stylesDir = join(dirname(fileURLToPath(import.meta.url)), '../../src/styles');

// The files that hold the shared look; page partials may add more.
const sharedFiles = [
  'tokens.css', 'base.css', 'frame.css', 'fields.css', 'buttons.css', 'pills.css', 'lists.css',
  'panels.css', 'sidebar.css', 'dialog.css', 'widths.css', 'effects.css',
];

/** Rules of one CSS text: {file, media, selectors, decls: Map(prop → {value, important})}. */
function parseRules(text, file, media = null, out = { rules: [], imports: [], keyframes: [] }) {
  const css = text.replace(/\/\*[\s\S]*?\*\//g, '');
  let i = 0;
  while (i < css.length) {
    const open = css.indexOf('{', i);
    const semi = css.indexOf(';', i);
    if (semi !== -1 && (open === -1 || semi < open) && css.slice(i, semi).trim().startsWith('@import')) {
      out.imports.push(css.slice(i, semi).trim().match(/@import\s+(?:url\()?['"]?([^'")]+)/)[1]);
      i = semi + 1;
      continue;
    }
    // The layer order statement; the files follow it in that order.
    if (semi !== -1 && (open === -1 || semi < open) && css.slice(i, semi).trim().startsWith('@layer')) {
      i = semi + 1;
      continue;
    }
    if (open === -1) break;
    const head = css.slice(i, open).trim();
    let depth = 1;
    let j = open + 1;
    while (depth > 0 && j < css.length) {
      if (css[j] === '{') depth++;
      else if (css[j] === '}') depth--;
      j++;
    }
    const body = css.slice(open + 1, j - 1);
    if (head.startsWith('@media')) {
      parseRules(body, file, head.replace(/^@media\s*/, ''), out);
    } else if (head.startsWith('@keyframes')) {
      out.keyframes.push(head.split(/\s+/)[1]);
    } else {
      const decls = new Map();
      for (const part of body.split(';')) {
        const colon = part.indexOf(':');
        if (colon === -1) continue;
        const value = part.slice(colon + 1).trim();
        decls.set(part.slice(0, colon).trim(), {
          value: value.replace(/\s*!important$/, ''),
          important: /!important$/.test(value),
        });
      }
      out.rules.push({ file, media, selectors: head.split(',').map((s) => s.trim()), decls });
    }
    i = j;
  }
  return out;
}

/** The whole stylesheet in cascade order, following the imports from main.css. */
function loadStylesheet() {
  const all = { rules: [], imports: [], keyframes: [], files: [], sources: new Map() };
  const visit = (file) => {
    const text = readFileSync(join(stylesDir, file), 'utf8');
    all.files.push(file);
    all.sources.set(file, text);
    const parsed = parseRules(text, file);
    all.keyframes.push(...parsed.keyframes);
    all.rules.push(...parsed.rules);
    for (const imported of parsed.imports) {
      assert.match(imported, /^\.\//, `${file} imports only local files`);
      visit(imported.replace(/^\.\//, ''));
    }
  };
  visit('main.css');
  return all;
}

const sheet = loadStylesheet();

/** The last value the stylesheet gives the property for the selector (outside or inside a media query). */
function valueOf(selector, property, media = null) {
  let found;
  for (const rule of sheet.rules) {
    if (rule.media === media && rule.selectors.includes(selector) && rule.decls.has(property)) {
      found = rule.decls.get(property);
    }
  }
  assert.ok(found, `${selector} { ${property} } ${media ?? ''}`);
  return found;
}

test('the root defines every theme token, with the default accent', () => {
  const root = sheet.rules.filter((r) => r.selectors.includes(':root') && r.media === null);
  const tokens = new Map(root.flatMap((r) => [...r.decls].map(([k, v]) => [k, v.value])));
  const expected = [
    '--background', '--on-surface', '--on-surface-variant', '--primary-container', '--on-primary',
    '--secondary-fixed', '--error-color', '--outline-variant', '--surface-lowest', '--glass-bg',
    '--glass-border',
  ];
  for (const name of expected) assert.ok(tokens.has(name), name);
  assert.equal(tokens.get('--primary-container'), '#00f2ff');
  assert.equal(tokens.get('--glass-border').replace(/\s/g, ''), 'rgba(255,255,255,.1)');
  assert.equal(tokens.get('--background'), '#10141a');
  assert.equal(tokens.get('--on-primary'), '#00363a');
});

test('the shared files are all imported and refer only to custom properties the sheet defines', () => {
  for (const file of sharedFiles) assert.ok(sheet.files.includes(file), `${file} is imported`);
  const declared = new Set(sheet.rules.flatMap((r) => [...r.decls.keys()].filter((k) => k.startsWith('--'))));
  for (const file of sharedFiles) {
    for (const [, name] of sheet.sources.get(file).matchAll(/var\((--[\w-]+)/g)) {
      assert.ok(declared.has(name), `${file} uses undefined ${name}`);
    }
  }
});

test('accented rules use the tokens while glows and grid lines stay fixed cyan', () => {
  const followsAccent = [
    ['.label-caps', 'color'],
    ['.field-label', 'color'],
    ['.btn-primary', 'background'],
    ['.btn-outline', 'color'],
    ['.dash-nav a.active', 'color'],
    ['.dash-nav a.active', 'border-right'],
    ['.status-pill.demo', 'color'],
    ['.student-table th', 'color'],
    ['.field-input-wrap input:focus', 'border-bottom-color'],
    ['.tessary-modal-title', 'color'],
    ['.tessary-modal-btn', 'background'],
  ];
  for (const [selector, property] of followsAccent) {
    assert.match(valueOf(selector, property).value, /var\(--primary-container\)/, `${selector} ${property}`);
  }
  for (const selector of ['.module-panel', '.student-table-wrap', '.student-search-wrap']) {
    assert.match(valueOf(selector, 'border').value, /var\(--glass-border\)/, selector);
  }

  const staysCyan = [
    ['.cyber-grid', 'background-image'],
    ['.dash-shell', 'background-image'],
    ['.scanline', 'background'],
    ['.btn-primary', 'box-shadow'],
    ['.btn-outline', 'border'],
    ['.dash-sidebar', 'border-right'],
    ['.tessary-modal-box', 'border'],
  ];
  for (const [selector, property] of staysCyan) {
    const { value } = valueOf(selector, property);
    assert.doesNotMatch(value, /var\(/, `${selector} ${property}`);
    assert.match(value, /rgba\(0,\s*242,\s*255|#00f2ff[0-9a-f]{2}\b/i, `${selector} ${property}`);
  }
});

test('outside the tokens, cyan is written only with an alpha, so a solid accent always follows the theme', () => {
  for (const file of sharedFiles.filter((f) => f !== 'tokens.css')) {
    const css = sheet.sources.get(file).replace(/\/\*[\s\S]*?\*\//g, '');
    assert.doesNotMatch(css, /#00f2ff(?![0-9a-f])/i, file);
    assert.doesNotMatch(css, /rgb\(0,\s*242,\s*255\)/i, file);
  }
});

test('rules that are easy to get wrong', () => {
  assert.equal(valueOf('.status-pill', 'display').value, 'flex');
  const search = valueOf('.student-search-wrap input', 'border-bottom');
  assert.deepEqual([search.value, search.important], ['none', true]);
  assert.equal(valueOf('.dash-sidebar', 'width').value, '240px');
  assert.equal(valueOf('.tessary-modal-message', 'white-space').value, 'pre-line');
  assert.equal(valueOf('.tessary-modal-overlay', 'z-index').value, '9999');
  assert.ok(sheet.keyframes.includes('scanline'));
  assert.match(valueOf('.scanline', 'animation').value, /^scanline 8s linear infinite$/);
});

test('narrow windows hide the sidebar and stack the shared column layouts', () => {
  assert.equal(valueOf('.dash-sidebar', 'display', '(max-width: 900px)').value, 'none');
  for (const selector of ['.os-two-col', '.os-card-grid', '.perm-grid', '.dash-grid']) {
    assert.equal(valueOf(selector, 'grid-template-columns', '(max-width: 900px)').value, '1fr', selector);
  }
  assert.equal(valueOf('.dash-modules', 'grid-template-columns', '(max-width: 1100px)').value, 'repeat(2, 1fr)');
  assert.equal(valueOf('.sim-subject-tabs', 'grid-template-columns', '(max-width: 720px)').value, '1fr');
});

test('reduced motion stops the animations, forced and after every other animation rule', () => {
  const media = '(prefers-reduced-motion: reduce)';
  const index = sheet.rules.findIndex((r) => r.media === media && r.selectors.includes('.scanline'));
  assert.ok(index >= 0);
  const rule = sheet.rules[index];
  for (const selector of ['.dash-shell > *', '.scanline', '.dash-sidebar', '.mod-card']) {
    assert.ok(rule.selectors.includes(selector), selector);
  }
  for (const property of ['animation', 'transition']) {
    assert.deepEqual(rule.decls.get(property), { value: 'none', important: true }, property);
  }
  const laterAnimation = sheet.rules
    .slice(index + 1)
    .filter((r) => [...r.decls.keys()].some((k) => k.startsWith('animation') || k.startsWith('transition')));
  assert.deepEqual(laterAnimation.map((r) => r.selectors.join(', ')), []);
});

test('the lighter effects come after the panel rules they soften', () => {
  const last = (selector, property) =>
    sheet.rules.findLast((r) => r.media === null && r.selectors.includes(selector) && r.decls.has(property));
  assert.equal(last('.mod-card', 'backdrop-filter').decls.get('backdrop-filter').value, 'blur(6px)');
  assert.equal(last('.dash-shell .scanline', 'opacity').decls.get('opacity').value, '.35');
  assert.equal(last('.dash-shell > *', 'animation-duration').decls.get('animation-duration').value, '18s');
});

test('lists and the sidebar paint their glass over the page colour instead of blurring what is behind', () => {
  for (const selector of ['.student-table-wrap', '.dash-sidebar']) {
    const blurs = sheet.rules.filter((r) => r.selectors.includes(selector) && r.decls.has('backdrop-filter'));
    assert.deepEqual(blurs.map((r) => r.file), [], selector);
    assert.match(valueOf(selector, 'background').value, /, var\(--background\)$/, selector);
  }
});

test('nothing is fetched from outside the program', () => {
  for (const [file, text] of sheet.sources) {
    assert.doesNotMatch(text, /url\(\s*['"]?(https?:|\/\/)/i, file);
    assert.doesNotMatch(text, /@import\s+(url\()?\s*['"]?(https?:|\/\/)/i, file);
  }
});

test('the primary and dialog buttons share the filled look at their own sizes; dialogs and the event log share the top accent line', () => {
  const filled = {
    background: 'var(--primary-container)', color: 'var(--on-primary)', border: 'none', 'border-radius': '6px',
    'font-weight': '800', 'letter-spacing': '.08em', cursor: 'pointer', 'box-shadow': '0 0 20px #00f2ff4d',
  };
  const accentLine = {
    content: '""', position: 'absolute', top: '0', left: '0', right: '0', height: '2px',
    background: 'linear-gradient(90deg, transparent, var(--primary-container), transparent)',
  };
  const cases = [
    ['.btn-primary', { ...filled, width: '100%', padding: '14px', 'font-size': '14px', 'margin-top': '8px', transition: 'all .2s ease' }],
    ['.tessary-modal-btn', { ...filled, width: '100%', padding: '12px', 'font-size': '13px' }],
    ['.btn-primary:hover', { 'box-shadow': '0 0 30px #00f2ff80' }],
    ['.tessary-modal-btn:hover', { 'box-shadow': '0 0 30px #00f2ff80' }],
    ['.tessary-modal-box::before', accentLine],
    ['.event-log-panel::before', accentLine],
  ];
  for (const [selector, declarations] of cases) {
    for (const [property, value] of Object.entries(declarations)) {
      assert.equal(valueOf(selector, property).value, value, `${selector} { ${property} }`);
    }
  }
  // The dialog buttons never pick up the page buttons' gap and motion.
  const dialogButton = sheet.rules.filter((rule) => rule.media === null && rule.selectors.includes('.tessary-modal-btn'));
  assert.ok(dialogButton.every((rule) => !rule.decls.has('margin-top') && !rule.decls.has('transition')));
  // The quiet acknowledge button still drops the glow, also when hovered (it comes after the shared hover).
  assert.equal(valueOf('.tessary-modal-btn-ack:not(:only-child)', 'box-shadow').value, 'none');
  const order = (selector) => sheet.rules.findIndex((rule) => rule.selectors.includes(selector));
  assert.ok(order('.tessary-modal-btn:hover') < order('.tessary-modal-btn-ack:not(:only-child)'));
});
