// A fake native side for the sync engine's tests: one school's tables, its sync settings record,
// the dirty marks, the cloud commands and the update-site probe, all in memory and all logged.

import { installFakeBridge, syncMetaDb } from './backupFakes.js';
import './webCrypto.js';

const notConfiguredText = 'Cloud sync not configured.';

/**
 * Installs the fake for the whole test file; `reset()` gives every test a fresh world.
 * @returns {ReturnType<typeof newWorld> & {reset: (fields?: object) => void}}
 */
export function installSyncFakes() {
  const bridge = installFakeBridge();
  const holder = {};
  const reset = (fields = {}) => {
    Object.assign(holder, newWorld(), fields);
    bridge.db = databaseOf(holder);
    bridge.command = (cmd, args) => commandOf(holder, cmd, args);
  };
  Object.defineProperty(globalThis, 'navigator', {
    configurable: true,
    get: () => ({ onLine: holder.networkFlag }),
  });
  globalThis.fetch = async (url, init) => {
    holder.probes.push({ url: String(url), init });
    if (!holder.reachable) throw new TypeError('Failed to fetch');
    return new Response(null, { status: 200 });
  };
  reset();
  holder.reset = reset;
  return holder;
}

function newWorld() {
  return {
    /** @type {Record<string, object[]>} rows by table, all of the school */
    tables: {},
    /** tables whose read fails */
    failingTables: new Set(),
    /** columns by table, for the table-information query */
    columns: {},
    meta: syncMetaDb(),
    /** tables marked dirty, in marking order */
    marks: [],
    queueDeletes: 0,
    networkFlag: true,
    reachable: true,
    probes: [],
    configured: true,
    encryptionKey: null,
    deviceId: 'dev-1-00000000000000aa',
    /** every command call after the database load: [cmd, args] */
    calls: [],
    /** what write_cloud_backup does: null writes, a text fails with it */
    writeFailure: null,
    /** a text makes the vault upload fail with it */
    vaultFailure: null,
    vault: [],
    /** batch index (0-based) at which the upload fails, and the text */
    batchFailure: null,
    batches: [],
    /** what supabase_fetch_sync_records answers (a function of its args, or a value) */
    cloudRecords: [],
    /** units of work received; the answer per statement, when set */
    units: [],
    unitAnswer: null,
    /** resolved before a command answers, when set (to hold a run in the middle) */
    gate: null,
    /** the local fingerprint table: "table/rowKey" → {row, cipher} */
    prints: new Map(),
    /** true makes every use of the fingerprint table fail, as a damaged table does */
    printsDamaged: false,
    /** the newest merged record time, or null */
    pullMark: null,
    /** the change log's triggers as made: name → stored text */
    triggers: new Map(),
    newestNote: 0,
  };
}

/**
 * The change log's statements, as the engine writes them; null for any other. The fake's log
 * notes no write, so it can say neither which rows changed nor that none did: its state names no
 * baseline (every push compares every row) and a newer note at every read (every full run backs
 * up whole). Its triggers are kept as made.
 */
function changeLog(world, query) {
  if (!/\bsync_(row_changes|change_baselines)\b|\bsync_note_\w+|\bsqlite_master\b/.test(query)) return null;
  const made = /^CREATE TRIGGER IF NOT EXISTS (\w+) AFTER \w+ ON (\w+)/.exec(query);
  if (made) world.triggers.set(made[1], { table: made[2], sql: query.replace(' IF NOT EXISTS', '') });
  const dropped = /^DROP TRIGGER IF EXISTS (\w+)/.exec(query);
  if (dropped) world.triggers.delete(dropped[1]);
  if (!/^SELECT\b.*\bsqlite_master\b/s.test(query)) return [];
  // The log's state: one row per definition, or one without any.
  world.newestNote += 1;
  const state = { version: 1, newest: world.newestNote, baseline: null };
  const rows = [...world.triggers].map(([name, t]) => ({ ...state, type: 'trigger', name, tbl_name: t.table, sql: t.sql }));
  return rows.length > 0 ? rows : [{ ...state, type: null, name: null, tbl_name: null, sql: null }];
}

/** The sync's own bookkeeping statements, as the engine writes them; null for any other. */
function bookkeeping(world, query, values) {
  if (!/\bsync_(row_fingerprints|pull_marks)\b/.test(query)) return changeLog(world, query);
  // A CREATE makes nothing: the fake's tables are always there, and a damaged one stays so.
  if (/^CREATE\b/.test(query)) return [];
  if (/sync_row_fingerprints/.test(query) && world.printsDamaged && !/^DROP/.test(query)) {
    throw 'no such column: cipher_hash';
  }
  if (/^DROP TABLE IF EXISTS sync_row_fingerprints/.test(query)) {
    world.prints = new Map();
    world.printsDamaged = false;
  } else if (/^SELECT table_name, row_key, row_hash, cipher_hash FROM sync_row_fingerprints/.test(query)) {
    return [...world.prints].map(([id, p]) => {
      const [table_name, row_key] = id.split('/');
      return { table_name, row_key, row_hash: p.row, cipher_hash: p.cipher };
    });
  } else if (/^INSERT INTO sync_row_fingerprints/.test(query)) {
    // Five values a row: school, table, row key, row and cipher fingerprints.
    for (let at = 0; at < values.length; at += 5) {
      world.prints.set(`${values[at + 1]}/${values[at + 2]}`, { row: values[at + 3], cipher: values[at + 4] });
    }
  } else if (/^DELETE FROM sync_row_fingerprints/.test(query)) world.prints.clear();
  else if (/^SELECT newest_stamp FROM sync_pull_marks/.test(query)) {
    return world.pullMark === null ? [] : [{ newest_stamp: world.pullMark }];
  } else if (/^INSERT INTO sync_pull_marks/.test(query)) world.pullMark = values[1];
  return [];
}

function databaseOf(world) {
  return {
    async select(query, values) {
      const kept = bookkeeping(world, query, values);
      if (kept) return kept;
      if (/\bFROM cloud_backup_meta\b/.test(query)) return world.meta.select(query, values);
      if (/pragma_table_info/.test(query)) return (world.columns[values[0]] ?? []).map((name) => ({ name }));
      // The school's rows, or some of them by row id (a row's id; the school id for its settings).
      const read = /\bFROM (\w+) WHERE (id|school_id) = \?( AND (?:rowid|id) IN \([?, ]+\))?$/.exec(query);
      if (!read) throw `unexpected: ${query}`;
      const [, table, column, some] = read;
      if (world.failingTables.has(table)) throw `disk I/O error reading ${table}`;
      await new Promise((resolve) => setImmediate(resolve));
      const rowIdOf = (row) => (table === 'school_settings' ? row.school_id : row.id);
      const chosen = some ? new Set(values.slice(1)) : null;
      const rows = (world.tables[table] ?? []).filter((row) => row[column] === values[0] && (!chosen || chosen.has(rowIdOf(row))));
      if (/^SELECT logo_data_url/.test(query)) return rows.map((r) => ({ logo_data_url: r.logo_data_url }));
      return structuredClone(rows);
    },
    async execute(query, values) {
      if (bookkeeping(world, query, values)) return { rowsAffected: 1, lastInsertId: 0 };
      if (/\bcloud_backup_meta\b/.test(query)) return world.meta.execute(query, values);
      if (/^INSERT INTO cloud_sync_queue/.test(query)) {
        world.marks.push(values[1]);
        return { rowsAffected: 1, lastInsertId: world.marks.length };
      }
      if (/^DELETE FROM cloud_sync_queue WHERE school_id = \?$/.test(query)) {
        world.queueDeletes += 1;
        world.marks = [];
        return { rowsAffected: 0, lastInsertId: 0 };
      }
      throw `unexpected: ${query}`;
    },
  };
}

async function commandOf(world, cmd, args) {
  world.calls.push([cmd, args]);
  if (world.gate) await world.gate(cmd);
  switch (cmd) {
    case 'supabase_sync_status':
      return { configured: world.configured, message: world.configured ? 'Cloud: Connected' : notConfiguredText };
    case 'get_cloud_encryption_status':
      return world.encryptionKey === null
        ? { configured: false, key: null }
        : { configured: true, key: world.encryptionKey };
    case 'get_or_create_device_id':
      if (world.deviceId === null) throw 'app_data_dir: cannot find the home folder';
      return world.deviceId;
    case 'write_cloud_backup':
      if (world.writeFailure) throw world.writeFailure;
      return `/data/cloud-backups/${args.filename}`;
    case 'copy_backup_to_sync_folder':
      return `${args.syncFolder}/${args.filename}`;
    case 'supabase_upsert_vault':
      if (!world.configured) throw notConfiguredText;
      if (world.vaultFailure) throw world.vaultFailure;
      world.vault.push(args);
      return 'ok';
    case 'supabase_upsert_sync_records': {
      if (!world.configured) throw notConfiguredText;
      const index = world.batches.length;
      if (world.batchFailure && world.batchFailure.at === index) throw world.batchFailure.text;
      world.batches.push(args.records);
      return 'ok';
    }
    case 'supabase_fetch_sync_records':
      return typeof world.cloudRecords === 'function' ? world.cloudRecords(args) : world.cloudRecords;
    case 'plugin:sql|execute_batch':
      if (args.statements.every((st) => /^INSERT INTO cloud_sync_queue/.test(st.query))) {
        world.marks.push(...args.statements.map((st) => st.values[1]));
        return args.statements.map(() => ({ rowsAffected: 1, lastInsertId: world.marks.length }));
      }
      if (args.statements.every((st) => bookkeeping(world, st.query, st.values))) {
        return args.statements.map(() => ({ rowsAffected: 1, lastInsertId: 0 }));
      }
      world.units.push(args.statements);
      return args.statements.map((s) => ({ rowsAffected: world.unitAnswer ? world.unitAnswer(s) : 1, lastInsertId: 0 }));
    default:
      throw `Command ${cmd} not found`;
  }
}

/** A small school: its schools row, two students and its settings row. */
export function smallSchool(schoolId = 4) {
  return {
    schools: [{ id: schoolId, school_name: 'Hill School', school_code: 'S4', phone: null, email: null, username: 'hill', password_hash: 'h', created_at: '2026-01-01 00:00:00' }],
    students: [
      { id: 10, school_id: schoolId, full_name: 'Asha', class: '5' },
      { id: 11, school_id: schoolId, full_name: 'Ravi', class: '6' },
    ],
    school_settings: [{ school_id: schoolId, logo_data_url: null, theme_accent: '#00f2ff', theme_variant: 'cyber_cyan', updated_at: 'x' }],
  };
}

/** The calls of one command. */
export const callsOf = (world, cmd) => world.calls.filter(([name]) => name === cmd).map(([, args]) => args);
