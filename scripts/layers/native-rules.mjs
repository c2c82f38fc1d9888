// The native rules: which folders of backend/src/core may include which, directly or through any
// chain of headers.

import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';

import { filesUnder, lineAt } from './files.mjs';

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
        // A header the build generates (build_config.h) lands where its template (.h.in) stands.
        const folders = match[1] !== undefined ? [dirname(file), core, src] : [core, src];
        const places = folders.map((folder) => resolve(folder, name));
        const target = [...places, ...places.map((path) => `${path}.in`)].find((path) => existsSync(path)) ?? null;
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

export function checkNative(root, problems) {
  const src = join(root, 'backend/src');
  const core = join(src, 'core');
  const includesOf = includeGraph(root);
  const rules = [
    { applies: () => true, folder: join(src, 'shell'), why: 'core/ includes the desktop shell' },
    { applies: (file) => file.startsWith('sql/'), folder: join(core, 'ipc'), why: 'core/sql includes core/ipc' },
    // Commands are built on the dispatcher, so the dispatcher never knows a command.
    { applies: (file) => file.startsWith('ipc/'), folder: join(core, 'commands'), why: 'core/ipc includes core/commands' },
    // core/env loads the settings files the start-up in core/app asks for; it never depends on the start-up.
    { applies: (file) => file.startsWith('env/'), folder: join(core, 'app'), why: 'core/env includes core/app' },
  ];
  for (const file of filesUnder(core, ['.h', '.hpp', '.cpp', '.cc', '.inc', '.h.in'])) {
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
