// The cloud stand-in used by the native and end-to-end tests: it must build its tables from the
// project's own cloud/supabase-schema.sql, enforce that file's access rules, speak the REST forms
// the program sends (and refuse others as the real project would), log requests exactly as
// received, and inject the faults tests ask for.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import { parseQuery } from '../../../tests/stand-ins/cloud/postgrest.mjs';
import { startCloudStandIn } from '../../../tests/stand-ins/cloud/server.mjs';

const MIRRORED = ['schools', 'students', 'teachers', 'gate_logs', 'staff_users', 'fee_invoices',
  'library_books', 'library_issues', 'canteen_items', 'canteen_sales', 'lms_materials',
  'lms_assignments', 'school_settings', 'transport_routes', 'transport_students'];
const NOT_MIRRORED = ['fee_types', 'fee_structures', 'fee_invoice_lines', 'teacher_class_assignments',
  'timetable_slots', 'academic_years'];

let cloud;
let ca;

function send(method, target, { key = cloud.anonKey, headers = {}, body } = {}) {
  const base = { apikey: key, Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' };
  return new Promise((resolve, reject) => {
    const req = https.request(`${cloud.url}${target}`, { method, ca, headers: { ...base, ...headers } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text: Buffer.concat(chunks).toString('utf8') }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body));
  });
}

const upsert = (table, conflict, rows, options = {}) => send('POST', `/rest/v1/${table}?on_conflict=${conflict}`, {
  headers: { Prefer: 'resolution=merge-duplicates,return=minimal' }, body: rows, ...options,
});

before(async () => {
  cloud = await startCloudStandIn();
  ca = readFileSync(cloud.caFile);
  await cloud.ready();
});

after(async () => {
  await cloud?.stop();
});

beforeEach(() => {
  cloud.clearFaults();
  cloud.clearLog();
});

describe('schema from cloud/supabase-schema.sql', () => {
  test('creates the vault, the sync records and exactly the fifteen mirrors with their unique keys', async () => {
    const rows = await cloud.sql(`
      select c.conrelid::regclass::text as table_name,
             array_to_string(array(select a.attname from unnest(c.conkey) with ordinality k(n, i)
               join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.n order by k.i), ',') as columns
        from pg_constraint c where c.contype = 'p' and c.connamespace = 'public'::regnamespace`);
    const keys = Object.fromEntries(rows.map((r) => [r.table_name, r.columns]));
    const expected = {
      tessary_data_vault: 'school_code,kind',
      tessary_sync_records: 'school_code,table_name,row_key',
      ...Object.fromEntries(MIRRORED.map((t) => [`sync_${t}`, 'school_code,row_key'])),
    };
    assert.deepEqual(keys, expected);
  });

  test('the key holder may read, insert and update but not delete; other roles see nothing', async () => {
    await upsert('tessary_sync_records', 'school_code,table_name,row_key',
      [{ school_code: 'DEL', table_name: 'students', row_key: '1', payload_cipher: 'c', deleted: 0, updated_at: '2026-01-01T00:00:00.000Z' }]);
    const attempt = async (role, statement) => {
      await cloud.sql(`set role ${role}`);
      try {
        await cloud.sql(statement);
        return 'allowed';
      } catch (error) {
        return error.code;
      } finally {
        await cloud.sql('reset role');
      }
    };
    assert.equal(await attempt('anon', "delete from public.tessary_sync_records where school_code = 'DEL'"), '42501');
    assert.equal(await attempt('anon', 'truncate public.tessary_data_vault'), '42501');
    assert.equal(await attempt('authenticated', 'select * from public.tessary_sync_records'), '42501');
    assert.equal(await attempt('anon', 'select * from public.sync_students'), 'allowed');
    assert.equal(await attempt('service_role', "delete from public.tessary_sync_records where school_code = 'DEL'"), 'allowed');
  });

  test('running the file a second time changes nothing', async () => {
    const schema = readFileSync(new URL('../../../cloud/supabase-schema.sql', import.meta.url), 'utf8');
    await upsert('tessary_data_vault', 'school_code,kind',
      { school_code: 'AGAIN', kind: 'full_backup', ciphertext: 'x', format: 'tessary.bak.v1', byte_length: 1 });
    await cloud.exec(schema);
    const rows = await cloud.sql("select ciphertext from public.tessary_data_vault where school_code = 'AGAIN'");
    assert.deepEqual(rows, [{ ciphertext: 'x' }]);
  });
});

describe('REST forms the program sends', () => {
  test('vault upsert overwrites by school code and kind; the table keeps updated_at', async () => {
    const row = (ciphertext) => ({ school_code: 'S1', kind: 'full_backup', ciphertext, format: 'tessary.bak.v1', byte_length: ciphertext.length });
    assert.equal((await upsert('tessary_data_vault', 'school_code,kind', row('one'))).status, 201);
    const second = await upsert('tessary_data_vault', 'school_code,kind', row('two!'));
    assert.equal(second.status, 201);
    assert.equal(second.text, '');

    const read = await send('GET', '/rest/v1/tessary_data_vault?school_code=eq.S1&kind=eq.full_backup'
      + '&select=school_code,kind,ciphertext,format,updated_at,byte_length&limit=1');
    assert.equal(read.status, 200);
    const rows = JSON.parse(read.text);
    assert.equal(rows.length, 1);
    assert.deepEqual(Object.keys(rows[0]), ['school_code', 'kind', 'ciphertext', 'format', 'updated_at', 'byte_length']);
    assert.equal(rows[0].ciphertext, 'two!');
    assert.equal(rows[0].byte_length, 4);
    assert.ok(!Number.isNaN(Date.parse(rows[0].updated_at)));
  });

  test('a kind the program does not know is refused by the table', async () => {
    const res = await upsert('tessary_data_vault', 'school_code,kind',
      { school_code: 'S1', kind: 'Full_Backup', ciphertext: 'x', format: 'f', byte_length: 1 });
    assert.equal(res.status, 400);
    assert.equal(JSON.parse(res.text).code, '23514');
  });

  test('the cloud stamps sync records with its own time; fetch filters by school and time, in time order', async () => {
    const record = (school, key, time) => ({ school_code: school, table_name: 'students', row_key: key,
      device_id: 'dev-1', payload_cipher: `c${key}`, deleted: 0, updated_at: time });
    // Pushed one after another, each claiming an earlier time than the one before (clocks that
    // run behind): only the order of arrival counts.
    const pushes = [['T1', 'a', '2026-03-01T00:00:00.000Z'], ['T2', 'd', '2025-01-01T00:00:00.000Z'],
      ['T1', 'b', '2024-01-01T00:00:00.000Z'], ['T1', 'c', '2000-01-01T00:00:00.000Z']];
    for (const [school, key, time] of pushes) {
      assert.equal((await upsert('tessary_sync_records', 'school_code,table_name,row_key', [record(school, key, time)])).status, 201);
    }
    const fetchSince = (since) => send('GET', '/rest/v1/tessary_sync_records?school_code=eq.T1'
      + '&select=school_code,table_name,row_key,device_id,payload_cipher,deleted,updated_at&order=updated_at.asc'
      + (since ? `&updated_at=gt.${since}` : ''));
    const keysSince = async (since) => JSON.parse((await fetchSince(since)).text).map((r) => r.row_key);

    const rows = JSON.parse((await fetchSince(null)).text);
    assert.deepEqual(rows.map((r) => r.row_key), ['a', 'b', 'c']);
    const stamps = rows.map((r) => Date.parse(r.updated_at));
    assert.ok(stamps[0] < stamps[1] && stamps[1] <= stamps[2], `stamped in order of arrival: ${rows.map((r) => r.updated_at)}`);
    assert.ok(stamps.every((t, i) => t !== Date.parse(pushes.filter((p) => p[0] === 'T1')[i][2])), 'the sent times are not kept');

    // Between a and b, written with an offset: "+05:30" written raw arrives as " 05:30", which is
    // no time, so the program must encode it.
    const between = new Date(Math.floor((stamps[0] + stamps[1]) / 2) + 5.5 * 3600 * 1000).toISOString().replace('Z', '+05:30');
    assert.equal((await fetchSince(between)).status, 400);
    assert.deepEqual(await keysSince(encodeURIComponent(between)), ['b', 'c']);

    // Written again, a record moves to the end, whatever time it claims.
    await upsert('tessary_sync_records', 'school_code,table_name,row_key', [record('T1', 'a', '1999-01-01T00:00:00.000Z')]);
    assert.deepEqual(await keysSince(null), ['b', 'c', 'a']);
  });

  test('every mirror takes its upsert; tables without a mirror have none', async () => {
    for (const table of MIRRORED) {
      const res = await upsert(`sync_${table}`, 'school_code,row_key', { school_code: 'M', row_key: '1',
        device_id: null, payload_cipher: 'c', deleted: 0, updated_at: null });
      assert.equal(res.status, 201, `${table}: ${res.text}`);
    }
    for (const table of NOT_MIRRORED) {
      assert.equal((await upsert(`sync_${table}`, 'school_code,row_key', { school_code: 'M', row_key: '1' })).status, 404);
    }
  });

  test('requests the real project would refuse are refused', async () => {
    const cases = [
      ['unknown key', () => send('GET', '/rest/v1/tessary_data_vault', { key: 'wrong' }), 401],
      ['bearer of another key', () => send('GET', '/rest/v1/tessary_data_vault', { headers: { Authorization: 'Bearer nope' } }), 401],
      ['unknown column', () => send('GET', '/rest/v1/tessary_data_vault?select=nope'), 400],
      ['unknown filter operator', () => send('GET', '/rest/v1/tessary_data_vault?kind=like.x'), 400],
      ['member that is not a column', () => upsert('tessary_sync_records', 'school_code,table_name,row_key',
        [{ school_code: 'X', table_name: 't', row_key: '1', extra: 1 }]), 400],
      ['records with different members', () => upsert('tessary_sync_records', 'school_code,table_name,row_key',
        [{ school_code: 'X', table_name: 't', row_key: '1' }, { school_code: 'X', table_name: 't' }]), 400],
      ['conflict columns without a unique key', () => upsert('tessary_data_vault', 'school_code',
        { school_code: 'X', kind: 'full_backup', ciphertext: 'c' }), 400],
      ['body that is not JSON', () => send('POST', '/rest/v1/tessary_data_vault', { body: '{' }), 400],
      ['no such table', () => send('GET', '/rest/v1/tessary_vault'), 404],
    ];
    for (const [what, run, status] of cases) {
      const res = await run();
      assert.equal(res.status, status, `${what}: ${res.text}`);
      assert.ok(JSON.parse(res.text).message, what);
    }
  });

  test('the service-role key works as well', async () => {
    const res = await send('GET', '/rest/v1/tessary_data_vault?select=kind&limit=1', { key: cloud.serviceKey });
    assert.equal(res.status, 200);
  });
});

describe('test facilities', () => {
  test('the log holds each request exactly as received', async () => {
    const target = '/rest/v1/tessary_data_vault?school_code=eq.S%C3%A9%201&select=kind,format&limit=1';
    await send('GET', target, { headers: { Prefer: 'return=representation', 'X-Case': 'MiXed' } });
    const [entry] = cloud.log();
    assert.equal(entry.method, 'GET');
    assert.equal(entry.target, target);
    assert.deepEqual(entry.headers.find(([name]) => name === 'X-Case'), ['X-Case', 'MiXed']);
    assert.deepEqual(entry.headers.find(([name]) => name === 'apikey'), ['apikey', cloud.anonKey]);
    assert.equal(entry.body, '');
    assert.ok(!Number.isNaN(Date.parse(entry.time)));
  });

  test('faults: status, times, redirect, delay and a truncated body', async () => {
    cloud.failRoute({ method: 'GET', path: '/rest/v1/tessary_data_vault', status: 503, body: 'down', times: 1 });
    const first = await send('GET', '/rest/v1/tessary_data_vault?select=kind');
    assert.deepEqual([first.status, first.text], [503, 'down']);
    assert.equal((await send('GET', '/rest/v1/tessary_data_vault?select=kind')).status, 200);

    cloud.failRoute({ path: '/rest/v1/sync_*', redirect: { status: 302, location: '/elsewhere' } });
    const moved = await upsert('sync_students', 'school_code,row_key', { school_code: 'R', row_key: '1' });
    assert.deepEqual([moved.status, moved.headers.location], [302, '/elsewhere']);

    cloud.failRoute({ path: '/slow', delayMs: 50, status: 200, body: 'late' });
    assert.equal((await send('GET', '/slow')).text, 'late');

    cloud.failRoute({ path: '/cut', status: 200, body: 'abc', truncate: 10 });
    await assert.rejects(send('GET', '/cut'));
  });

  test('rules from a file are read on every request and counted per version of the file', async () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'tessary-rules-'));
    const rulesFile = path.join(dir, 'rules.json');
    const other = await startCloudStandIn({ rulesFile, dir });
    const get = () => new Promise((resolve, reject) => {
      https.get(`${other.url}/r/0`, { ca: readFileSync(other.caFile) }, (res) => {
        res.resume();
        res.on('end', () => resolve(res.statusCode));
      }).on('error', reject);
    });
    const writeRules = (rules) => {
      writeFileSync(`${rulesFile}.part`, JSON.stringify(rules));
      renameSync(`${rulesFile}.part`, rulesFile);
    };
    try {
      assert.equal(await get(), 200);
      writeRules([{ path: '/r/0', status: 418, times: 1 }]);
      assert.deepEqual([await get(), await get()], [418, 200]);
      writeRules([{ path: '/r/0', status: 418, times: 1 }]);
      assert.equal(await get(), 418);
    } finally {
      await other.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a redirect chain for redirect limits', async () => {
    const res = await send('GET', '/r/2');
    assert.deepEqual([res.status, res.headers.location], [302, '/r/1']);
    assert.equal((await send('GET', '/r/0')).text, 'redirect chain end');
  });

  test('queries decode as PostgREST decodes them', () => {
    assert.deepEqual(parseQuery('a=eq.x%2By+z&select=a,b&bad=%ZZ'), [['a', 'eq.x+y z'], ['select', 'a,b'], ['bad', '%ZZ']]);
  });
});
