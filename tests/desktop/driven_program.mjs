// The real program under WebKitWebDriver for one file of desktop checks: the driver started
// before the tests, a session on the program, and after the tests the driver's output written to
// the test output and both ended. Started by a *.test.sh inside Xvfb with isolated folders.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { appPage, Driver, stepTimeoutMs } from './webdriver_client.mjs';

export { appPage };
export const binary = process.env.TESSARY_BIN;
export const outputDir = process.env.TESSARY_DESKTOP_OUTPUT;

/** The program's data folder, named by the build's identifier (set by the test script). */
export const appDataDir = () => join(process.env.XDG_DATA_HOME, process.env.TESSARY_IDENTIFIER);

/**
 * Hooks the program into the file's tests. `name` names `<name>-driver.log` in the output folder.
 * Each session's scripts may run as long as any step on the program (`stepTimeoutMs`).
 * Options: `session: false` starts only the driver (the tests start their own sessions with
 * `startSession`); `start` runs before the driver starts and `stop` after it has ended (a
 * stand-in the program talks to, for one); `ready(run)` runs once the session is open (the file's
 * own set-up: a second top-level `before` would not wait for this one).
 * Answers { driver, session, log, startSession(), criticalLines() }; `session` is the one the
 * hooks end, so a test that starts a new session stores it there.
 */
export function driveProgram(name, { session = true, start, stop, ready } = {}) {
  const run = {
    driver: undefined,
    session: undefined,
    log: [],
    /** A new session; a program that cannot be driven fails with the driver's last output. */
    async startSession() {
      let opened;
      try {
        opened = await run.driver.session(binary);
      } catch (error) {
        error.message = `the program could not be driven (is this a build with -DTESSARY_AUTOMATION=ON?): ${error.message}\n` +
          `driver output:\n${run.log.join('').slice(-2000)}`;
        throw error;
      }
      await opened.setScriptTimeout(stepTimeoutMs);
      return opened;
    },
    /** The lines of the driver's output (the program's own included) with critical errors. */
    criticalLines: () => run.log.join('').split('\n').filter((line) => /-CRITICAL|\*\* ERROR/.test(line)),
  };

  before(async () => {
    await start?.();
    run.driver = await Driver.forProgram((s) => run.log.push(s));
    if (session) run.session = await run.startSession();
    await ready?.(run);
  });

  after(async () => {
    writeFileSync(join(outputDir, `${name}-driver.log`), run.log.join(''));
    try {
      await run.session?.end();
    } finally {
      await run.driver?.stop();
      await stop?.();
    }
  });
  return run;
}
