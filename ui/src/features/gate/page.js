// The gate log: the 100 newest entries (times as stored, in UTC), a dialog that records one, and
// DEL, which removes one at once. A failed delete stays silent; the list shows what is stored.

import { showMessage } from '../../app/dialog.js';
import { byId, html } from '../../app/dom.js';
import { drawDeskList, fieldValue, operationsDesk, rowButton } from '../../app/operations.js';
import { optionalText, requiredText } from '../../app/registerRules.js';
import { orDash } from '../../app/register.js';
import * as q from './queries.js';

const desk = operationsDesk({
  page: 'gate',
  caption: 'GATE_ENTRY',
  heading: 'Visitor & Student Log',
  line: 'Record who enters or leaves campus.',
  buttons: [{ id: 'openAddGate', label: '+ LOG ENTRY' }],
  lists: [{ id: 'gateListContainer', roomy: true }],
  read: async (ctx) => [await q.recentEntries(ctx.schoolId)],
  dialogs: [{
    overlay: 'gateModalOverlay',
    title: 'GATE LOG',
    width: 480,
    form: 'gateForm',
    cancel: 'cancelGateModal',
    submitLabel: 'SAVE LOG',
    rows: [
      [{ id: 'gatePersonType', label: 'PERSON TYPE', kind: 'select', options: [
        { value: 'visitor', label: 'Visitor' }, { value: 'student', label: 'Student' }, { value: 'staff', label: 'Staff' },
      ] }],
      [{ id: 'gatePersonName', label: 'NAME *', kind: 'text', placeholder: 'Full name', required: true }],
      [
        { id: 'gateDirection', label: 'DIRECTION', kind: 'select', options: [{ value: 'in', label: 'IN' }, { value: 'out', label: 'OUT' }] },
        { id: 'gatePurpose', label: 'PURPOSE', kind: 'text', placeholder: 'Meeting / pickup...' },
      ],
      [{ id: 'gateNotes', label: 'NOTES', kind: 'text', placeholder: 'Optional' }],
    ],
  }],
});

/** The gate page's markup for the user's module list. */
export function gatePage(modules) {
  return desk.markup(modules);
}

const entryRow = (entry) => html`<tr><td>${entry.logged_at}</td><td>${entry.person_type}</td><td>${entry.person_name}</td><td>${String(
  entry.direction ?? '',
).toUpperCase()}</td><td>${orDash(entry.purpose)}</td>${rowButton('gate-del', entry.id, 'DEL')}</tr>`;

/**
 * Wires the page; its lists fill in when the route's first read arrives.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {{lists: Promise<unknown[]>}} data the route's data, as `load` answered it
 */
export function attachGate(ctx, data) {
  const ops = desk.attach(ctx, data, {
    show([entries], [container]) {
      drawDeskList(container, {
        headers: ['Time', 'Type', 'Name', 'Dir', 'Purpose', ''],
        rows: entries,
        rowMarkup: entryRow,
        emptyText: 'No gate logs yet.',
      });
    },
  });
  const loadGateLogs = () => ops.reload();

  byId('openAddGate')?.addEventListener('click', () => ops.open('gateModalOverlay'));

  ops.onSubmit('gateForm', async () => {
    const personName = requiredText(fieldValue('gatePersonName'));
    if (personName === '') return ops.refuse('Name is required.');
    const entry = {
      personType: fieldValue('gatePersonType'),
      personName,
      purpose: optionalText(fieldValue('gatePurpose')),
      direction: fieldValue('gateDirection'),
      notes: optionalText(fieldValue('gateNotes')),
    };
    if (!(await ops.saveAndClose('gateModalOverlay', () => q.addEntry(ctx.schoolId, entry)))) return;
    byId('gateForm')?.reset();
    await loadGateLogs();
    await showMessage('Gate log saved.', 'success');
  });

  ops.rowButtons('gateListContainer', {
    'gate-del': async (id) => {
      try {
        await q.removeEntry(ctx.schoolId, id);
      } catch {
        // A failed delete is not reported: the reload shows the entry still there.
      }
      await loadGateLogs();
    },
  });
}

export const load = desk.load;
export const template = (data, ctx) => gatePage(ctx.modules);
export const attach = (root, data, ctx) => attachGate(ctx, data);
