// The accountancy tabs' own dialogs: overlays in the page markup, shown and hidden with the
// `hidden` attribute.

/** Shows one of the page's dialogs. */
export function showDialog(overlay) {
  overlay.hidden = false;
}

/** Hides one of the page's dialogs. */
export function hideDialog(overlay) {
  overlay.hidden = true;
}
