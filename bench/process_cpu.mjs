// CPU time of the processes this bench started (the program and its web processes), read from
// /proc. Frames per second on a shared, loaded machine mostly measure the load; CPU milliseconds
// per frame measure the work a frame costs, so they compare across runs.
import { readdirSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';

const ticksPerSecond = 100; // USER_HZ on Linux

function processTable() {
  const rows = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      rows.set(Number(entry), {
        name: stat.slice(stat.indexOf('(') + 1, close),
        parent: Number(fields[1]),
        seconds: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond,
      });
    } catch {
      // the process ended while the table was read
    }
  }
  return rows;
}

/** CPU seconds used so far by every live process under this one, keyed "name:pid". */
export function descendantCpu(root = process.pid) {
  const rows = processTable();
  const children = new Map();
  for (const [pid, row] of rows) children.set(row.parent, [...(children.get(row.parent) ?? []), pid]);
  const used = {};
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      used[`${rows.get(child).name}:${child}`] = rows.get(child).seconds;
      walk(child);
    }
  };
  walk(root);
  return used;
}

/** "WebKitWebProces 120, tessary 8": CPU milliseconds per frame by process name between two readings. */
export function cpuPerFrame(before, after, frames) {
  const byName = {};
  for (const [key, seconds] of Object.entries(after)) {
    const name = key.slice(0, key.lastIndexOf(':'));
    byName[name] = (byName[name] ?? 0) + seconds - (before[key] ?? 0);
  }
  const total = Object.values(byName).reduce((sum, s) => sum + s, 0);
  const parts = Object.entries(byName).filter(([, s]) => s >= 0.01).sort((a, b) => b[1] - a[1]);
  const ms = (s) => (frames > 0 ? ((s * 1000) / frames).toFixed(0) : '?');
  return `${ms(total)} CPU ms per frame (${parts.map(([name, s]) => `${name} ${ms(s)}`).join(', ')})`;
}

export const loadText = () => `load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`;
