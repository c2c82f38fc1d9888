// The dialogs of an update: the prompt that offers a newer version, the overlay shown while the
// native side downloads and schedules the installer, and the failure dialogs that offer a visible
// retry and then the download page. They are the message dialog's modal, with update classes on
// top.

import { downloadAndRunInstaller, openUrl } from '../native/commands.js';
import { defaultDownloadUrl, updateSiteHost } from '../config/updateSite.js';
import { modalButtons, modalFrame, openModal, showMessage } from '../app/dialog.js';
import { element } from '../app/dom.js';
import { errorText } from '../native/errorText.js';
import { clearPendingUpdate, setPendingUpdate } from './version.js';

export const defaultUpdateMessage = 'A new version of Tessary is ready.';

/** Where the progress bar goes while the install runs: cosmetic steps, one per tick. */
export const progressStages = [18, 42, 62, 78, 92];
export const progressTickMs = 900;
/** Where the bar stops once the command has answered: the program is exiting. */
export const progressDone = 98;

/** The overlay and box every update dialog is made of, holding the scan, the title, the message and `rest`. */
function updateDialog({ dataKey, boxClass, titleId, title, message, rest = [] }) {
  const scan = element('div', 'tessary-update-scan');
  scan.setAttribute('aria-hidden', 'true');
  const titleNode = element('div', 'tessary-modal-title tessary-update-title', title);
  titleNode.id = titleId;
  const { overlay, box } = modalFrame({
    overlayClass: 'tessary-update-overlay',
    boxClass: `tessary-update-box${boxClass ? ` ${boxClass}` : ''}`,
    parts: [scan, titleNode, element('div', 'tessary-modal-message tessary-update-message', message), ...rest],
  });
  overlay.dataset[dataKey] = '1';
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.setAttribute('aria-labelledby', titleId);
  return { overlay, box };
}

function isWebAddress(text) {
  return text !== '' && text !== '\\' && text !== '/' && (text.startsWith('https://') || text.startsWith('http://'));
}

function trimmedOrNull(value) {
  const text = typeof value === 'string' ? value.trim() : '';
  return text === '' ? null : text;
}

/** A manifest value as trimmed text (a bare JSON number counts as its digits); null when blank. */
function manifestText(value) {
  return value === null || value === undefined ? null : trimmedOrNull(String(value));
}

function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Asks whether to update now. The message is the manifest's, shown as plain text. A click outside
 * the box counts as LATER, except for a mandatory update, where it does nothing. No key closes it.
 * @param {object} manifest
 * @returns {Promise<boolean>} true for UPDATE NOW, false for LATER
 */
export function promptUpdate(manifest) {
  const message = trimmedOrNull(manifest?.message) ?? defaultUpdateMessage;
  const { actions, action, acknowledge } = modalButtons('UPDATE NOW', 'LATER');
  const { overlay } = updateDialog({
    dataKey: 'tessaryUpdatePrompt',
    titleId: 'tessary-update-title',
    title: 'Update available',
    message,
    rest: [actions],
  });
  return openModal(overlay, { action, acknowledge, outsideAnswer: manifest?.mandatory === true ? undefined : false });
}

/**
 * Shows the overlay that stays while the installer is fetched and scheduled. It has no buttons
 * and ignores clicks.
 * @returns {{overlay: HTMLElement, setProgress: (percent: number) => void, remove: () => void}}
 */
export function showInstallOverlay() {
  const track = element('div', 'tessary-update-progress');
  track.setAttribute('aria-hidden', 'true');
  const bar = element('div', 'tessary-update-progress-bar');
  bar.setAttribute('data-bar', '');
  bar.style.width = '8%';
  track.append(bar);
  const { overlay } = updateDialog({
    dataKey: 'tessaryUpdateBusy',
    boxClass: 'tessary-update-box-busy',
    titleId: 'tessary-install-title',
    title: 'Installing update',
    message: 'Please wait \u2014 Tessary will restart when finished.',
    rest: [track],
  });
  document.body.append(overlay);
  return {
    overlay,
    setProgress(percent) {
      const clamped = Math.min(100, Math.max(0, Number(percent) || 0));
      bar.style.width = `${clamped}%`;
    },
    remove() {
      overlay.remove();
    },
  };
}

/**
 * The installer address of a manifest: its own when it is an http(s) address, else the update
 * site's default installer.
 * @param {object} manifest
 * @returns {string}
 */
export function installUrl(manifest) {
  const url = typeof manifest?.downloadUrl === 'string' ? manifest.downloadUrl.trim() : '';
  return isWebAddress(url) ? url : defaultDownloadUrl;
}

/**
 * Opens the address in the user's browser through the desktop shell's opener, falling back to a
 * new window of the web view when the opener fails. An address that is not http(s) is not opened;
 * the default installer address is shown for a manual download instead.
 * @param {string} address
 * @returns {Promise<void>}
 */
export async function openDownloadPage(address) {
  const url = typeof address === 'string' ? address.trim() : '';
  if (!isWebAddress(url)) {
    await showMessage(
      `Could not open download link (invalid URL).\n\nPlease download manually:\n${defaultDownloadUrl}`,
      'error',
    );
    return;
  }
  try {
    await openUrl({ url });
  } catch {
    // No handle back to this window: the page it opens must never reach the bridge.
    globalThis.open(url, '_blank', 'noopener');
  }
}

/**
 * Downloads and starts the installer through the native side while the install overlay shows
 * cosmetic progress. On success the overlay stays (the program is exiting). On failure the pending
 * version is forgotten and the user is offered a visible retry (after a silent attempt) and then
 * the download page. Never rejects for a failed install.
 * @param {object} manifest
 * @param {boolean} silent run the installer without its window
 * @returns {Promise<void>}
 */
export async function installUpdate(manifest, silent) {
  const address = installUrl(manifest);
  const progress = showInstallOverlay();
  let ended = false;
  const ticker = (async () => {
    for (const stage of progressStages) {
      if (ended) return;
      progress.setProgress(stage);
      await delay(progressTickMs);
    }
  })();

  let failure;
  try {
    setPendingUpdate(manifest?.version);
    await downloadAndRunInstaller({
      url: address,
      silent,
      expectedSha256: manifestText(manifest?.sha256),
      version: manifestText(manifest?.version),
    });
    ended = true;
    await ticker;
    progress.setProgress(progressDone);
    return;
  } catch (error) {
    failure = error;
  }

  ended = true;
  clearPendingUpdate();
  await ticker.catch(() => {});
  progress.remove();
  const reason = errorText(failure);

  if (silent) {
    const openInstaller = await showMessage(
      `Silent install failed.\n\n${reason}\n\nOpen the installer window so you can finish manually?`,
      'error',
      { acknowledgeLabel: 'CANCEL', actionLabel: 'OPEN INSTALLER' },
    );
    if (openInstaller) {
      await installUpdate(manifest, false);
      return;
    }
  }
  const openDownload = await showMessage(
    `Could not auto-install the update.\n\n${reason}\n\nOpen the download page in your browser instead?` +
      `\n\n(If updates never appear in-app, download a fresh installer from ${updateSiteHost})`,
    'error',
    { acknowledgeLabel: 'CANCEL', actionLabel: 'OPEN DOWNLOAD' },
  );
  if (openDownload) await openDownloadPage(address);
}

/**
 * Offers a newer version: installs silently when the user accepts, and for a mandatory update
 * whatever the answer.
 * @param {object} manifest
 * @param {string} runningVersion
 * @returns {Promise<void>}
 */
export async function offerUpdate(manifest, runningVersion) {
  const accepted = await promptUpdate(manifest);
  if (!accepted && manifest?.mandatory !== true) return;
  await installUpdate(manifest, true);
}
