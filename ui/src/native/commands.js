// Every native command the interface calls, one function each; no command name is written
// anywhere else. Each resolves with the command's JSON answer and rejects with its error text.

import { invokeCommand } from './bridge.js';

const command = (name) => (args) => invokeCommand(name, args ?? {});

// ---- Passwords ----
/** @type {(args: {password: string}) => Promise<string>} the bcrypt hash */
export const hashPassword = command('hash_password');
/** @type {(args: {password: string, hash: string}) => Promise<boolean>} rejects on a malformed hash */
export const verifyPassword = command('verify_password');

// ---- Local backup files ----
/**
 * @type {(args: {filename: string, contentBase64: string, keepExisting?: boolean}) => Promise<string>}
 * the path written; with `keepExisting` an existing file is never replaced and the backup takes
 * the first free name of "<name>-2.tessary.bak", "<name>-3.tessary.bak", …
 */
export const writeCloudBackup = command('write_cloud_backup');
/** @type {(args: {filename: string, syncFolder: string}) => Promise<string>} the copy's path */
export const copyBackupToSyncFolder = command('copy_backup_to_sync_folder');
/** @type {() => Promise<string[]>} the local backup file names, newest first */
export const listCloudBackups = command('list_cloud_backups');
/** @type {(args: {filename: string}) => Promise<string>} a local backup file's text */
export const readCloudBackup = command('read_cloud_backup');
/** @type {(args: {path: string}) => Promise<string>} a .tessary.bak file's text, by full path */
export const readBackupFileAtPath = command('read_backup_file_at_path');

// ---- Cloud ----
/** @type {() => Promise<{configured: boolean, message: string}>} */
export const supabaseSyncStatus = command('supabase_sync_status');
/** @type {() => Promise<unknown>} whether a configured encryption key exists, and the key */
export const getCloudEncryptionStatus = command('get_cloud_encryption_status');
/** @type {(args: {schoolCode: string, kind: string, ciphertext: string, format: string}) => Promise<unknown>} */
export const supabaseUpsertVault = command('supabase_upsert_vault');
/** @type {(args: {schoolCode: string, kind: string}) => Promise<unknown>} the vault entry or null */
export const supabaseFetchVault = command('supabase_fetch_vault');
/** @type {(args: {records: object[]}) => Promise<unknown>} */
export const supabaseUpsertSyncRecords = command('supabase_upsert_sync_records');
/** @type {(args: {schoolCode: string, since: string}) => Promise<object[]>} */
export const supabaseFetchSyncRecords = command('supabase_fetch_sync_records');
/** @type {() => Promise<string>} this installation's device id */
export const getOrCreateDeviceId = command('get_or_create_device_id');

// ---- Updates ----
/** @type {(args: {url: string}) => Promise<string>} the manifest's text */
export const fetchRemoteVersionJson = command('fetch_remote_version_json');
/** @type {(args: {url: string, silent: boolean, expectedSha256: string, version: string}) => Promise<unknown>} */
export const downloadAndRunInstaller = command('download_and_run_installer');

// ---- Built-in calls ----
/** @type {() => Promise<string>} the program's version */
export const appVersion = () => invokeCommand('plugin:app|version');
/** @type {(args: {url: string}) => Promise<unknown>} opens the address in the user's browser */
export const openUrl = command('plugin:opener|open_url');
/** @type {(args: {db: string}) => Promise<string>} loads (creating and migrating) a database */
export const sqlLoad = command('plugin:sql|load');
/** @type {(args: {db: string, query: string, values: unknown[]}) => Promise<[number, number]>} */
export const sqlExecute = command('plugin:sql|execute');
/** @type {(args: {db: string, query: string, values: unknown[]}) => Promise<object[]>} */
export const sqlSelect = command('plugin:sql|select');
/** @type {(args: {db: string, statements: object[]}) => Promise<Array<{rowsAffected: number, lastInsertId: number}>>} */
export const sqlExecuteBatch = command('plugin:sql|execute_batch');
/** @type {(args: {db: string}) => Promise<unknown>} */
export const sqlClose = command('plugin:sql|close');
