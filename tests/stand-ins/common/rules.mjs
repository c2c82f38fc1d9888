// Rule handling both stand-ins share: a rule applies to requests whose path matches, at most
// `times` times, and rules may also come from a JSON file that another process rewrites.
import { readFileSync, statSync } from 'node:fs';

// Whether a rule's `path` (a trailing "*" matches a prefix; any path when absent) fits `pathname`.
export function pathMatches(rulePath, pathname) {
  if (!rulePath) return true;
  if (rulePath.endsWith('*')) return pathname.startsWith(rulePath.slice(0, -1));
  return pathname === rulePath;
}

// The file's rules, each with an id that changes whenever the file is replaced or rewritten.
export function readRulesFile(file) {
  if (!file) return [];
  try {
    const { ino, mtimeMs } = statSync(file);
    const rules = JSON.parse(readFileSync(file, 'utf8'));
    return Array.isArray(rules) ? rules.map((rule, i) => [`file:${ino}:${mtimeMs}:${i}`, rule]) : [];
  } catch {
    return [];
  }
}

// The first of `candidates` ([id, rule] pairs) that `fits` and has not used up its `times`,
// counted in `used` (id → count); null when none.
export function takeRule(candidates, used, fits) {
  for (const [id, rule] of candidates) {
    if (!fits(rule)) continue;
    const count = used.get(id) ?? 0;
    if (rule.times !== undefined && count >= rule.times) continue;
    used.set(id, count + 1);
    return rule;
  }
  return null;
}
