// The accountancy tabs' own dialogs: overlays in the page markup, shown and hidden with the
// `hidden` attribute.

/** Shows one of the page's dialogs at the top of its form, however far it was scrolled when last closed. */
export function showDialog(overlay) {
  overlay.hidden = false;
  const box = overlay.querySelector('.tessary-modal-box');
  if (box) box.scrollTop = 0;
}

/** Hides one of the page's dialogs. */
export function hideDialog(overlay) {
  overlay.hidden = true;
}
