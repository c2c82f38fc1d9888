// Stand-ins for the native side used by the backup and sync settings tests: a bridge entry point
// that serves the SQL bridge's built-ins from a replaceable fake database, and small fake
// databases that understand the statements under test.

/**
 * Installs one bridge for the whole test file (the page's database handle is loaded once per
 * run, so the bridge stays and the database behind it is swapped per test).
 * Schema statements of the page's own start-up (CREATE/ALTER) are accepted and ignored, and the
 * installation already has its id block.
 */
export function installFakeBridge() {
  const state = {
    /** @type {{select?: Function, execute?: Function} | null} */
    db: null,
    /** @type {(cmd: string, args: object) => Promise<unknown>} */
    command: async (cmd) => Promise.reject(`Command ${cmd} not found`),
  };
  globalThis.__TESSARY__ = {
    async invoke(cmd, args) {
      switch (cmd) {
        case 'plugin:sql|load':
          return args.db;
        case 'plugin:sql|execute_batch':
          // The id block's tables and triggers, made as the database opens.
          if (args.statements.some((st) => /\blocal_id_(block|marks)\b/.test(st.query))) return args.statements.map(() => ({ rowsAffected: 0, lastInsertId: 0 }));
          return state.command(cmd, args);
        case 'plugin:sql|select':
          // The installation's id block, read once as the database opens: it has one.
          if (/\bFROM local_id_block\b/.test(args.query)) return [{ block: 7, device_id: 'dev-fake' }];
          return state.db.select(args.query, args.values);
        case 'plugin:sql|execute': {
          if (/^\s*(CREATE|ALTER)\b/i.test(args.query)) return [0, 0];
          const { rowsAffected, lastInsertId } = await state.db.execute(args.query, args.values);
          return [rowsAffected, lastInsertId];
        }
        default:
          return state.command(cmd, args);
      }
    },
  };
  return state;
}

/**
 * A database holding one school's rows per table, read only through
 * "SELECT … FROM <table> WHERE … = ?". Tables named in `missing` fail as SQLite does for an
 * absent table; `failing` maps a table to another error text. Every read is logged with the
 * number of reads in flight at its start.
 */
export function snapshotDb(rowsByTable, { missing = [], failing = {}, onRead } = {}) {
  const reads = [];
  let inFlight = 0;
  return {
    reads,
    async select(query, values) {
      const table = /\bFROM\s+(\w+)/i.exec(query)[1];
      reads.push({ query, values, inFlight });
      inFlight += 1;
      try {
        await new Promise((resolve) => setImmediate(resolve));
        onRead?.(table);
        if (missing.includes(table)) throw `no such table: ${table}`;
        if (failing[table]) throw failing[table];
        return structuredClone(rowsByTable[table] ?? []);
      } finally {
        inFlight -= 1;
      }
    },
  };
}

const metaDefaults = {
  school_id: null,
  enabled: 0,
  passphrase_hint: null,
  sync_folder: null,
  interval_hours: 6,
  last_backup_at: null,
  last_backup_path: null,
  last_error: null,
  updated_at: '2026-01-01 00:00:00',
  interval_minutes: 15,
  last_supabase_at: null,
  last_row_sync_at: null,
  sync_fail_count: 0,
};

/**
 * cloud_backup_meta with the columns of a chosen schema age: `columns` defaults to the newest
 * table. Understands the select by school, INSERT with a column list and UPDATE … SET … WHERE
 * school_id = ?, and fails on unknown columns with SQLite's wording. Every statement is logged.
 */
export function syncMetaDb({ columns = Object.keys(metaDefaults), rows = [] } = {}) {
  const table = rows.map((row) => ({ ...row }));
  const log = [];
  const known = new Set(columns);
  const check = (column, wording) => {
    if (!known.has(column)) throw `${wording}${column}`;
  };
  return {
    rows: table,
    log,
    async select(query, values) {
      log.push({ query, values });
      if (!/^SELECT \* FROM cloud_backup_meta WHERE school_id = \?$/.test(query)) throw `unexpected: ${query}`;
      return table.filter((r) => r.school_id === values[0]).map((r) => ({ ...r }));
    },
    async execute(query, values) {
      log.push({ query, values });
      const insert = /^INSERT INTO cloud_backup_meta \(([^)]*)\) VALUES \(([^)]*)\)$/.exec(query);
      if (insert) {
        const names = insert[1].split(',').map((s) => s.trim());
        const given = [...values];
        const literals = insert[2].split(',').map((s) => s.trim());
        const row = Object.fromEntries(columns.map((c) => [c, metaDefaults[c]]));
        names.forEach((name, i) => {
          check(name, 'table cloud_backup_meta has no column named ');
          row[name] = literals[i] === '?' ? given.shift() : Number(literals[i]);
        });
        if (table.some((r) => r.school_id === row.school_id)) throw 'UNIQUE constraint failed: cloud_backup_meta.school_id';
        table.push(row);
        return { rowsAffected: 1, lastInsertId: row.school_id };
      }
      const update = /^UPDATE cloud_backup_meta SET (.*) WHERE school_id = \?$/.exec(query);
      if (update) {
        const assignments = update[1].split(/,\s*(?=\w+ = )/).map((a) => a.split(' = '));
        const given = [...values];
        const changes = {};
        for (const [name, expr] of assignments) {
          check(name, 'no such column: ');
          changes[name] = expr === '?' ? given.shift() : 'now';
        }
        const schoolId = given.shift();
        const hit = table.filter((r) => r.school_id === schoolId);
        hit.forEach((r) => Object.assign(r, changes));
        return { rowsAffected: hit.length, lastInsertId: 0 };
      }
      throw `unexpected: ${query}`;
    },
  };
}
