#!/usr/bin/env node
// Checks that the code keeps to its layers, and names every import or include that does not:
//   interface (ui/src):
//     - a feature imports app/, native/ and sync/index.js (the engine's one face), never another
//       feature or the feature list;
//     - app/ never imports a feature (it reads the feature list, features/index.js, only);
//     - sync/ and native/ never import app/ or a feature, and native/ never imports sync/;
//     - a feature's stylesheet sits inside `@layer pages`, so it cannot outrank the shared look;
//     - markup goes into the page only through app/dom.js (setMarkup, which takes `html` results
//       alone): no other file writes innerHTML or outerHTML or calls insertAdjacentHTML;
//   native side (backend/src):
//     - core/ never includes the desktop shell;
//     - core/sql never includes core/ipc.
// Exits 1 when anything breaks a rule. Usage: node scripts/check-layers.mjs [repository root]

import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..'));

/** Every file under `dir` whose name ends with one of `endings`, as paths relative to `base`. */
function filesUnder(dir, endings, base = dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path, endings, base);
    return endings.some((ending) => entry.name.endsWith(ending)) ? [relative(base, path).split(sep).join('/')] : [];
  });
}

const withoutComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`])\/\/.*$/gm, '$1');

/** The relative module specifiers a JS file imports (static, dynamic and re-exports). */
function importsOf(text) {
  const code = withoutComments(text);
  const found = [];
  for (const pattern of [/\bfrom\s*['"]([^'"]+)['"]/g, /\bimport\s*\(\s*['"]([^'"]+)['"]\s*\)/g, /\bimport\s*['"]([^'"]+)['"]/g]) {
    for (const match of code.matchAll(pattern)) if (match[1].startsWith('.')) found.push(match[1]);
  }
  return found;
}

/** The markup writes of a JS file that bypass setMarkup, as the text of each ("innerHTML =", …). */
function markupWritesOf(text) {
  const code = withoutComments(text);
  return [...code.matchAll(/\.(innerHTML|outerHTML)\s*(\+?=)(?!=)|\.(insertAdjacentHTML)\s*\(/g)].map((m) =>
    m[3] ? `${m[3]}(` : `${m[1]} ${m[2]}`,
  );
}

/** The top folder of a path inside ui/src ("app", "features", …) and, for features, the feature. */
function placeOf(path) {
  const [top, second] = path.split('/');
  return { top, feature: top === 'features' && path !== 'features/index.js' ? second : null };
}

/** What is wrong with `from` (a path in ui/src) importing `to`, or null. */
function interfaceBreach(from, to) {
  const a = placeOf(from);
  const b = placeOf(to);
  if (a.feature) {
    if (b.top === 'features' && b.feature !== a.feature) return 'a feature imports another feature or the feature list';
    if (b.top === 'sync' && to !== 'sync/index.js') return 'a feature reaches into sync/ past sync/index.js';
  }
  if (a.top === 'app' && b.feature) return 'app/ imports a feature';
  if ((a.top === 'sync' || a.top === 'native') && (b.top === 'app' || b.top === 'features')) return `${a.top}/ imports ${b.top}/`;
  if (a.top === 'native' && b.top === 'sync') return 'native/ imports sync/';
  return null;
}

function checkInterface(problems) {
  const src = join(root, 'ui/src');
  for (const file of filesUnder(src, ['.js', '.mjs'])) {
    const text = readFileSync(join(src, file), 'utf8');
    if (file !== 'app/dom.js') {
      for (const write of markupWritesOf(text)) problems.push(`ui/src/${file} writes markup by "${write}": only setMarkup of app/dom.js may`);
    }
    for (const specifier of importsOf(text)) {
      const target = relative(src, resolve(src, dirname(file), specifier)).split(sep).join('/');
      const breach = interfaceBreach(file, target);
      if (breach) problems.push(`ui/src/${file} imports ${specifier}: ${breach}`);
    }
  }
  for (const file of filesUnder(join(src, 'features'), ['.css'])) {
    const css = readFileSync(join(src, 'features', file), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '').trim();
    if (!/^@layer\s+pages\s*\{[\s\S]*\}$/.test(css)) {
      problems.push(`ui/src/features/${file}: a feature's stylesheet must be wrapped in @layer pages { … }`);
    }
  }
}

/** The quoted includes of a C++ file. */
const includesOf = (text) => [...withoutComments(text).matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)].map((m) => m[1]);

function checkNative(problems) {
  const core = join(root, 'backend/src/core');
  const shell = join(root, 'backend/src/shell');
  for (const file of filesUnder(core, ['.h', '.hpp', '.cpp', '.cc'])) {
    const here = dirname(join(core, file));
    for (const include of includesOf(readFileSync(join(core, file), 'utf8'))) {
      // Includes resolve against the file's folder, core/, then src/ (where the shell's headers live).
      const candidates = [resolve(here, include), resolve(core, include), resolve(core, '..', include)];
      const target = candidates.find((path) => existsSync(path));
      if (!target) continue;
      if (target.startsWith(shell + sep)) problems.push(`backend/src/core/${file} includes "${include}": core/ includes the desktop shell`);
      if (file.startsWith('sql/') && target.startsWith(join(core, 'ipc') + sep)) {
        problems.push(`backend/src/core/${file} includes "${include}": core/sql includes core/ipc`);
      }
    }
  }
}

const problems = [];
checkInterface(problems);
checkNative(problems);
if (problems.length > 0) {
  for (const problem of problems) console.error(problem);
  console.error(`${problems.length} place(s) break the layer rules (see the README's "Code layout").`);
  process.exit(1);
}
console.log('Layers: every import, include and markup write keeps to the rules.');
