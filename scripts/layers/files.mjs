// What both sides of the layer check need: the files to read and where in them a problem stands.

import { existsSync, readdirSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

/** Every file under `dir` whose name ends with one of `endings`, as paths relative to `base`. */
export function filesUnder(dir, endings, base = dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path, endings, base);
    return endings.some((ending) => entry.name.endsWith(ending)) ? [relative(base, path).split(sep).join('/')] : [];
  });
}

/** The 1-based line of a character offset. */
export function lineAt(text, offset) {
  let line = 1;
  for (let at = text.indexOf('\n'); at !== -1 && at < offset; at = text.indexOf('\n', at + 1)) line += 1;
  return line;
}

