// The cloud sync panel, the last panel of the settings page: the cloud connection, the school's
// sync settings, and four actions (save the settings, sync now, pull from the cloud, restore a
// backup file). The passphrase field always starts empty and its text is never stored or put
// back into the page; record texts (hint, folder, path, last error, file names) are shown as text.

import { oneAtATime } from '../../app/busy.js';
import { confirmAction, showMessage } from '../../app/dialog.js';
import { confirmPassphraseForBackups } from '../../app/passphraseCheck.js';
import { byId, html, setMarkup } from '../../app/dom.js';
import { fieldGroup, labelledControl } from '../../app/fields.js';
import { listCloudBackups } from '../../native/commands.js';
import { errorText } from '../../native/errorText.js';
import {
  cloudStatus, loadSyncSettings, minPassphraseLength, pullFromCloud, rememberPassphrase, resolvePassphrase,
  saveSyncSettings, syncNow,
} from '../../sync/index.js';
import {
  cloudOffText, connectedText, intervalFromField, passphraseNeededText, progressText, pullConfirmText, pullPassphraseText,
  pullReportWithCause, savedSettingsText, shownInterval, shownTime, syncReport, trimmedOrNull,
} from './model.js';
import { restoreFromFile } from './restoreFile.js';

const fileListPrompt = '— Select local .tessary.bak —';

// The panel's inputs leave autocomplete to the browser unless a field names it.
const panelFieldLook = { defaultAutocomplete: null };

/** A short note under a field, in the settings page's look. */
const panelNote = (text) => html`<p class="settings-note settings-note-tight">${text}</p>`;

/** The status lines' markup: last sync, last vault upload, path, and the last error when set. */
function statusLines(record) {
  return html`<div>Last sync: <strong>${shownTime(record?.last_backup_at)}</strong></div>
      <div>Last Supabase vault: <strong>${shownTime(record?.last_supabase_at)}</strong></div>
      <div>Path: <strong class="cloud-sync-path">${record?.last_backup_path || '—'}</strong></div>
      ${record?.last_error ? html`<p class="cloud-sync-error">Last error: ${record.last_error}</p>` : ''}`;
}

/**
 * The panel's markup, from the school's sync settings record (or none: empty values, an unticked
 * switch and 60 minutes).
 * @param {import('../../sync/syncSettings.js').SyncSettings | null} record
 */
export function cloudSyncPanel(record) {
  const enabled = Number(record?.enabled) ? html` checked` : '';
  return html`<div class="module-panel settings-panel-gap cloud-sync-panel">
    <div class="module-panel-header"><span class="label-caps">CLOUD SYNC // FULL DATA (ON BY DEFAULT)</span></div>
    <div id="cloudSyncStatusBox" class="cloud-sync-status">Checking cloud connection…</div>
    <p class="settings-text cloud-sync-explain">When online, Tessary encrypts <strong>all school datasets</strong> (schools, students, teachers, staff, gate, library, canteen, transport, bills, LMS metadata, settings) with <strong>AES-GCM</strong>, uploads a full vault to <code>tessary_data_vault</code> and syncs encrypted rows to <code>tessary_sync_records</code>. Large logos are truncated in row sync (full logo stays in vault when size allows). Also saves locally and optionally to OneDrive. Your passphrase or <code>CLOUD_ENCRYPTION_KEY</code> is never logged.</p>
    <label class="cloud-sync-switch"><input type="checkbox" id="cloudBackupEnabled"${enabled}><span class="field-label">ENABLE AUTO CLOUD SYNC</span></label>
    <div class="os-two-col">
      ${fieldGroup(
        {
          label: 'ENCRYPTION PASSPHRASE',
          id: 'cloudBackupPassphrase',
          kind: 'password',
          placeholder: 'Min 6 characters — remember this',
          autocomplete: 'new-password',
          after: panelNote('Cached in memory this session only (for auto-sync).'),
        },
        panelFieldLook,
      )}
      ${fieldGroup(
        { label: 'PASSPHRASE HINT (OPTIONAL)', id: 'cloudBackupHint', kind: 'text', placeholder: 'e.g. school motto year', value: record?.passphrase_hint ?? '' },
        panelFieldLook,
      )}
    </div>
    ${fieldGroup(
      {
        label: 'FALLBACK FOLDER (ONEDRIVE / GOOGLE DRIVE)',
        id: 'cloudBackupSyncFolder',
        kind: 'text',
        placeholder: 'e.g. C:\\Users\\You\\OneDrive\\TessaryBackups',
        value: record?.sync_folder ?? '',
        after: panelNote('Used when Supabase keys are missing — still keeps encrypted backups off this PC via your cloud drive.'),
      },
      panelFieldLook,
    )}
    ${labelledControl(
      'AUTO INTERVAL (MINUTES)',
      html`<input type="number" id="cloudBackupInterval" min="1" max="10080" value="${shownInterval(record)}">`,
      { forId: 'cloudBackupInterval', groupClass: 'cloud-sync-interval' },
    )}
    <div class="settings-button-row cloud-sync-actions">
      <button type="button" id="saveCloudBackupBtn" class="btn-outline settings-inline-btn">SAVE SYNC SETTINGS</button>
      <button type="button" id="backupNowBtn" class="btn-primary settings-inline-btn">SYNC NOW</button>
      <button type="button" id="pullCloudBackupBtn" class="btn-outline settings-inline-btn">PULL FROM CLOUD</button>
      <button type="button" id="restoreBackupBtn" class="btn-outline settings-inline-btn">RESTORE FROM FILE</button>
    </div>
    <p id="cloudSyncProgress" class="cloud-sync-progress" role="status" aria-live="polite" hidden></p>
    <div id="cloudSyncStatusLines" class="cloud-sync-lines">${statusLines(record)}</div>
    ${labelledControl('RESTORE FROM LOCAL FILE LIST / PATH', html`<select id="cloudBackupFileSelect"><option value="">${fileListPrompt}</option></select>`, {
      forId: 'cloudBackupFileSelect',
      groupClass: 'cloud-sync-files',
      after: html`<div class="field-input-wrap cloud-sync-path-input"><input type="text" id="cloudBackupRestorePath" placeholder="Or full path to .tessary.bak in OneDrive / elsewhere"></div>`,
    })}
  </div>`;
}

/**
 * Fills the local backup list: the empty option, then one option per file name, newest first.
 * A failure leaves the list as it was.
 */
export async function refreshBackupFileList() {
  if (!byId('cloudBackupFileSelect')) return;
  let names;
  try {
    names = await listCloudBackups();
  } catch {
    return;
  }
  const select = byId('cloudBackupFileSelect');
  if (!select || !Array.isArray(names)) return;
  const chosen = select.value;
  setMarkup(select, html`<option value="">${fileListPrompt}</option>${names.map((name) => html`<option value="${name}">${name}</option>`)}`);
  if (names.includes(chosen)) select.value = chosen;
}

/** Shows whether the cloud is configured in the status box (its native message is not shown). */
export async function showCloudConnectionStatus() {
  if (!byId('cloudSyncStatusBox')) return;
  const status = await cloudStatus();
  const box = byId('cloudSyncStatusBox');
  if (!box) return;
  box.textContent = status?.configured ? connectedText : cloudOffText;
  box.classList.toggle('connected', Boolean(status?.configured));
  box.classList.toggle('off', !status?.configured);
}

/** Redraws the status lines from the stored record; a failed read leaves them. */
async function refreshStatusLines(schoolId) {
  try {
    const record = await loadSyncSettings(schoolId);
    const lines = byId('cloudSyncStatusLines');
    if (lines) setMarkup(lines, statusLines(record));
  } catch {
    // The lines keep what they showed.
  }
}

/** The progress line: shown with the text while a run works, hidden when given null. */
function showProgress(progress) {
  const line = byId('cloudSyncProgress');
  if (!line) return;
  line.hidden = progress === null;
  line.textContent = progress === null ? '' : progressText(progress);
}

/** The passphrase for SYNC NOW and PULL: the field's when it has at least 6 characters, else the kept one or the configured key. */
async function actionPassphrase(schoolId) {
  const typed = byId('cloudBackupPassphrase')?.value ?? '';
  if (typed.length >= minPassphraseLength) return typed;
  const resolved = await resolvePassphrase(schoolId);
  return typeof resolved === 'string' && resolved.length >= minPassphraseLength ? resolved : null;
}

/**
 * Whether the passphrase typed into the field (when it has at least 6 characters) may be used for
 * new backups: one already in use passes; another must open the school's newest backup or be
 * confirmed. On TYPE AGAIN the field is selected for retyping and the action goes no further.
 */
async function typedPassphraseAllowed(schoolId, code) {
  const field = byId('cloudBackupPassphrase');
  const typed = field?.value ?? '';
  if (typed.length < minPassphraseLength || typed === (await resolvePassphrase(schoolId))) return true;
  if (await confirmPassphraseForBackups(code, typed)) return true;
  field?.select();
  return false;
}

/**
 * The passphrase SYNC NOW or PULL runs with, or null when the run must not go on: none is at hand
 * (`missingText` is shown as an error), or a newly typed one was not allowed (see
 * `typedPassphraseAllowed`).
 */
async function runPassphrase(schoolId, code, missingText) {
  const passphrase = await actionPassphrase(schoolId);
  if (!passphrase) {
    void showMessage(missingText, 'error');
    return null;
  }
  return (await typedPassphraseAllowed(schoolId, code)) ? passphrase : null;
}

/**
 * Wires the panel: fills the file list, starts the connection check (not awaited) and wires the
 * four buttons. SYNC NOW, PULL FROM CLOUD and RESTORE FROM FILE run one at a time, with their
 * buttons disabled and a progress line shown meanwhile; the rest of the page stays usable.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function attachCloudSyncPanel(ctx) {
  const schoolId = ctx.schoolId;
  const code = ctx.schoolCode || `school-${schoolId}`;
  void refreshBackupFileList();
  void showCloudConnectionStatus();

  const field = (id) => byId(id)?.value ?? '';
  const runButtons = () => ['backupNowBtn', 'pullCloudBackupBtn', 'restoreBackupBtn'].map(byId);
  const oneRun = (handler) =>
    oneAtATime(async () => {
      try {
        await handler();
      } finally {
        showProgress(null);
      }
    }, runButtons);

  byId('saveCloudBackupBtn')?.addEventListener(
    'click',
    oneAtATime(async () => {
      const passphrase = field('cloudBackupPassphrase');
      const interval = intervalFromField(field('cloudBackupInterval'));
      if (!(await typedPassphraseAllowed(schoolId, code))) return;
      try {
        await saveSyncSettings(schoolId, {
          enabled: byId('cloudBackupEnabled')?.checked ? 1 : 0,
          passphrase_hint: trimmedOrNull(field('cloudBackupHint')),
          sync_folder: trimmedOrNull(field('cloudBackupSyncFolder')),
          interval_minutes: interval,
          interval_hours: Math.max(1, Math.ceil(interval / 60)),
        });
      } catch (error) {
        void showMessage(`Could not save sync settings.\n\n${errorText(error)}`, 'error');
        return;
      }
      // A shorter passphrase is not kept; the settings are saved all the same.
      if (passphrase.length >= minPassphraseLength) rememberPassphrase(schoolId, passphrase);
      const status = await cloudStatus();
      void showMessage(savedSettingsText(Boolean(status?.configured)), 'success');
    }, () => [byId('saveCloudBackupBtn')]),
  );

  byId('backupNowBtn')?.addEventListener(
    'click',
    oneRun(async () => {
      const passphrase = await runPassphrase(schoolId, code, passphraseNeededText);
      if (!passphrase) return;
      const folder = trimmedOrNull(field('cloudBackupSyncFolder'));
      showProgress({ step: 'pull' });
      try {
        rememberPassphrase(schoolId, passphrase);
        await saveSyncSettings(schoolId, {
          enabled: byId('cloudBackupEnabled')?.checked ? 1 : 0,
          sync_folder: folder,
          passphrase_hint: trimmedOrNull(field('cloudBackupHint')),
        });
        const result = await syncNow(schoolId, code, passphrase, folder, { onProgress: showProgress });
        const report = syncReport(result);
        void showMessage(report.text, report.kind);
      } catch (error) {
        void showMessage(`Sync failed.\n\n${errorText(error)}`, 'error');
      }
      await Promise.all([refreshBackupFileList(), refreshStatusLines(schoolId)]);
    }),
  );

  byId('pullCloudBackupBtn')?.addEventListener(
    'click',
    oneRun(async () => {
      const passphrase = await runPassphrase(schoolId, code, pullPassphraseText);
      if (!passphrase) return;
      const confirmed = await confirmAction(pullConfirmText, { actionLabel: 'PULL & MERGE', cancelLabel: 'CANCEL' });
      if (!confirmed) return;
      rememberPassphrase(schoolId, passphrase);
      showProgress({ step: 'pull' });
      const { rows, vault, vaultError, vaultLosses, notes } = await pullFromCloud(schoolId, code, passphrase, { onProgress: showProgress });
      const report = pullReportWithCause(vault, rows, vaultError, vaultLosses, notes);
      void showMessage(report.text, report.kind);
      await Promise.all([refreshBackupFileList(), refreshStatusLines(schoolId)]);
    }),
  );

  byId('restoreBackupBtn')?.addEventListener(
    'click',
    oneRun(async () => {
      const restored = await restoreFromFile();
      if (restored) await Promise.all([refreshBackupFileList(), refreshStatusLines(schoolId)]);
    }),
  );
}
