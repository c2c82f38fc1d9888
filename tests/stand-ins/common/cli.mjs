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
