// Whether a text of the interface is an SQL statement: the check keeps such texts to the files
// that may hold them.

import { staticText, walk } from './modules.mjs';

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
export function sqlTexts(ast) {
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

export const mayHoldSql = (file) => /^features\/[^/]+\/queries\.js$/.test(file) || /^(native|sync)\//.test(file);

