// The part of the cloud project's REST interface (PostgREST under "/rest/v1/") that Tessary uses,
// over a real PostgreSQL engine (PGlite) whose tables come from cloud/supabase-schema.sql.
//
// Spoken: GET with `select`, `order`, `limit`, `offset` and column filters `eq.` / `gt.`;
// POST of a JSON object or array with `on_conflict` and the Prefer tokens `resolution=…` and
// `return=…`. Each request runs as the database role its key stands for (anon or service_role),
// so the schema's grants and row-level security apply as they do in the real project.
// Anything else is refused with PostgREST's status and error shape, so a request the real
// project would refuse fails here too.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
export const schemaFile = path.join(repoRoot, 'cloud', 'supabase-schema.sql');

// PGlite is a devDependency of the interface project; resolve it from there.
const requireFromUi = createRequire(path.join(repoRoot, 'ui', 'package.json'));

const IDENTIFIER = /^[a-z_][a-z0-9_]*$/;

// The roles a Supabase project has before any project SQL runs.
const BASELINE_ROLES = `
  create role anon nologin noinherit;
  create role authenticated nologin noinherit;
  create role service_role nologin noinherit bypassrls;
`;

class RestError extends Error {
  constructor(status, code, message, details = null, hint = null) {
    super(message);
    this.status = status;
    this.body = { code, details, hint, message };
  }
}

// PostgREST's mapping of PostgreSQL error codes to statuses (for the ones that can occur here).
function statusForSqlState(code, role) {
  if (code === '23505' || code === '23503') return 409;
  if (code === '42501') return role === 'anon' ? 401 : 403;
  if (code === '42P01') return 404;
  if (code === '42P10' || code === '42703' || code === '42883') return 400;
  if (/^(22|23)/.test(code)) return 400;
  return 500;
}

function decodeQueryPart(text) {
  // PostgREST reads a query the way HTML forms write one: "+" is a space.
  const spaced = text.replace(/\+/g, ' ');
  return spaced.replace(/(%[0-9A-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });
}

/** @returns {Array<[string, string]>} the query's pairs in order, decoded */
export function parseQuery(rawQuery) {
  if (!rawQuery) return [];
  return rawQuery.split('&').filter((part) => part !== '').map((part) => {
    const eq = part.indexOf('=');
    const key = eq < 0 ? part : part.slice(0, eq);
    const value = eq < 0 ? '' : part.slice(eq + 1);
    return [decodeQueryPart(key), decodeQueryPart(value)];
  });
}

/** Prefer tokens from every Prefer header, e.g. {resolution: 'merge-duplicates', return: 'minimal'} */
export function parsePrefer(values) {
  const prefer = {};
  for (const value of values) {
    for (const token of value.split(',')) {
      const [key, ...rest] = token.trim().split('=');
      if (key) prefer[key.trim()] = rest.join('=').trim();
    }
  }
  return prefer;
}

const quote = (name) => `"${name}"`;

export class PostgrestEmulator {
  /** @param {{anonKey: string, serviceKey: string, schemaSql?: string}} options */
  constructor(options) {
    this.keys = new Map([[options.anonKey, 'anon'], [options.serviceKey, 'service_role']]);
    this.schemaSql = options.schemaSql ?? readFileSync(schemaFile, 'utf8');
    this.ready = null;
  }

  /** Starts the engine and runs the schema once; later calls share the first start. */
  start() {
    if (!this.ready) {
      this.ready = (async () => {
        const { PGlite } = requireFromUi('@electric-sql/pglite');
        const db = await PGlite.create();
        await db.exec(BASELINE_ROLES);
        await db.exec(this.schemaSql);
        this.db = db;
        this.columns = await this.readColumns();
        return db;
      })();
    }
    return this.ready;
  }

  async readColumns() {
    const { rows } = await this.db.query(
      `select table_name, column_name from information_schema.columns
        where table_schema = 'public' order by table_name, ordinal_position`);
    const columns = new Map();
    for (const { table_name: table, column_name: column } of rows) {
      if (!columns.has(table)) columns.set(table, []);
      columns.get(table).push(column);
    }
    return columns;
  }

  async stop() {
    if (this.ready) {
      const db = await this.ready.catch(() => null);
      await db?.close();
    }
  }

  /** Runs a script of several statements as the database owner. */
  async exec(text) {
    const db = await this.start();
    await db.exec(text);
  }

  /** Runs SQL as the database owner (for tests that look behind the interface). */
  async sql(text, params = []) {
    const db = await this.start();
    return (await db.query(text, params)).rows;
  }

  /**
   * Answers one request whose path began with "/rest/v1/".
   * @param {{method: string, table: string, query: string, headers: Record<string, string|string[]>, body: Buffer}} request
   * @returns {Promise<{status: number, headers: Record<string, string>, body: string}>}
   */
  async handle(request) {
    try {
      const role = this.authorise(request.headers);
      await this.start();
      const columns = this.columns.get(request.table);
      if (!IDENTIFIER.test(request.table) || !columns) {
        throw new RestError(404, 'PGRST205', `Could not find the table 'public.${request.table}' in the schema cache`);
      }
      const query = parseQuery(request.query);
      if (request.method === 'GET') return await this.read(role, request.table, columns, query);
      if (request.method === 'POST') return await this.insert(role, request, columns, query);
      throw new RestError(405, 'PGRST117', `Unsupported HTTP method: ${request.method}`);
    } catch (error) {
      if (error instanceof RestError) return json(error.status, error.body);
      if (error && typeof error.code === 'string') {
        const status = statusForSqlState(error.code, error.role);
        return json(status, { code: error.code, details: error.detail ?? null, hint: error.hint ?? null, message: error.message });
      }
      return json(500, { code: 'XX000', details: null, hint: null, message: String(error?.message ?? error) });
    }
  }

  // The key in `apikey` opens the door; the bearer token picks the role.
  authorise(headers) {
    const apikey = headers.apikey;
    if (typeof apikey !== 'string' || !this.keys.has(apikey)) {
      throw new RestError(401, 'PGRST000', 'Invalid API key', null, 'Double check your Supabase `anon` or `service_role` API key.');
    }
    const authorization = headers.authorization;
    if (authorization === undefined) return this.keys.get(apikey);
    const match = /^Bearer (.+)$/.exec(String(authorization));
    if (!match || !this.keys.has(match[1])) {
      throw new RestError(401, 'PGRST301', 'No suitable key or wrong key type');
    }
    return this.keys.get(match[1]);
  }

  async asRole(role, work) {
    try {
      return await this.db.transaction(async (tx) => {
        await tx.exec(`set local role ${role}`);
        return work(tx);
      });
    } catch (error) {
      if (error && typeof error === 'object') error.role = role;
      throw error;
    }
  }

  async read(role, table, columns, query) {
    const checkColumn = (name) => {
      if (!columns.includes(name)) {
        throw new RestError(400, '42703', `column ${table}.${name} does not exist`);
      }
      return quote(name);
    };
    let select = '*';
    const where = [];
    const params = [];
    let order = '';
    let limit = '';
    let offset = '';
    for (const [key, value] of query) {
      if (key === 'select') {
        select = value === '*' ? '*' : value.split(',').map((c) => checkColumn(c.trim())).join(', ');
      } else if (key === 'order') {
        order = ' order by ' + value.split(',').map((term) => {
          const [column, ...modifiers] = term.split('.');
          const parts = [checkColumn(column)];
          for (const modifier of modifiers) {
            const sql = { asc: 'asc', desc: 'desc', nullsfirst: 'nulls first', nullslast: 'nulls last' }[modifier];
            if (!sql) throw new RestError(400, 'PGRST100', `"failed to parse order (${value})"`);
            parts.push(sql);
          }
          return parts.join(' ');
        }).join(', ');
      } else if (key === 'limit' || key === 'offset') {
        if (!/^\d+$/.test(value)) throw new RestError(400, 'PGRST100', `"failed to parse ${key} (${value})"`);
        if (key === 'limit') limit = ` limit ${value}`;
        else offset = ` offset ${value}`;
      } else {
        const match = /^(eq|gt)\.(.*)$/s.exec(value);
        if (!match) throw new RestError(400, 'PGRST100', `"failed to parse filter (${value})"`);
        params.push(match[2]);
        where.push(`${checkColumn(key)} ${match[1] === 'eq' ? '=' : '>'} $${params.length}`);
      }
    }
    const inner = `select ${select} from public.${quote(table)}` +
      (where.length ? ` where ${where.join(' and ')}` : '') + order + limit + offset;
    const sql = `select coalesce(json_agg(_r), '[]'::json)::text as body from (${inner}) _r`;
    const rows = await this.asRole(role, (tx) => tx.query(sql, params));
    return { status: 200, headers: { 'Content-Type': 'application/json; charset=utf-8' }, body: rows.rows[0].body };
  }

  async insert(role, request, columns, query) {
    const contentType = String(request.headers['content-type'] ?? '');
    if (!/^application\/json\b/i.test(contentType)) {
      throw new RestError(415, 'PGRST107', `None of these media types are available: ${contentType}`);
    }
    let payload;
    try {
      payload = JSON.parse(request.body.toString('utf8'));
    } catch (error) {
      throw new RestError(400, 'PGRST102', 'Empty or invalid json', String(error.message));
    }
    const rows = Array.isArray(payload) ? payload : [payload];
    if (rows.some((row) => row === null || typeof row !== 'object' || Array.isArray(row))) {
      throw new RestError(400, 'PGRST102', 'Empty or invalid json');
    }
    const prefer = parsePrefer([request.headers.prefer ?? []].flat());
    const wantsRows = prefer.return === 'representation';
    if (rows.length === 0) {
      return { status: 201, headers: wantsRows ? { 'Content-Type': 'application/json; charset=utf-8' } : {}, body: wantsRows ? '[]' : '' };
    }
    const keys = Object.keys(rows[0]);
    const sameKeys = (row) => Object.keys(row).length === keys.length && keys.every((k) => Object.hasOwn(row, k));
    if (!rows.every(sameKeys)) throw new RestError(400, 'PGRST102', 'All object keys must match');
    for (const key of keys) {
      if (!columns.includes(key)) {
        throw new RestError(400, 'PGRST204', `Could not find the '${key}' column of '${request.table}' in the schema cache`);
      }
    }
    const onConflictParam = query.find(([key]) => key === 'on_conflict');
    for (const [key] of query) {
      if (key !== 'on_conflict') throw new RestError(400, 'PGRST100', `"failed to parse query parameter (${key})"`);
    }
    const list = keys.map(quote).join(', ');
    let sql = `insert into public.${quote(request.table)} (${list}) ` +
      `select ${list} from json_populate_recordset(null::public.${quote(request.table)}, $1::json)`;
    if (prefer.resolution === 'merge-duplicates' || prefer.resolution === 'ignore-duplicates') {
      const target = onConflictParam
        ? onConflictParam[1].split(',').map((c) => {
          if (!columns.includes(c)) throw new RestError(400, '42703', `column ${request.table}.${c} does not exist`);
          return quote(c);
        })
        : await this.primaryKey(request.table);
      sql += ` on conflict (${target.join(', ')}) ` + (prefer.resolution === 'merge-duplicates'
        ? `do update set ${keys.map((k) => `${quote(k)} = excluded.${quote(k)}`).join(', ')}`
        : 'do nothing');
    }
    if (wantsRows) sql = `with _i as (${sql} returning *) select coalesce(json_agg(_i), '[]'::json)::text as body from _i`;
    const result = await this.asRole(role, (tx) => tx.query(sql, [JSON.stringify(rows)]));
    if (wantsRows) return { status: 201, headers: { 'Content-Type': 'application/json; charset=utf-8' }, body: result.rows[0].body };
    return { status: 201, headers: {}, body: '' };
  }

  async primaryKey(table) {
    const { rows } = await this.db.query(
      `select a.attname as name from pg_index i
         join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey)
        where i.indrelid = $1::regclass and i.indisprimary`, [`public.${table}`]);
    return rows.map((r) => quote(r.name));
  }
}

function json(status, value) {
  return { status, headers: { 'Content-Type': 'application/json; charset=utf-8' }, body: JSON.stringify(value) };
}
