// The request log both stand-ins keep: entries in memory, and each also appended as a JSON line
// to `logFile` when one is given.
import { appendFileSync } from 'node:fs';

// A request's headers as the raw [name, value] pairs, in the order received.
export function rawHeaderPairs(req) {
  const headers = [];
  for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
  return headers;
}

export function makeRequestLog(logFile) {
  const entries = [];
  return {
    add(entry) {
      entries.push(entry);
      // Written before the answer leaves, so a client that has its answer finds its line.
      if (logFile) appendFileSync(logFile, JSON.stringify(entry) + '\n');
    },
    entries: () => entries.slice(),
    clear: () => { entries.length = 0; },
  };
}
