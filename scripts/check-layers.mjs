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
//     - outside sync/, an insert into a synced table keyed by id (native/tables.js) takes the id
//       from newRowId or newRowIds of native/rowIds.js, interpolated into the same template;
//     - no file but app/dom.js writes markup (innerHTML, outerHTML, insertAdjacentHTML);
//     - a feature's stylesheet is one `@layer pages { … }` block, so it cannot outrank the shared look;
//   native side (backend/src):
//     - core/ never includes the desktop shell, directly or through another header;
//     - core/sql never reaches core/ipc, core/ipc never reaches core/commands, and core/env never
//       reaches core/app, through any header (a generated header counts where its .h.in stands).
// Every static import, re-export, dynamic import(), import.meta.glob and new URL(…, import.meta.url)
// counts. A name known only up to its start (`./parts/${name}.js`) may reach anything in the folder
// that start names, and breaks a rule when anything there would.
// Exits 1 when anything breaks a rule. Usage: node scripts/check-layers.mjs [repository root]
//
// The work is in layers/: files.mjs (the files read), modules.mjs (the interface's imports, read
// and resolved), interface-rules.mjs and sql-text.mjs (the interface's rules), native-rules.mjs
// (the includes of backend/src/core).

import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { checkInterface } from './layers/interface-rules.mjs';
import { checkNative } from './layers/native-rules.mjs';

export { looksLikeSql } from './layers/sql-text.mjs';

const repositoryRoot = join(dirname(fileURLToPath(import.meta.url)), '..');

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
