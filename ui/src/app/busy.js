// In-flight guards: a button or form whose handler is still running ignores further clicks and
// submissions, so a double click on SAVE writes one row.

import { showMessage } from './dialog.js';

/**
 * Wraps a click or submit handler so that it runs once at a time. While it runs, `buttons()` are
 * disabled; they are enabled again when it settles, whatever the outcome. A submit event's default
 * is always prevented, also for the submissions that are ignored. Failures are the handler's to
 * report: a rejection is logged and goes no further.
 * @param {(event: Event) => Promise<unknown>} handler
 * @param {() => Iterable<HTMLButtonElement|null>} [buttons] the controls to disable meanwhile
 * @returns {(event: Event) => Promise<void>}
 */
export function oneAtATime(handler, buttons = () => []) {
  let running = false;
  return async (event) => {
    if (event?.type === 'submit') event.preventDefault();
    if (running) return;
    running = true;
    const held = [...buttons()].filter(Boolean);
    for (const button of held) button.disabled = true;
    try {
      await handler(event);
    } catch (error) {
      console.error('a page action failed', error);
    } finally {
      running = false;
      for (const button of held) button.disabled = false;
    }
  };
}

/** The submit buttons of a form (the controls a double click would press twice). */
export function submitButtons(form) {
  return form ? form.querySelectorAll('button[type="submit"], button:not([type])') : [];
}

/**
 * A submit handler for the form that runs one at a time with its submit buttons disabled meanwhile.
 * @param {HTMLFormElement|null} form
 * @param {(event: Event) => Promise<unknown>} handler
 */
export function guardSubmit(form, handler) {
  const guarded = oneAtATime(handler, () => submitButtons(form));
  form?.addEventListener('submit', guarded);
  return guarded;
}

/**
 * A form's submission that leads off its page (sign-in, registration): one at a time across every
 * drawing of the page, with the form's submit button off meanwhile. `run` answers an outcome:
 * `{refusal}` is shown as an error, and so is a rejection, worded by `failureText`; the button
 * then comes back and null is answered. Any other outcome went through: it is answered and the
 * button stays off until the page is replaced. Messages are not waited for.
 * @template T
 * @param {() => Promise<{refusal: string} | T>} run
 * @param {(error: unknown) => string} failureText
 * @returns {(form: HTMLFormElement) => Promise<T|null>} null also for a submission ignored
 */
export function leavingSubmission(run, failureText) {
  let pending = false;
  return async (form) => {
    if (pending) return null;
    pending = true;
    const submit = form.querySelector('button[type="submit"]');
    if (submit) submit.disabled = true;
    let through = null;
    try {
      const outcome = await run();
      if ('refusal' in outcome) void showMessage(outcome.refusal, 'error');
      else through = outcome;
    } catch (error) {
      void showMessage(failureText(error), 'error');
    } finally {
      pending = false;
      if (submit && through === null) submit.disabled = false;
    }
    return through;
  };
}
