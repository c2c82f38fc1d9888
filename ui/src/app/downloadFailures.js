// Files the page saves (an export, a screenshot) are written by the desktop window. When it cannot
// write one (a download folder that cannot be written, a full disk) it sends the window the event
// below, and the page says so instead of the file silently never appearing.
import { showMessage } from './dialog.js';

export const downloadFailedEvent = 'tessary-download-failed';

/** The message for a failed download's detail {name, reason}; missing parts get plain stand-ins. */
export function downloadFailedText(detail) {
  const name = typeof detail?.name === 'string' && detail.name ? detail.name : 'the file';
  const reason = typeof detail?.reason === 'string' && detail.reason ? detail.reason : 'it could not be written';
  return `Could not save ${name}: ${reason}.`;
}

/** Shows an error message for every failed download reported to `target` (the window). */
export function reportDownloadFailures(target = window, show = showMessage) {
  target.addEventListener(downloadFailedEvent, (event) => {
    show(downloadFailedText(event.detail), 'error');
  });
}
