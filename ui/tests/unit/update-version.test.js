import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  clearPendingUpdate,
  compareVersions,
  getPendingUpdate,
  parseManifest,
  pendingUpdateKey,
  setPendingUpdate,
  shouldPromptUpdate,
} from '../../src/update/version.js';
import { defaultDownloadUrl } from '../../src/config/updateSite.js';


class MemoryStorage {
  constructor() { this.items = new Map(); }
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }
  setItem(key, value) { this.items.set(key, String(value)); }
  removeItem(key) { this.items.delete(key); }
}

// Web storage that refuses everything, as a locked-down browser profile does.
const brokenStorage = {
  getItem() { throw new Error('denied'); },
  setItem() { throw new Error('denied'); },
  removeItem() { throw new Error('denied'); },
};

let storage;
beforeEach(() => {
  storage = new MemoryStorage();
  globalThis.localStorage = storage;
});
afterEach(() => {
  delete globalThis.localStorage;
});

test('compareVersions orders dotted versions part by part', () => {
  const sign = (n) => Math.sign(n);
  const cases = [
    ['1.3.4', '1.3.4', 0],
    ['v1.3.4', '1.3.4', 0],
    ['V2', 'v2.0.0', 0],
    ['1.3.4-beta', '1.3.4', 0],
    ['1.3.4+7', '1.3.4', 0],
    ['1.3.4-beta+7', '1.3.4+8', 0],
    ['1.4', '1.4.0', 0],
    ['1.3', '1.3.0.0', 0],
    ['1.a.3', '1.0.3', 0],
    ['1.3.10', '1.3.9', 1],
    ['v2.0', '1.9.9', 1],
    ['v2', '1.99', 1],
    ['1.3.4.1', '1.3.4', 1],  // longer and newer
    ['1.3', '1.3.1', -1],      // shorter and older
    ['1.2.9', '1.3', -1],
    ['1.3.4', '1.3.5-rc1', -1],
    ['10x.2', '9.9', 1],       // leading digits count
    ['', '0.0.0', 0],
  ];
  for (const [a, b, expected] of cases) {
    assert.equal(sign(compareVersions(a, b)), expected, `${a} vs ${b}`);
    assert.equal(sign(compareVersions(b, a)), 0 - expected, `${b} vs ${a}`);
  }
  assert.equal(compareVersions('1.3.10', '1.3.7'), 3);  // the first difference itself
});

describe('shouldPromptUpdate', () => {
  const cases = [
    // [remote, current, pending before, answer, pending after]
    ['1.3.5', '1.3.4', null, true, null],
    ['1.3.4', '1.3.4', '1.3.4', false, null],            // not newer: the pending key goes
    ['1.3', '1.3.0.0', '1.3', false, null],
    ['1.3.3', '1.3.4', '1.3.5', false, null],
    ['1.3.5', '1.3.4', '1.3.5', true, '1.3.5'],          // install not completed: offered again
    ['1.3.6', '1.3.5', '1.3.5', false, null],            // pending reached: no prompt this once
    ['1.3.6', '1.3.6-beta', '1.3.5', false, null],
    ['2.0.0', '1.3.5', '1.4', true, '1.4'],
  ];
  for (const [remote, current, before, answer, after] of cases) {
    test(`${remote} over ${current} with pending ${before}`, () => {
      if (before !== null) storage.setItem(pendingUpdateKey, before);
      assert.equal(shouldPromptUpdate(remote, current), answer);
      assert.equal(storage.getItem(pendingUpdateKey), after);
    });
  }

  test('the check after the pending version was reached prompts', () => {
    storage.setItem(pendingUpdateKey, '1.3.5');
    assert.equal(shouldPromptUpdate('1.3.6', '1.3.5'), false);
    assert.equal(shouldPromptUpdate('1.3.6', '1.3.5'), true);
  });

  test('unusable storage counts as no pending version', () => {
    globalThis.localStorage = brokenStorage;
    assert.equal(shouldPromptUpdate('1.3.5', '1.3.4'), true);
    assert.equal(shouldPromptUpdate('1.3.4', '1.3.4'), false);
    delete globalThis.localStorage;
    assert.equal(shouldPromptUpdate('1.3.5', '1.3.4'), true);
  });
});

test('pending version helpers trim, read back and forget', () => {
  setPendingUpdate('  1.3.5 \n');
  assert.equal(getPendingUpdate(), '1.3.5');
  clearPendingUpdate();
  assert.equal(getPendingUpdate(), null);
  globalThis.localStorage = brokenStorage;
  assert.doesNotThrow(() => setPendingUpdate('1.3.5'));
  assert.doesNotThrow(() => clearPendingUpdate());
  assert.equal(getPendingUpdate(), null);
});

describe('parseManifest', () => {
  const manifest = { version: '1.3.5', downloadUrl: 'https://www.tessary-updates.example/downloads/Tessary-1.3.5.exe',
    sha256: 'PLACEHOLDER', mandatory: true, message: 'Update to 1.3.5' };

  test('keeps the manifest and a usable installer address', () => {
    const text = JSON.stringify(manifest);
    for (const served of [text, `\uFEFF${text}`, `  \n${text}\n `]) {
      assert.deepEqual(parseManifest(served), manifest);
    }
    const plain = parseManifest(JSON.stringify({ version: '2', downloadUrl: '  http://x.example/a.exe ' }));
    assert.equal(plain.downloadUrl, 'http://x.example/a.exe');
  });

  test('an unusable installer address becomes the default one', () => {
    for (const downloadUrl of [undefined, null, '', '   ', 'ftp://www.tessary-updates.example/a.exe', '/downloads/a.exe',
      '\\', 'HTTPS://www.tessary-updates.example/a.exe', 'javascript:alert(1)']) {
      const parsed = parseManifest(JSON.stringify({ version: '1.3.5', downloadUrl }));
      assert.equal(parsed.downloadUrl, defaultDownloadUrl, String(downloadUrl));
    }
  });

  test('refuses text without a version', () => {
    for (const text of ['null', '{}', '{"version":""}', '{"version":null,"downloadUrl":"https://x/"}', '[]', '42', '"1.3.5"']) {
      assert.throws(() => parseManifest(text), { message: 'version.json missing version' }, text);
    }
    for (const text of ['', '<html>', '\uFEFF\uFEFF{"version":"1"', '{"version":"1",}']) {
      assert.throws(() => parseManifest(text), SyntaxError, text);
    }
  });
});
