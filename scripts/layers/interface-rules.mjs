// The interface's rules: which folder may import which, the engine without DOM or dialogs, SQL
// only where it belongs, new rows of the synced tables with ids from native/rowIds.js, markup
// only through app/dom.js, and each feature stylesheet one `@layer pages` block.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { filesUnder, lineAt } from './files.mjs';
import { isPathName, landing, loadParser, memberName, modulesLoaded, reachedFolder, walk } from './modules.mjs';
import { blockInsertsWithoutIds, mayHoldSql, sqlTexts } from './sql-text.mjs';

// One path of each kind a folder may hold, for reading what a name known only by its start may reach.
const sampleTargets = [
  '*/x.js', 'x.js', 'index.js', 'app/x.js', 'native/x.js', 'update/x.js', 'sync/index.js', 'sync/x.js',
  'features/index.js', 'features/*/x.js',
];

/** The top folder of a path inside ui/src ("app", "features", …, ".." outside) and, for a feature's files, the feature. */
function placeOf(path) {
  const parts = path.split('/');
  return { top: parts[0], feature: parts[0] === 'features' && parts.length > 2 ? parts[1] : null };
}

const forbiddenTops = new Map([
  ['update', ['features']],
  ['sync', ['features', 'update', 'app']],
  ['native', ['features', 'app', 'sync']],
]);

/** What is wrong with `from` (a path in ui/src) loading `to`, or null. */
function importBreach(from, to) {
  const a = placeOf(from);
  const b = placeOf(to);
  if (a.feature) {
    if (b.feature === a.feature) return null;
    if (b.top === 'features') return 'a feature imports another feature or the feature list';
    if (b.top === 'sync') return to === 'sync/index.js' ? null : 'a feature reaches into sync/ past sync/index.js';
    if (['app', 'native', 'update'].includes(b.top)) return null;
    return 'a feature imports only its own folder, app/, native/, sync/index.js and update/';
  }
  if (a.top === 'app' && b.top === 'features' && to !== 'features/index.js') {
    return 'app/ imports a feature (it reads only the list, features/index.js)';
  }
  if (a.top === 'app' && b.top === 'sync' && to !== 'sync/index.js') return 'app/ reaches into sync/ past sync/index.js';
  if (forbiddenTops.get(a.top)?.includes(b.top)) return `${a.top}/ imports ${b.top}/`;
  return null;
}

/** The problem with one module a file loads (`where` names the place), or null. */
function moduleProblem(file, module, where) {
  if (module.exact !== undefined) {
    if (!isPathName(module.exact)) return null;
    const target = landing(file, module.exact);
    const breach = importBreach(file, target);
    return breach && `${where} imports ${module.written} (${target}): ${breach}`;
  }
  if (module.prefix !== '' && !isPathName(module.prefix)) return null;
  const folder = reachedFolder(file, module.prefix);
  for (const sample of sampleTargets) {
    const breach = importBreach(file, folder + sample);
    if (breach) {
      return `${where} imports ${module.written}, which may reach anything in ${folder ? `ui/src/${folder}` : 'ui/src'} ` +
        `(such as ${folder + sample}): ${breach}`;
    }
  }
  return null;
}

const domAndDialogNames = new Set(['document', 'alert', 'confirm', 'prompt']);
const globalObjects = new Set(['window', 'globalThis', 'self']);

/** Whether an identifier names a variable where it stands (not a property, a key or a label). */
function isVariable(node, parent) {
  if (parent.type === 'MemberExpression') return parent.object === node || parent.computed;
  if (['Property', 'MethodDefinition', 'PropertyDefinition'].includes(parent.type)) return parent.key !== node || parent.computed;
  if (['LabeledStatement', 'BreakStatement', 'ContinueStatement'].includes(parent.type)) return false;
  if (parent.type === 'ImportSpecifier') return parent.local === node;
  if (parent.type === 'ExportSpecifier') return parent.local === node;
  return true;
}

/** Every use of the DOM or a dialog in a parsed file, as `{offset, name}`. */
function domAndDialogUses(ast) {
  const uses = [];
  walk(ast, (node, parent) => {
    if (node.type === 'Identifier' && domAndDialogNames.has(node.name) && parent && isVariable(node, parent)) {
      uses.push({ offset: node.start, name: node.name });
    }
    const name = memberName(node);
    if (domAndDialogNames.has(name) && globalObjects.has(node.object.name)) {
      uses.push({ offset: node.start, name: `${node.object.name}.${name}` });
    }
  });
  return uses;
}

const markupProperties = new Set(['innerHTML', 'outerHTML']);

/** Every markup write in a parsed file, as `{offset, name}`. */
function markupWrites(ast) {
  const writes = [];
  walk(ast, (node) => {
    if (node.type === 'AssignmentExpression' && markupProperties.has(memberName(node.left))) {
      writes.push({ offset: node.start, name: `${memberName(node.left)} ${node.operator}` });
    }
    if (node.type === 'CallExpression' && memberName(node.callee) === 'insertAdjacentHTML') {
      writes.push({ offset: node.start, name: 'insertAdjacentHTML()' });
    }
  });
  return writes;
}

/** Whether a stylesheet (comments removed) is one `@layer pages { … }` block and nothing else. */
function isOnePagesLayer(css) {
  const text = css.trim();
  const opening = /^@layer\s+pages\s*\{/.exec(text);
  if (!opening) return false;
  let depth = 0;
  for (let at = opening[0].length - 1; at < text.length; at += 1) {
    const char = text[at];
    if (char === '"' || char === "'") {
      for (at += 1; at < text.length && text[at] !== char; at += 1) if (text[at] === '\\') at += 1;
    } else if (char === '{') {
      depth += 1;
    } else if (char === '}' && --depth === 0) {
      return at === text.length - 1;
    }
  }
  return false;
}

export function checkInterface(root, problems) {
  const src = join(root, 'ui/src');
  const files = filesUnder(src, ['.js', '.mjs']);
  const parse = files.length > 0 ? loadParser() : null;
  for (const file of files) {
    const text = readFileSync(join(src, file), 'utf8');
    let ast;
    try {
      ast = parse(text);
    } catch (error) {
      const where = Number.isInteger(error.pos) ? `:${lineAt(text, error.pos)}` : '';
      problems.push(`ui/src/${file}${where}: cannot be read as a module, so its imports cannot be checked: ${error.message}`);
      continue;
    }
    const at = (offset) => `ui/src/${file}:${lineAt(text, offset)}`;
    for (const module of modulesLoaded(ast, text)) {
      const problem = moduleProblem(file, module, at(module.offset));
      if (problem) problems.push(problem);
    }
    if (file.startsWith('sync/')) {
      for (const use of domAndDialogUses(ast)) problems.push(`${at(use.offset)}: sync/ uses ${use.name} (the engine has no DOM and no dialog)`);
    }
    if (!mayHoldSql(file)) {
      for (const sql of sqlTexts(ast)) problems.push(`${at(sql.offset)}: SQL text outside a feature's queries.js, native/ and sync/: ${sql.name}`);
    }
    // The row sync and restore write rows with the ids they carry.
    if (!file.startsWith('sync/')) {
      for (const insert of blockInsertsWithoutIds(ast)) {
        problems.push(`${at(insert.offset)}: inserts into ${insert.table} without an id from newRowId or newRowIds (native/rowIds.js): ${insert.name}`);
      }
    }
    if (file !== 'app/dom.js') {
      for (const write of markupWrites(ast)) problems.push(`${at(write.offset)}: writes markup with ${write.name} outside app/dom.js`);
    }
  }
  for (const file of filesUnder(join(src, 'features'), ['.css'])) {
    const css = readFileSync(join(src, 'features', file), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    if (!isOnePagesLayer(css)) {
      problems.push(`ui/src/features/${file}: a feature's stylesheet must be wrapped in @layer pages { … }, with nothing outside it`);
    }
  }
}
