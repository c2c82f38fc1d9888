// The harness's command line: call, session, setup, config, assets, serve and bad usage.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { appConfig, harnessBinary, isolatedHome, runHarness } from './fixture.js';

const homes = [];
function freshHome() {
  const home = isolatedHome();
  homes.push(home);
  return home;
}
after(() => homes.forEach((h) => h.remove()));

function dbFile(home) {
  return join(home.dataHome, appConfig().identifier, 'tessary.db');
}

function tableCount(file) {
  const r = spawnSync('sqlite3', [file, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"], { encoding: 'utf8' });
  return Number(r.stdout.trim());
}

test('call prints one envelope line and exits 0 or 1', () => {
  const home = freshHome();
  const cases = [
    [['call', 'plugin:app|version'], 0, { ok: true, value: appConfig().version }],
    [['call', 'verify_password', '{"password":"","hash":"abc"}'], 1, { ok: false, error: 'Invalid hash: abc' }],
    [['call', 'nope', '{}'], 1, { ok: false, error: 'Command nope not found' }],
    [['call', 'plugin:sql|select', '{"db":"sqlite:tessary.db","query":"SELECT 1","values":[]}'], 1,
      { ok: false, error: 'database sqlite:tessary.db not loaded' }],
  ];
  for (const [args, status, envelope] of cases) {
    const r = runHarness(args, { home });
    assert.equal(r.status, status, args.join(' '));
    assert.equal(r.stdout.split('\n').length, 2, 'exactly one line');
    assert.deepEqual(JSON.parse(r.stdout), envelope, args.join(' '));
  }
});

test('call refuses arguments nested too deep instead of crashing', () => {
  const r = runHarness(['call', 'plugin:app|version', `{"x":${'['.repeat(60000)}${']'.repeat(60000)}}`], { home: freshHome() });
  assert.notEqual(r.status, 0);
  assert.match(r.stderr, /invalid request: nested deeper than 256 levels/);
});

test('a session keeps loaded databases between lines and survives malformed ones', () => {
  const home = freshHome();
  const lines = [
    'not json',
    '',
    JSON.stringify({ cmd: 'plugin:sql|load', args: { db: 'sqlite:tessary.db' } }),
    '["plugin:app|version"]',
    JSON.stringify({ cmd: 'plugin:sql|execute', args: { db: 'sqlite:tessary.db', query: 'CREATE TABLE t (v TEXT)', values: [] } }),
    JSON.stringify({ cmd: 'plugin:sql|execute', args: { db: 'sqlite:tessary.db', query: 'INSERT INTO t VALUES (?)', values: ['x'] } }),
    JSON.stringify({ cmd: 'plugin:sql|select', args: { db: 'sqlite:tessary.db', query: 'SELECT v FROM t', values: [] } }),
    JSON.stringify({ cmd: 'plugin:app|version' }),
    `{"cmd":"plugin:app|version","args":${'['.repeat(60000)}${']'.repeat(60000)}}`,
    JSON.stringify({ cmd: 'plugin:app|version' }),
  ];
  const r = runHarness(['session'], { home, input: lines.join('\n') + '\n' });
  assert.equal(r.status, 0, r.stderr);
  const answers = r.stdout.trim().split('\n').map((l) => JSON.parse(l));
  assert.equal(answers.length, 9, 'one answer per non-blank line');
  assert.deepEqual(answers[7], { ok: false, error: 'invalid request: nested deeper than 256 levels' });
  assert.deepEqual(answers[8], { ok: true, value: appConfig().version });
  assert.equal(answers[0].ok, false);
  assert.equal(typeof answers[0].error, 'string');
  assert.deepEqual(answers[1], { ok: true, value: 'sqlite:tessary.db' });
  assert.equal(answers[2].ok, false);
  assert.equal(answers[4].ok, true);
  assert.deepEqual(answers[5], { ok: true, value: [{ v: 'x' }] });
  assert.deepEqual(answers[6], { ok: true, value: appConfig().version });
  assert.ok(existsSync(dbFile(home)), 'the database lives in the isolated data folder');
});

test('setup repairs an existing database; call leaves it alone', () => {
  const home = freshHome();
  const file = dbFile(home);
  mkdirSync(join(home.dataHome, appConfig().identifier), { recursive: true });
  spawnSync('sqlite3', [file, 'PRAGMA user_version = 7;']);
  assert.ok(existsSync(file));
  assert.equal(tableCount(file), 0);

  assert.equal(runHarness(['call', 'plugin:app|version'], { home }).status, 0);
  assert.equal(tableCount(file), 0, 'call runs no setup step');

  const r = runHarness(['setup'], { home });
  assert.equal(r.status, 0, r.stderr);
  assert.ok(tableCount(file) > 0, 'setup ran the repair on the existing file');
});

test('setup creates no database when there is none', () => {
  const home = freshHome();
  assert.equal(runHarness(['setup'], { home }).status, 0);
  assert.equal(existsSync(dbFile(home)), false);
});

test('config prints the application configuration', () => {
  const r = runHarness(['config']);
  assert.equal(r.status, 0);
  const config = JSON.parse(r.stdout);
  assert.equal(config.identifier, 'app.tessary.demo');
  assert.match(config.csp, /script-src 'self'/);
  assert.ok(config.capability.permissions.includes('plugin:sql|load'));
});

test('serve gives every listed asset with its type, size and policy headers', () => {
  const list = runHarness(['assets']);
  assert.equal(list.status, 0);
  const assets = list.stdout.trim().split('\n').map((l) => JSON.parse(l));
  assert.ok(assets.some((a) => a.key === '/index.html'));
  const csp = appConfig().csp;
  for (const asset of assets) {
    const head = runHarness(['serve', '--headers', asset.key]);
    assert.equal(head.status, 0, asset.key);
    const [status, ...headerLines] = head.stdout.trim().split('\n');
    const headers = Object.fromEntries(headerLines.map((l) => [l.slice(0, l.indexOf(':')), l.slice(l.indexOf(':') + 2)]));
    assert.equal(status, 'HTTP/1.1 200 OK', asset.key);
    assert.equal(headers['Content-Type'], asset.mime, asset.key);
    assert.equal(headers['Content-Security-Policy'], csp, asset.key);
    assert.equal(headers['X-Content-Type-Options'], 'nosniff', asset.key);

    const body = spawnSync(harnessBinary(), ['serve', asset.key]).stdout;
    if (asset.key === '/index.html') {
      assert.ok(body.toString('utf8').includes('<meta http-equiv="Content-Security-Policy"'), 'the page carries the policy');
    } else {
      assert.equal(body.length, asset.rawSize, asset.key);
    }
  }
  const missing = runHarness(['serve', '--headers', '/no-such-file.js']);
  assert.equal(missing.status, 1);
  assert.match(missing.stdout, /^HTTP\/1\.1 404 Not Found\n/);
  assert.match(missing.stdout, /\nX-Content-Type-Options: nosniff\n/);
});

test('bad usage prints the usage text on stderr and exits 2', () => {
  const cases = [[], ['bogus'], ['call'], ['call', 'x', '{oops'], ['call', 'x', '{}', 'extra'], ['serve'],
    ['serve', '--headers'], ['http', '--port', '70000'], ['http', '--port', 'x'], ['http', '--verbose'], ['config', 'x']];
  for (const args of cases) {
    const r = runHarness(args);
    assert.equal(r.status, 2, args.join(' '));
    assert.equal(r.stdout, '', args.join(' '));
    assert.match(r.stderr, /usage: tessary-harness/, args.join(' '));
  }
});
