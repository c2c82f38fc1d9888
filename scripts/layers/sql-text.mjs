// Whether a text of the interface is an SQL statement: the check keeps such texts to the files
// that may hold them, and an insert into a table whose rows take block ids to a text that takes
// the id from native/rowIds.js.

import { blockIdTableNames } from '../../ui/src/native/tables.js';
import { memberName, staticText, walk } from './modules.mjs';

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

/**
 * The text of a string or template literal, each expression of a template written `${i}` (its
 * index), or null for any other node.
 */
function literalText(node) {
  if (node.type !== 'TemplateLiteral') return staticText(node);
  return node.quasis.map((q, i) => (i === 0 ? '' : `\${${i - 1}}`) + (q.value.cooked ?? q.value.raw)).join('');
}

/** A literal's first line, shortened, as the problems quote it. */
function quoted(text) {
  const line = text.replace(/\$\{\d+\}/g, '${}').trim().split('\n')[0];
  return JSON.stringify(line.length > 70 ? `${line.slice(0, 70)}…` : line);
}

/** Every string or template literal of a parsed file that holds SQL, as `{offset, name}`. */
export function sqlTexts(ast) {
  const found = [];
  walk(ast, (node) => {
    const text = literalText(node);
    if (text !== null && looksLikeSql(text)) found.push({ offset: node.start, name: quoted(text) });
  });
  return found;
}

const blockTables = new Set(blockIdTableNames);
const idHelpers = new Set(['newRowId', 'newRowIds']);
// The table an insert writes into (INSERT or REPLACE, with any OR clause), as written or as the
// index of the template's expression that names it.
const insertTargets = /\b(?:INSERT(?:\s+OR\s+[a-z]+)?|REPLACE)\s+INTO\s+(?:main\.)?(?:["\x60[]?([a-z_]\w*)|\$\{(\d+)\})/gi;

/** The module's top-level constants that hold a fixed text, by name: a table name kept in one. */
function fixedTexts(ast) {
  const texts = new Map();
  for (const statement of ast.body) {
    const declaration = statement.type === 'ExportNamedDeclaration' ? statement.declaration : statement;
    if (declaration?.type !== 'VariableDeclaration' || declaration.kind !== 'const') continue;
    for (const { id, init } of declaration.declarations) {
      const text = id.type === 'Identifier' ? staticText(init) : null;
      if (text !== null) texts.set(id.name, text);
    }
  }
  return texts;
}

/**
 * The tables whose ids an expression takes from the helpers: the first argument of each call of
 * newRowId or newRowIds in it, as a fixed text, or null when the table is not written as one.
 */
function idHelperTables(expression) {
  const tables = [];
  walk(expression, (node) => {
    if (node.type !== 'CallExpression') return;
    const name = node.callee.type === 'Identifier' ? node.callee.name : memberName(node.callee);
    if (idHelpers.has(name)) tables.push(staticText(node.arguments[0]));
  });
  return tables;
}

/**
 * Every SQL literal of a parsed file that inserts into a table whose rows take block ids without
 * taking the id from the helpers, as `{offset, table, name}`. Such an insert must be a template
 * literal that interpolates a call of newRowId or newRowIds for that table. A table named by an
 * interpolation counts as one of them unless it is a constant of the module holding another name,
 * so a statement built for any table (native/schoolRecords.js) must call the helpers too.
 */
export function blockInsertsWithoutIds(ast) {
  const constants = fixedTexts(ast);
  const found = [];
  walk(ast, (node) => {
    const text = literalText(node);
    if (text === null || !looksLikeSql(text)) return;
    const expressions = node.expressions ?? [];
    const helped = expressions.flatMap(idHelperTables);
    for (const [, written, index] of text.matchAll(insertTargets)) {
      const expression = index === undefined ? null : expressions[Number(index)];
      const table = written?.toLowerCase() ?? (expression?.type === 'Identifier' ? constants.get(expression.name) ?? null : null);
      if (table !== null && !blockTables.has(table)) continue;
      // A table the check cannot name is satisfied by the helpers for any table.
      if (helped.some((helperTable) => table === null || helperTable === null || helperTable === table)) continue;
      found.push({ offset: node.start, table: table ?? 'a table named by an expression', name: quoted(text) });
    }
  });
  return found;
}

export const mayHoldSql = (file) => /^features\/[^/]+\/queries\.js$/.test(file) || /^(native|sync)\//.test(file);

