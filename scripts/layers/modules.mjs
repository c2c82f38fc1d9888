// The interface's modules as the layer check reads them: parsed with the bundler's own parser,
// every way of loading a module found, and each name resolved to the place in ui/src it lands on
// (or, for a name known only up to its start, the folder it may reach).

import { createRequire } from 'node:module';
import { dirname, join, posix } from 'node:path';
import { fileURLToPath } from 'node:url';

const repositoryRoot = join(dirname(fileURLToPath(import.meta.url)), '../..');
/**
 * Rollup's parser (an ESTree tree), from the interface's own packages. Throws, saying what to run,
 * when they are not installed.
 */
export function loadParser() {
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
export function walk(node, visit, parent = null) {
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
export function staticText(node) {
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
export function memberName(node) {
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
export function modulesLoaded(ast, text) {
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

export const isPathName = (name) => name.startsWith('.') || name.startsWith('/');

/**
 * Where a path-like module name written in `file` lands, relative to ui/src (it may start with
 * "../" when it leaves ui/src). A leading "/" is the interface's root, ui/, as the bundler reads it.
 */
export function landing(file, name) {
  return name.startsWith('/')
    ? posix.relative('src', posix.normalize(name.slice(1)))
    : posix.normalize(posix.join(posix.dirname(file), name));
}

/**
 * The folder (relative to ui/src, "" for the whole of it) a module name known only up to `prefix`
 * may reach from `file`. A name that leaves ui/src may come back anywhere into it.
 */
export function reachedFolder(file, prefix) {
  const folder = /(^|\/)\.\.?$/.test(prefix) ? `${prefix}/` : prefix.slice(0, prefix.lastIndexOf('/') + 1);
  if (!isPathName(prefix) || folder === '') return '';
  const path = landing(file, folder).replace(/\/$/, '');
  return ['', '.', '..'].includes(path) || path.startsWith('../') ? '' : `${path}/`;
}

