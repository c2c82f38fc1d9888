// The layer check of the test command: a small tree with one import or include across each rule,
// or one markup write past setMarkup (and one that only looks like one), must be named file by
// file; a tree that keeps the rules passes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), '../../../scripts/check-layers.mjs');

function checkTree(files) {
  const root = mkdtempSync(join(tmpdir(), 'layers-'));
  try {
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), text);
    }
    const run = spawnSync(process.execPath, [script, root], { encoding: 'utf8' });
    return { status: run.status, problems: run.stderr.split('\n').filter((line) => line.includes(': ')) };
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

const keeps = {
  'ui/src/main.js': "import { features } from './features/index.js';",
  'ui/src/features/index.js': "import gate from './gate/index.js';",
  'ui/src/features/gate/index.js': "export default { routes: { gate: () => import('./page.js') } };",
  'ui/src/features/gate/page.js':
    "import { html } from '../../app/dom.js';\nimport { getDatabase } from '../../native/database.js';\n" +
    "import { runSync } from '../../sync/index.js';\n// import '../library/page.js' is only a comment\n" +
    "const text = 'see https://example.org/../library/page.js';\n" +
    "// list.innerHTML = rows; is only a comment\nif (list.innerHTML === '' || list.outerHTML == null) setMarkup(list, html`<p></p>`);",
  'ui/src/app/dom.js': 'export function setMarkup(target, markup) {\n  target.innerHTML = markup.markup;\n  target.insertAdjacentHTML(markup);\n}',
  'ui/src/features/gate/gate.css': '/* the gate log */\n@layer pages {\n  .gate-row { color: red; }\n}\n',
  'ui/src/app/modules.js': "import { features } from '../features/index.js';",
  'ui/src/sync/index.js': "import { getDatabase } from '../native/database.js';",
  'backend/src/core/sql/bridge.cpp': '#include "sql/bridge.h"\n// #include "ipc/args.h"\n',
  'backend/src/core/sql/bridge.h': '',
  'backend/src/core/ipc/args.h': '#include "sql/bridge.h"\n',
  'backend/src/shell/window.h': '#include "ipc/args.h"\n',
};

test('a tree that keeps the rules passes', () => {
  assert.deepEqual(checkTree(keeps), { status: 0, problems: [] });
});

test('each import or include across a rule is named', () => {
  const cases = [
    ['ui/src/features/gate/page.js', "import x from '../library/page.js';", 'a feature imports another feature'],
    ['ui/src/features/gate/page.js', "const p = () => import('../index.js');", 'a feature imports another feature or the feature list'],
    ['ui/src/features/gate/page.js', "export { rows } from '../../sync/rowPush.js';", 'past sync/index.js'],
    ['ui/src/app/router.js', "import page from '../features/gate/page.js';", 'app/ imports a feature'],
    ['ui/src/sync/vault.js', "import { showMessage } from '../app/dialog.js';", 'sync/ imports app/'],
    ['ui/src/native/bridge.js', "import '../app/session.js';", 'native/ imports app/'],
    ['ui/src/native/bridge.js', "import '../sync/index.js';", 'native/ imports sync/'],
    ['ui/src/features/gate/gate.css', '.gate-row { color: red; }', 'wrapped in @layer pages'],
    ['backend/src/core/app/setup.cpp', '#include "shell/window.h"', 'core/ includes the desktop shell'],
    ['backend/src/core/sql/bridge.cpp', '#include "ipc/args.h"', 'core/sql includes core/ipc'],
    ['ui/src/features/gate/page.js', 'list.innerHTML = rows.join("");', 'writes markup by "innerHTML ="'],
    ['ui/src/app/router.js', 'root.innerHTML+=more;', 'writes markup by "innerHTML +="'],
    ['ui/src/features/gate/page.js', 'if (row) row.outerHTML = String(markup);', 'writes markup by "outerHTML ="'],
    ['ui/src/app/chunkedList.js', "body.insertAdjacentHTML ('afterbegin', rows);", 'writes markup by "insertAdjacentHTML("'],
  ];
  for (const [path, text, why] of cases) {
    const outcome = checkTree({ ...keeps, [path]: text });
    assert.equal(outcome.status, 1, path);
    assert.equal(outcome.problems.length, 1, `${path}: ${outcome.problems}`);
    assert.ok(outcome.problems[0].startsWith(path) && outcome.problems[0].includes(why), outcome.problems[0]);
  }
});
