// A small W3C WebDriver client for WebKitWebDriver driving the real program (test builds only).
// Plain HTTP on 127.0.0.1; no packages needed.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

/** The interface's first page, served by the program from its embedded assets. */
export const appPage = 'tessary://localhost/index.html';

/** A TCP port that was free a moment ago on 127.0.0.1. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Drivers still running when this process ends are stopped with it, also when it is interrupted
// (a test's time limit), so no driver is left behind on the display.
const runningDrivers = new Set();
process.on('exit', () => {
  for (const child of runningDrivers) child.kill('SIGKILL');
});
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.once(signal, () => process.exit(1));

/** Thrown when the machine, not the program, is at fault (driver missing, display gone, …). */
export class EnvironmentError extends Error {}

/**
 * How long one step on the program may take: the driver's answer to a command, and a script run
 * in the page (the session's script time-out, set by driven_program.mjs). A loaded machine is slow
 * at both alike, so a screenshot's wait for painted frames gets as long as a click.
 */
export const stepTimeoutMs = 60000;
// A request waits a little longer than a step, so a script that runs out of time is named by the
// driver's own answer.
const answerMarginMs = 5000;

async function request(base, method, path, body, timeoutMs = stepTimeoutMs + answerMarginMs) {
  let response;
  try {
    response = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (error) {
    if (error.name === 'TimeoutError') throw new Error(`${method} ${path}: no answer within ${timeoutMs / 1000} s`);
    throw error;
  }
  const text = await response.text();
  const json = text ? JSON.parse(text) : {};
  if (!response.ok) {
    const v = json.value ?? {};
    const error = new Error(`${method} ${path}: ${v.error ?? response.status}: ${v.message ?? text}`);
    error.webdriver = v.error;
    throw error;
  }
  return json.value;
}

/** The WebKitWebDriver process, listening on a free port. */
export class Driver {
  /**
   * WebKitWebDriver for the program, with automation switched on. A driver that cannot start
   * throws an EnvironmentError whose text says the fault is the machine's, not the program's.
   */
  static async forProgram(log = () => {}) {
    try {
      return await Driver.start({ env: { ...process.env, TESSARY_AUTOMATION: '1' }, log });
    } catch (error) {
      if (error instanceof EnvironmentError) error.message = `environment, not the program: ${error.message}`;
      throw error;
    }
  }

  static async start({ env, log = () => {} }) {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    runningDrivers.add(child);
    child.once('exit', () => runningDrivers.delete(child));
    child.stdout.on('data', (d) => log(String(d)));
    child.stderr.on('data', (d) => log(String(d)));
    const spawnError = new Promise((_, reject) => {
      child.once('error', (e) => reject(new EnvironmentError(`cannot start WebKitWebDriver (package webkit2gtk-driver): ${e.message}`)));
    });
    spawnError.catch(() => {});
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    for (let i = 0; i < 100; i += 1) {
      await Promise.race([spawnError, sleep(50)]);
      if (child.exitCode !== null) throw new EnvironmentError(`WebKitWebDriver exited at start (code ${child.exitCode})`);
      try {
        const status = await request(driver.base, 'GET', '/status');
        if (status.ready !== false) return driver;
      } catch {
        // not listening yet
      }
    }
    await driver.stop();
    throw new EnvironmentError('WebKitWebDriver did not answer on its port within 5 s');
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
  }

  /**
   * A new session: WebKitWebDriver starts the program, which must call itself "Tessary". A
   * program that never connects to the driver fails the request after 30 s.
   */
  async session(binary) {
    const capabilities = {
      alwaysMatch: { browserName: 'Tessary', 'webkitgtk:browserOptions': { binary, args: [] } },
    };
    const value = await request(this.base, 'POST', '/session', { capabilities }, 30000);
    return new Session(this.base, value.sessionId);
  }

  /** Ends the driver: politely first, then for good after 3 s. */
  async stop() {
    const running = () => this.child.exitCode === null && this.child.signalCode === null;
    if (!running()) return;
    const exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.kill('SIGTERM');
    if (await Promise.race([exited.then(() => true), sleep(3000).then(() => false)])) return;
    this.child.kill('SIGKILL');
    await exited;
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.path = `/session/${id}`;
  }

  call(method, path, body) {
    return request(this.base, method, this.path + path, body);
  }

  navigate(url) {
    return this.call('POST', '/url', { url });
  }

  url() {
    return this.call('GET', '/url');
  }

  title() {
    return this.call('GET', '/title');
  }

  windowRect() {
    return this.call('GET', '/window/rect');
  }

  setScriptTimeout(ms) {
    return this.call('POST', '/timeouts', { script: ms });
  }

  /** Runs a function body in the page and answers its return value. */
  exec(body, args = []) {
    return this.call('POST', '/execute/sync', { script: body, args });
  }

  /** Runs a function body whose last argument is the callback that answers. */
  execAsync(body, args = []) {
    return this.call('POST', '/execute/async', { script: body, args });
  }

  /**
   * Calls window.__TESSARY__.invoke in the page. Answers {ok: true, value} or
   * {ok: false, error, type} with the rejection value and its typeof.
   */
  invoke(cmd, args) {
    return this.execAsync(
      `const done = arguments[arguments.length - 1];
       const call = arguments.length === 2
         ? window.__TESSARY__.invoke(arguments[0])
         : window.__TESSARY__.invoke(arguments[0], arguments[1]);
       call.then((value) => done({ ok: true, value }),
                 (error) => done({ ok: false, error, type: typeof error }));`,
      args === undefined ? [cmd] : [cmd, args],
    );
  }

  /** The page as PNG bytes. */
  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  /** Ends the session; WebKitWebDriver then closes the program. */
  end() {
    return this.call('DELETE', '');
  }
}
