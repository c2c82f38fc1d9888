// The settings page's rules: the theme variants, the logo limit, which variant a saved accent
// belongs to, the sync panel's shown values and the texts its actions report.

import { isAccentColour } from '../../app/branding.js';
import { withRestoreLosses } from '../../sync/index.js';

/** The named accents, in the order their cards are shown. */
export const themeVariants = Object.freeze([
  Object.freeze({ id: 'cyber_cyan', label: 'Cyber Cyan', accent: '#00f2ff' }),
  Object.freeze({ id: 'neon_green', label: 'Neon Green', accent: '#00e383' }),
  Object.freeze({ id: 'plasma_magenta', label: 'Plasma Magenta', accent: '#ff2bd6' }),
  Object.freeze({ id: 'amber_pulse', label: 'Amber Pulse', accent: '#ffb020' }),
  Object.freeze({ id: 'ice_blue', label: 'Ice Blue', accent: '#7ab8ff' }),
]);

/** The largest logo file embedded, in bytes (not KiB). */
export const logoMaxBytes = 400000;

export const logoSavedText = 'Logo saved.';
export const logoClearedText = 'Logo cleared.';
export const themeSavedText = 'Theme saved for this school.';
export const badAccentText = 'Accent must be a hex color like #00f2ff.';
export const notImageText = 'Choose an image file (PNG or JPG).';
export const emptyLogoText = 'The chosen logo file is empty. Choose a PNG or JPG image.';

/** The message for a logo file of `size` bytes, over the limit. */
export function logoTooLargeText(size) {
  return `Logo file is too large to embed (${size} bytes). Use an image under ~400KB.`;
}

/**
 * Why a chosen logo file is refused before it is read, or null when it may be read: over the
 * limit, empty, or not an image by its type.
 * @param {{size: number, type: string}} file
 */
export function logoFileProblem(file) {
  if (file.size > logoMaxBytes) return logoTooLargeText(file.size);
  if (file.size === 0) return emptyLogoText;
  if (!String(file.type ?? '').startsWith('image/')) return notImageText;
  return null;
}

/**
 * The accent the text field offers when it is left: the trimmed text when it is "#" and six hex
 * digits (its case kept), else null (nothing changes).
 */
export function typedAccent(text) {
  const trimmed = String(text ?? '').trim();
  return isAccentColour(trimmed) ? trimmed : null;
}

/**
 * The variant id saved with an accent: the active card's, else the variant whose accent equals
 * the accent without regard to case, else "cyber_cyan".
 * @param {string} accent
 * @param {string|null|undefined} activeVariant the active card's id, if a card is active
 */
export function variantFor(accent, activeVariant) {
  if (activeVariant) return activeVariant;
  const wanted = String(accent).toLowerCase();
  return themeVariants.find((v) => v.accent === wanted)?.id ?? themeVariants[0].id;
}

export const defaultPanelIntervalMinutes = 15;

/**
 * The interval SAVE SYNC SETTINGS stores, from the interval field's text: its number clamped to
 * 1..10,080; 15 when the field is empty, 0 or not a number.
 */
export function intervalFromField(text) {
  const value = String(text ?? '').trim() === '' ? NaN : Number(text);
  if (!Number.isFinite(value) || value === 0) return defaultPanelIntervalMinutes;
  return Math.min(10080, Math.max(1, value));
}

/**
 * The interval the panel's field shows for a record: `interval_minutes` when above 0, else
 * `interval_hours` (1 when empty or 0) × 60; at least 1. No record shows 60.
 */
export function shownInterval(record) {
  const minutes = Number(record?.interval_minutes);
  if (minutes > 0) return minutes;
  const hours = Number(record?.interval_hours) || 1;
  return Math.max(1, hours * 60);
}

/** A time of the record in the web view's local date and time format, or "Never". */
export function shownTime(value) {
  if (!value) return 'Never';
  const time = new Date(value);
  return Number.isNaN(time.getTime()) ? String(value) : time.toLocaleString();
}

/** A time as this computer's clock shows it, hours and minutes ("09:14"). */
export function clockTime(value) {
  const time = new Date(value);
  if (Number.isNaN(time.getTime())) return String(value);
  const two = (n) => String(n).padStart(2, '0');
  return `${two(time.getHours())}:${two(time.getMinutes())}`;
}

/** A text field's value trimmed, or null when empty. */
export function trimmedOrNull(text) {
  const trimmed = String(text ?? '').trim();
  return trimmed === '' ? null : trimmed;
}

export const passphraseNeededText =
  'Enter an encryption passphrase (at least 6 characters), or set CLOUD_ENCRYPTION_KEY in .env.';
export const pullPassphraseText = 'Enter the encryption passphrase to pull & decrypt from cloud.';
export const pullConfirmText = 'Pull from Supabase (row sync + vault) and merge into this school? Newer cloud rows win.';
export const connectedText = 'Cloud: Connected — vault + encrypted row sync [students, teachers, staff, ops, bills, LMS, settings]';
export const cloudOffText =
  'WARNING: Advanced cloud OFF — add SUPABASE_URL + SUPABASE_ANON_KEY (Desktop FULL-CLOUD-SYNC-SETUP.txt). ' +
  'Encrypted local + OneDrive backups still run; enable Supabase for full multi-PC cloud.';

/** The message of SAVE SYNC SETTINGS, by whether the cloud is configured. */
export function savedSettingsText(configured) {
  return configured
    ? 'Cloud sync settings saved. Auto-upload to Supabase vault is ON when online.'
    : 'Settings saved. Supabase keys missing — encrypted backups go local + OneDrive. ' +
        'Paste SUPABASE_URL + SUPABASE_ANON_KEY to enable advanced cloud vault.';
}

/** A report with a pull's notes after it, each a paragraph of its own. */
const withNotes = (report, notes) => ({ ...report, text: report.text + (notes ?? []).map((note) => `\n\n${note}`).join('') });

/**
 * The report of a SYNC NOW run and its kind: the paths and rows, then the cloud paragraph, then
 * the pull's notes. A run in which the vault or the push succeeded but the other failed reports
 * the failure as a warning, not as everything uploaded; a run that found nothing written since
 * its last backup says that the vault was left as it was.
 * @param {import('../../sync/backup/fullBackup.js').FullBackupResult} result
 * @returns {{text: string, kind: 'success'|'error'}}
 */
export function syncReport(result) {
  const lines = [`Local: ${result.localPath}`];
  if (result.syncPath) lines.push(`OneDrive/folder: ${result.syncPath}`);
  lines.push(`Rows pushed: ${result.rowsPushed}`);
  let cloud = '';
  let kind = 'error';
  if (result.supabaseOk && !result.supabaseError && result.vaultUnchangedSince) {
    const since = clockTime(result.vaultUnchangedSince);
    cloud =
      result.rowsPushed > 0
        ? `Supabase: vault unchanged since ${since}; row sync uploaded (ciphertext only).`
        : `Supabase: vault unchanged since ${since}, nothing new to upload.`;
    kind = 'success';
  } else if (result.supabaseOk && !result.supabaseError) {
    cloud = 'Supabase: vault + row sync uploaded (ciphertext only).';
    kind = 'success';
  } else if (result.supabaseNag) {
    cloud =
      'Supabase not configured — paste SUPABASE_URL + SUPABASE_ANON_KEY (Desktop FULL-CLOUD-SYNC-SETUP.txt). ' +
      'Local/OneDrive backup is still safe.';
    kind = 'success';
  } else if (result.supabaseError) cloud = `Supabase warning: ${result.supabaseError}`;
  return withNotes({ text: `Encrypted sync complete.\n\n${lines.join('\n')}${cloud ? `\n\n${cloud}` : ''}`, kind }, result.notes);
}

/**
 * The report of PULL FROM CLOUD and its kind, from the vault's and the rows' outcomes.
 * @param {string} vault "restored" | "empty" | "not_configured" | "error"
 * @param {string} rows "merged" | "empty" | "not_configured" | "error"
 * @returns {{text: string, kind: 'success'|'info'|'error'}}
 */
export function pullReport(vault, rows) {
  if (vault === 'restored' || rows === 'merged') {
    return {
      text: `Cloud merge complete (vault: ${vault}, rows: ${rows}). Re-open modules if lists look stale.`,
      kind: 'success',
    };
  }
  if (vault === 'empty' && rows === 'empty') {
    return { text: 'No cloud data found for this school code yet. Run SYNC NOW first.', kind: 'info' };
  }
  if (vault === 'not_configured' || rows === 'not_configured') {
    return { text: 'Supabase keys missing. Paste SUPABASE_URL + SUPABASE_ANON_KEY into .env, then restart.', kind: 'error' };
  }
  return { text: 'Pull failed — check passphrase and network.', kind: 'error' };
}

/**
 * The PULL report, with the vault's failure (another school's backup, a failed safety copy) after
 * a generic one, what a restored vault backup could not bring back after a success, and the
 * rows' notes (rows with one unique name made on two computers).
 */
export function pullReportWithCause(vault, rows, vaultError, vaultLosses = null, notes = []) {
  const report = withNotes(pullReport(vault, rows), notes);
  if (report.kind === 'error' && vault === 'error' && vaultError) return { ...report, text: `${report.text}\n\n${vaultError}` };
  if (vault === 'restored') return { ...report, text: withRestoreLosses(report.text, vaultLosses) };
  return report;
}

const stepTexts = {
  pull: 'Pulling and merging cloud rows…',
  backup: 'Encrypting and uploading the school’s data…',
  vault: 'Restoring the cloud vault backup…',
};

/** The panel's progress line for what a run reports: its step, and rows done of rows total when counted. */
export function progressText(progress) {
  const base = stepTexts[progress?.step] ?? 'Working…';
  const { done, total } = progress ?? {};
  if (Number.isFinite(total) && total > 0 && Number.isFinite(done)) {
    return `${base} ${Math.min(done, total).toLocaleString('en-US')} of ${total.toLocaleString('en-US')} rows`;
  }
  return base;
}
