// What a stand-in run as its own process shares with the other: its command line, and serving
// until its standard input closes.
import { parseArgs } from 'node:util';

/**
 * The command line: --port, --log, --rules and --dir, and the stand-in's own string `options`.
 * Answers `values` (every option as given) and `common` (the shared ones as the start options).
 */
export function parseStandInArgs(options) {
  const { values } = parseArgs({
    options: {
      port: { type: 'string' },
      ...options,
      log: { type: 'string' },
      rules: { type: 'string' },
      dir: { type: 'string' },
    },
  });
  const common = { port: values.port ? Number(values.port) : 0, logFile: values.log, rulesFile: values.rules, dir: values.dir };
  return { values, common };
}

// What a stand-in run as its own process does once it listens: print `info` as one JSON line,
// then serve until standard input closes (so it ends with the test that started it) or SIGTERM
// or SIGINT arrives, and then stop `standIn` and exit.
export function serveUntilInputCloses(standIn, info) {
  process.stdout.write(JSON.stringify(info) + '\n');

  let stopping = false;
  async function shutdown() {
    if (stopping) return;
    stopping = true;
    await standIn.stop();
    process.exit(0);
  }
  process.stdin.on('end', shutdown);
  process.stdin.on('close', shutdown);
  process.stdin.resume();
  process.on('SIGTERM', shutdown);
  process.on('SIGINT', shutdown);
}
