#!/usr/bin/env node
// Checks that the code keeps to its layers, and names every import, include or line that does not:
//   interface (ui/src), read with the bundler's own parser, so comments and strings never count:
//     - a feature imports its own folder, app/, native/, sync/index.js and update/, never another
//       feature or the feature list;
//     - app/ never imports a feature (it reads only the list, features/index.js) and reaches the
//       engine only through sync/index.js;
//     - update/ and sync/ never import a feature; sync/ never imports update/ or app/, and never
//       uses the DOM or a dialog (document, alert, confirm, prompt, also as window.alert and the like);
//     - native/ imports neither app/, sync/ nor a feature;
//     - SQL text stands only in a feature's queries.js, in native/ and in sync/;
//     - no file but app/dom.js writes markup (innerHTML, outerHTML, insertAdjacentHTML);
//     - a feature's stylesheet is one `@layer pages { … }` block, so it cannot outrank the shared look;
//   native side (backend/src):
//     - core/ never includes the desktop shell, directly or through another header;
//     - core/sql never reaches core/ipc through any header.
// Every static import, re-export, dynamic import(), import.meta.glob and new URL(…, import.meta.url)
// counts. A name known only up to its start (`./parts/${name}.js`) may reach anything in the folder
// that start names, and breaks a rule when anything there would.
// Exits 1 when anything breaks a rule. Usage: node scripts/check-layers.mjs [repository root]

import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, posix, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repositoryRoot = join(dirname(fileURLToPath(import.meta.url)), '..');

/** Every file under `dir` whose name ends with one of `endings`, as paths relative to `base`. */
function filesUnder(dir, endings, base = dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path, endings, base);
    return endings.some((ending) => entry.name.endsWith(ending)) ? [relative(base, path).split(sep).join('/')] : [];
  });
}

/** The 1-based line of a character offset. */
function lineAt(text, offset) {
  let line = 1;
  for (let at = text.indexOf('\n'); at !== -1 && at < offset; at = text.indexOf('\n', at + 1)) line += 1;
  return line;
}

// ---------------------------------------------------------------------------------------------
// Interface

/**
 * Rollup's parser (an ESTree tree), from the interface's own packages. Throws, saying what to run,
 * when they are not installed.
 */
function loadParser() {
  try {
    return createRequire(join(repositoryRoot, 'ui/package.json'))('rollup/parseAst').parseAst;
  } catch (error) {
    throw new Error(
      `the layer check reads JavaScript with Rollup's parser from ui/node_modules and cannot load it (${error.message}); ` +
        "install the interface's packages first (./scripts/build.sh runs npm ci in ui/)",
    );
  }
}

/** Calls `visit(node, parent)` for every node of the tree, parents first. */
function walk(node, visit, parent = null) {
  visit(node, parent);
  for (const value of Object.values(node)) {
    if (Array.isArray(value)) {
      for (const child of value) if (typeof child?.type === 'string') walk(child, visit, node);
    } else if (typeof value?.type === 'string') {
      walk(value, visit, node);
    }
  }
}

/** The text of a string literal or of a template literal without expressions, else null. */
function staticText(node) {
  if (node?.type === 'Literal' && typeof node.value === 'string') return node.value;
  if (node?.type === 'TemplateLiteral' && node.expressions.length === 0) return node.quasis[0].value.cooked;
  return null;
}

/**
 * What is known of a module name written as `node`: `{exact}` when it is fixed, else `{prefix}`,
 * the text it surely starts with ("" when nothing is known).
 */
function moduleName(node) {
  const exact = staticText(node);
  if (exact !== null) return { exact };
  if (node?.type === 'TemplateLiteral') return { prefix: node.quasis[0].value.cooked };
  if (node?.type === 'BinaryExpression' && node.operator === '+') {
    const left = moduleName(node.left);
    if (left.prefix !== undefined) return left;
    const right = moduleName(node.right);
    return right.exact !== undefined ? { exact: left.exact + right.exact } : { prefix: left.exact + right.prefix };
  }
  return { prefix: '' };
}

/** The name of a member `a.name` or `a['name']`, else null. */
function memberName(node) {
  if (node?.type !== 'MemberExpression') return null;
  if (!node.computed) return node.property.type === 'Identifier' ? node.property.name : null;
  return staticText(node.property);
}

const isImportMeta = (node) =>
  node?.type === 'MetaProperty' && node.meta.name === 'import' && node.property.name === 'meta';

/** The modules one glob pattern of import.meta.glob may load: fixed up to its first wildcard. */
function globName(pattern) {
  const wildcard = pattern.search(/[*?[{]/);
  return wildcard === -1 ? { exact: pattern } : { prefix: pattern.slice(0, wildcard) };
}

/**
 * Every module a parsed file loads, as `{offset, written, exact}` or `{offset, written, prefix}`:
 * static imports and re-exports, import(), import.meta.glob and new URL(…, import.meta.url).
 */
function modulesLoaded(ast, text) {
  const found = [];
  const add = (node, name) => found.push({ offset: node.start, written: text.slice(node.start, node.end), ...name });
  walk(ast, (node) => {
    if (['ImportDeclaration', 'ExportAllDeclaration', 'ExportNamedDeclaration'].includes(node.type) && node.source) {
      add(node.source, moduleName(node.source));
    } else if (node.type === 'ImportExpression') {
      add(node.source, moduleName(node.source));
    } else if (node.type === 'CallExpression' && isImportMeta(node.callee.object) && memberName(node.callee) === 'glob') {
      const patterns = node.arguments[0]?.type === 'ArrayExpression' ? node.arguments[0].elements : [node.arguments[0]];
      for (const pattern of patterns) {
        const text = staticText(pattern);
        if (text === null) add(pattern ?? node, { prefix: '' });
        else if (!text.startsWith('!')) add(pattern, globName(text));
      }
    } else if (node.type === 'NewExpression' && node.callee.name === 'URL' && node.arguments[0] && memberName(node.arguments[1]) === 'url' &&
        isImportMeta(node.arguments[1].object)) {
      add(node.arguments[0], moduleName(node.arguments[0]));
    }
  });
  return found;
}

const isPathName = (name) => name.startsWith('.') || name.startsWith('/');

/**
 * Where a path-like module name written in `file` lands, relative to ui/src (it may start with
 * "../" when it leaves ui/src). A leading "/" is the interface's root, ui/, as the bundler reads it.
 */
function landing(file, name) {
  return name.startsWith('/')
    ? posix.relative('src', posix.normalize(name.slice(1)))
    : posix.normalize(posix.join(posix.dirname(file), name));
}

/**
 * The folder (relative to ui/src, "" for the whole of it) a module name known only up to `prefix`
 * may reach from `file`. A name that leaves ui/src may come back anywhere into it.
 */
function reachedFolder(file, prefix) {
  const folder = /(^|\/)\.\.?$/.test(prefix) ? `${prefix}/` : prefix.slice(0, prefix.lastIndexOf('/') + 1);
  if (!isPathName(prefix) || folder === '') return '';
  const path = landing(file, folder).replace(/\/$/, '');
  return ['', '.', '..'].includes(path) || path.startsWith('../') ? '' : `${path}/`;
}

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

// A table or column name as it follows a keyword: lower-case, quoted, bracketed or written in.
const sqlName = String.raw`(?:[a-z_][\w.]*|["\x60\[(]|\$\{)`;
// Statements as this code writes them: keywords in capitals, names in lower case. Capitals alone
// ("CREATE BILL", "UPDATE NOW", "DELETE FROM LIST") are button texts, not statements.
const sqlStatements = new RegExp(
  [
    String.raw`\bSELECT\s[\s\S]*?\bFROM\s+${sqlName}`,
    String.raw`\b(?:INSERT|REPLACE)\s+(?:OR\s+[A-Z]+\s+)?INTO\s+${sqlName}`,
    String.raw`\bUPDATE\s+${sqlName}\S*\s+SET\s`,
    String.raw`\bDELETE\s+FROM\s+${sqlName}`,
    String.raw`\bCREATE\s+(?:UNIQUE\s+|TEMP\s+|TEMPORARY\s+|VIRTUAL\s+)?(?:TABLE|INDEX|VIEW|TRIGGER)\s`,
    String.raw`\bALTER\s+TABLE\s+${sqlName}`,
    String.raw`\bDROP\s+(?:TABLE|INDEX|VIEW|TRIGGER)\s`,
    String.raw`\bPRAGMA\s+${sqlName}`,
  ].join('|'),
);
// The same in any case counts when the text also binds a value (`= ?`, `(?, ?)`), selects a star or
// counts: marks a sentence does not carry.
const sqlStatementsAnyCase = new RegExp(sqlStatements.source, 'i');
const sqlMarks = /[=(,]\s*\?|\?\s*[,)]|\bselect\s+\*|\bcount\s*\(/i;

/** Whether a literal's text holds an SQL statement. */
export function looksLikeSql(text) {
  return sqlStatements.test(text) || (sqlMarks.test(text) && sqlStatementsAnyCase.test(text));
}

/** Every string or template literal of a parsed file that holds SQL, as `{offset, name}`. */
function sqlTexts(ast) {
  const found = [];
  walk(ast, (node) => {
    const text = node.type === 'TemplateLiteral' ? node.quasis.map((q) => q.value.cooked ?? q.value.raw).join('${}') : staticText(node);
    if (text !== null && looksLikeSql(text)) {
      const line = text.trim().split('\n')[0];
      found.push({ offset: node.start, name: JSON.stringify(line.length > 70 ? `${line.slice(0, 70)}…` : line) });
    }
  });
  return found;
}

const mayHoldSql = (file) => /^features\/[^/]+\/queries\.js$/.test(file) || /^(native|sync)\//.test(file);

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

function checkInterface(root, problems) {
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

// ---------------------------------------------------------------------------------------------
// Native side

/** C++ text with its comments and raw strings blanked (line breaks kept); other strings and characters are skipped over. */
function withoutCppComments(text) {
  let out = '';
  for (let at = 0; at < text.length; ) {
    const rest = text.slice(at, at + 2);
    const raw = /^R"([^(\s]*)\(/.exec(text.slice(at, at + 20));
    let end;
    if (raw && /(^|\W)(u8|u|U|L)?$/.test(text.slice(Math.max(0, at - 3), at))) {
      const close = text.indexOf(`)${raw[1]}"`, at + raw[0].length);
      end = close === -1 ? text.length : close + raw[1].length + 2;
      // A raw string may span lines that look like directives; only its line breaks are kept.
      out += text.slice(at, end).replace(/[^\n]/g, ' ');
      at = end;
      continue;
    } else if (text[at] === '"' || (text[at] === "'" && !/\w/.test(text[at - 1] ?? ''))) {
      end = at + 1;
      while (end < text.length && text[end] !== text[at] && text[end] !== '\n') end += text[end] === '\\' ? 2 : 1;
      end += 1;
    } else if (rest === '//' || rest === '/*') {
      const close = rest === '//' ? text.indexOf('\n', at) : text.indexOf('*/', at + 2);
      end = close === -1 ? text.length : rest === '//' ? close : close + 2;
      out += text.slice(at, end).replace(/[^\n]/g, ' ');
      at = end;
      continue;
    } else {
      end = at + 1;
    }
    out += text.slice(at, end);
    at = end;
  }
  return out;
}

/** A reader of the includes of the files under backend/src, each resolved once. */
function includeGraph(root) {
  const src = join(root, 'backend/src');
  const core = join(src, 'core');
  const read = new Map();
  /** The includes of `file` (absolute) as `{line, written, target}`, target the file it lands on or null. */
  return function includesOf(file) {
    if (!read.has(file)) {
      const text = existsSync(file) ? withoutCppComments(readFileSync(file, 'utf8')) : '';
      const includes = [...text.matchAll(/^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)/gm)].map((match) => {
        const name = match[1] ?? match[2];
        // Quoted names look in the file's own folder first; both forms then in core/ and in src/.
        const folders = match[1] !== undefined ? [dirname(file), core, src] : [core, src];
        const target = folders.map((folder) => resolve(folder, name)).find((path) => existsSync(path)) ?? null;
        return { line: lineAt(text, match.index), written: match[0].trim(), target };
      });
      read.set(file, includes);
    }
    return read.get(file);
  };
}

/** The chain of files from `start` to the first one inside `folder` it includes, directly or not, or null. */
function chainInto(start, folder, includesOf) {
  const cameFrom = new Map([[start, null]]);
  for (const queue = [start]; queue.length > 0; ) {
    const file = queue.shift();
    if (file.startsWith(folder + sep)) {
      const chain = [];
      for (let step = file; step; step = cameFrom.get(step)) chain.unshift(step);
      return chain;
    }
    for (const { target } of includesOf(file)) {
      if (target && !cameFrom.has(target)) {
        cameFrom.set(target, file);
        queue.push(target);
      }
    }
  }
  return null;
}

function checkNative(root, problems) {
  const src = join(root, 'backend/src');
  const core = join(src, 'core');
  const includesOf = includeGraph(root);
  const rules = [
    { applies: () => true, folder: join(src, 'shell'), why: 'core/ includes the desktop shell' },
    { applies: (file) => file.startsWith('sql/'), folder: join(core, 'ipc'), why: 'core/sql includes core/ipc' },
  ];
  for (const file of filesUnder(core, ['.h', '.hpp', '.cpp', '.cc', '.inc'])) {
    for (const include of includesOf(join(core, file))) {
      for (const rule of rules.filter((r) => include.target && r.applies(file))) {
        const chain = chainInto(include.target, rule.folder, includesOf);
        if (!chain) continue;
        const through = chain.length > 1 ? ` through ${chain.map((path) => relative(src, path).split(sep).join('/')).join(' → ')}` : '';
        problems.push(`backend/src/core/${file}:${include.line}: ${include.written}: ${rule.why}${through}`);
      }
    }
  }
}

/**
 * Every place in the tree at `root` that breaks a layer rule, as one line of text each.
 * Throws when the interface's parser cannot be loaded.
 */
export function checkLayers(root) {
  const problems = [];
  checkInterface(resolve(root), problems);
  checkNative(resolve(root), problems);
  return problems;
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  let problems;
  try {
    problems = checkLayers(process.argv[2] ?? repositoryRoot);
  } catch (error) {
    console.error(`Layer check: ${error.message}`);
    process.exit(1);
  }
  if (problems.length > 0) {
    for (const problem of problems) console.error(problem);
    console.error(`${problems.length} place(s) break the layer rules (see the README's "Code layout").`);
    process.exit(1);
  }
  console.log('Layers: every import, include and line keeps to the rules.');
}
