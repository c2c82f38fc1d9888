// What both stand-ins set up before they listen: a folder (their own unless one is given, removed
// at stop), a test CA in it, the request log, delays that stop() cuts short, and their rules: those
// the starting process adds, in order, then the rules file's (read again on every request).
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { makeTestCa } from '../cloud/test-ca.mjs';
import { makeRequestLog } from './request-log.mjs';
import { readRulesFile, takeRule } from './rules.mjs';
import { makeSleeper } from './timers.mjs';

/**
 * @param {{logFile?: string, rulesFile?: string, dir?: string}} options the stand-in's options
 * @param {string} prefix names a folder of its own in the temporary folder
 * @param {(rule: object, method: string, pathname: string) => boolean} matches whether a rule fits
 */
export function standInBase(options, prefix, matches) {
  const ownDir = !options.dir;
  const dir = options.dir ?? mkdtempSync(path.join(os.tmpdir(), prefix));
  const own = [];
  let serial = 0;
  // How often each rule has applied; replacing the rules file starts its counts afresh.
  const used = new Map();
  const { sleep, cancelAll } = makeSleeper();
  return {
    tls: makeTestCa(dir),
    requestLog: makeRequestLog(options.logFile),
    sleep,
    /** The first rule that fits a request and has not used up its `times`; null when none. */
    takeRule: (method, pathname) =>
      takeRule([...own, ...readRulesFile(options.rulesFile)], used, (rule) => matches(rule, method, pathname)),
    /** Adds a rule after those added before; answers its id. */
    addRule(rule, idPrefix) {
      const id = `${idPrefix}:${serial++}`;
      own.push([id, rule]);
      return id;
    },
    /** Forgets the added rules; `forgetUses` also starts every count afresh (the file's too). */
    clearRules({ forgetUses = false } = {}) {
      own.length = 0;
      if (forgetUses) used.clear();
    },
    /** Cancels the pending delays; the caller closes its servers, then calls removeDir. */
    cancelTimers: cancelAll,
    removeDir() {
      if (ownDir) rmSync(dir, { recursive: true, force: true });
    },
  };
}
