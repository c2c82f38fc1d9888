-- Tessary cloud project: the tables that Tessary's cloud vault and row sync write to and read
-- from through the project's REST interface.
--
-- Run this whole file once in the project's SQL editor. Running it again is harmless: tables are
-- created only when missing, and the access rules and triggers are replaced with the same ones.
-- A project set up with an earlier version of this file keeps working; run the file again so
-- that the cloud, not the computers' clocks, stamps the sync records.
--
-- Only ciphertext is stored: every backup and every row is encrypted on the school's computers
-- with the school's passphrase (or CLOUD_ENCRYPTION_KEY) before it is sent. The school code,
-- the table name and the row key travel in clear text.
--
-- Access rules, and why
-- ---------------------
-- Tessary sends the project's anon key (or, where only that is configured, its service-role
-- key) as both the `apikey` header and the bearer token. It never signs a user in, so every
-- request of every installation arrives as the same database role, and the database cannot tell
-- one school's installation from another's. Therefore:
--   * Use one cloud project per school (or per group of schools that fully trust each other).
--     The school code is the only key of the rows: two schools with the same code in one project
--     overwrite each other's vault row, and anyone holding the key can read every school's
--     ciphertext.
--   * Keep the key in the `.env` files of that school's computers only. It is not a public key
--     here, although Supabase calls it "anon".
--   * The anon role may read, insert and update these tables, which is all the program does
--     (fetches, and upserts with ON CONFLICT … DO UPDATE). It may not delete or truncate: a
--     leaked key can then overwrite rows but cannot empty the cloud copy with one request.
--   * The authenticated role gets nothing: the program has no signed-in users.
--   * service_role bypasses row-level security in Supabase and keeps full access for the
--     school's administrator (SQL editor, table editor). Prefer the anon key in `.env`; the
--     service-role key is only a fallback.
-- Row-level security is switched on for every table, with policies for the anon role only, so
-- a role added to the project later sees nothing until it is granted access on purpose.
--
-- Also set in the project (Settings → API → Data API): "Max rows" must be at least the number
-- of sync records one school holds (rows of all its tables). The program reads the sync records
-- without a row limit; a lower cap silently cuts a pull short.

-- The newest whole-school backup of each school, one row per school code and kind.
create table if not exists public.tessary_data_vault (
  school_code text not null,
  kind text not null check (kind in ('full_backup', 'settings_snapshot')),
  ciphertext text not null,
  format text not null default 'tessary.bak.v1',
  byte_length bigint not null default 0 check (byte_length >= 0),
  -- Kept here, never sent by the program: the time of the last upload.
  updated_at timestamptz not null default now(),
  constraint tessary_data_vault_key primary key (school_code, kind)
);

create or replace function public.tessary_touch_updated_at()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := now();
  return new;
end;
$$;

revoke all on function public.tessary_touch_updated_at() from public;

drop trigger if exists tessary_data_vault_touch on public.tessary_data_vault;
create trigger tessary_data_vault_touch
  before insert or update on public.tessary_data_vault
  for each row execute function public.tessary_touch_updated_at();

-- One encrypted row per school, table and row key. `updated_at` is the cloud's own time of the
-- last write (set below, whatever the pushing computer sends), so a computer whose clock is
-- wrong neither hides its records from the others nor misses theirs; pulls ask for the records
-- newer than the newest one they have seen.
create table if not exists public.tessary_sync_records (
  school_code text not null,
  table_name text not null,
  row_key text not null,
  device_id text,
  payload_cipher text,
  deleted integer not null default 0,
  updated_at timestamptz not null default now(),
  constraint tessary_sync_records_key primary key (school_code, table_name, row_key)
);

create index if not exists tessary_sync_records_school_updated
  on public.tessary_sync_records (school_code, updated_at);

drop trigger if exists tessary_sync_records_touch on public.tessary_sync_records;
create trigger tessary_sync_records_touch
  before insert or update on public.tessary_sync_records
  for each row execute function public.tessary_touch_updated_at();

-- Per-table copies of the sync records of fifteen tables, one row per school and row key.
-- The program writes them after each batch and never reads them; they make a school's records of
-- one table easy to count and inspect.
do $$
declare
  mirrored text;
begin
  foreach mirrored in array array[
    'schools', 'students', 'teachers', 'gate_logs', 'staff_users', 'fee_invoices',
    'library_books', 'library_issues', 'canteen_items', 'canteen_sales', 'lms_materials',
    'lms_assignments', 'school_settings', 'transport_routes', 'transport_students'
  ]
  loop
    execute format(
      'create table if not exists public.%I (
         school_code text not null,
         row_key text not null,
         device_id text,
         payload_cipher text,
         deleted integer not null default 0,
         updated_at timestamptz,
         constraint %I primary key (school_code, row_key)
       )',
      'sync_' || mirrored, 'sync_' || mirrored || '_key');
    -- The copies carry the cloud's time of their write too.
    execute format('drop trigger if exists %I on public.%I', 'sync_' || mirrored || '_touch', 'sync_' || mirrored);
    execute format(
      'create trigger %I before insert or update on public.%I for each row execute function public.tessary_touch_updated_at()',
      'sync_' || mirrored || '_touch', 'sync_' || mirrored);
  end loop;
end;
$$;

-- The access rules described at the top, applied to all seventeen tables.
do $$
declare
  target text;
begin
  foreach target in array array[
    'tessary_data_vault', 'tessary_sync_records',
    'sync_schools', 'sync_students', 'sync_teachers', 'sync_gate_logs', 'sync_staff_users',
    'sync_fee_invoices', 'sync_library_books', 'sync_library_issues', 'sync_canteen_items',
    'sync_canteen_sales', 'sync_lms_materials', 'sync_lms_assignments', 'sync_school_settings',
    'sync_transport_routes', 'sync_transport_students'
  ]
  loop
    execute format('alter table public.%I enable row level security', target);
    execute format('revoke all on table public.%I from public, anon, authenticated', target);
    execute format('grant select, insert, update on table public.%I to anon', target);
    execute format('grant all on table public.%I to service_role', target);

    execute format('drop policy if exists tessary_anon_select on public.%I', target);
    execute format('drop policy if exists tessary_anon_insert on public.%I', target);
    execute format('drop policy if exists tessary_anon_update on public.%I', target);
    execute format('create policy tessary_anon_select on public.%I for select to anon using (true)', target);
    execute format('create policy tessary_anon_insert on public.%I for insert to anon with check (true)', target);
    execute format('create policy tessary_anon_update on public.%I for update to anon using (true) with check (true)',
                   target);
  end loop;
end;
$$;
