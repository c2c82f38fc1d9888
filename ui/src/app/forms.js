// Small helpers for a page's own dialogs and forms.

/**
 * Runs `handler(event)` when the form is submitted, with its submit buttons disabled until the
 * handler settles. The buttons are disabled before anything is awaited, so a double click or a
 * second Enter saves once; a submit while the handler runs is ignored. The handler reports its
 * own failures; one that throws anyway re-enables the buttons all the same.
 * @param {HTMLFormElement} form
 * @param {(event: SubmitEvent) => Promise<unknown>} handler
 */
export function onGuardedSubmit(form, handler) {
  let running = false;
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (running) return;
    running = true;
    const buttons = [...form.querySelectorAll('button[type="submit"]')];
    for (const button of buttons) button.disabled = true;
    try {
      await handler(event);
    } finally {
      running = false;
      for (const button of buttons) button.disabled = false;
    }
  });
}

/** Shows one of the page's dialogs (an overlay drawn with the `hidden` attribute). */
export function showDialog(overlay) {
  overlay.hidden = false;
}

/** Hides one of the page's dialogs. */
export function hideDialog(overlay) {
  overlay.hidden = true;
}
