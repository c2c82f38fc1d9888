// Row buttons of a list: one delegated click listener per list container, whatever the number of
// rows, so a list of thousands carries one listener and rows can be redrawn freely.

import { oneAtATime } from './busy.js';

/**
 * Listens for clicks on the container's `button[data-id]`s: the button's class picks the action
 * (`{ 'edit-staff-btn': (id) => … }`), which receives the button's `data-id` as a number. The
 * pressed button is disabled while its action runs, so a double click acts once.
 * @param {Element|null} container
 * @param {Record<string, (id: number) => unknown>} actions
 */
export function rowActions(container, actions) {
  const table = new Map(Object.entries(actions));
  container?.addEventListener('click', (event) => {
    const button = event.target.closest?.('button[data-id]');
    if (!button || button.disabled || !container.contains(button)) return;
    const name = [...button.classList].find((cls) => table.has(cls));
    if (!name) return;
    void oneAtATime(async () => table.get(name)(Number(button.dataset.id)), () => [button])(event);
  });
}
