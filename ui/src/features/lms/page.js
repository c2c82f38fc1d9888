// LMS Lite: the school's learning materials and assignments, each list with its add dialog. The
// dialogs are never reset, so one opened again shows what was typed last. Nothing is edited,
// deleted or synced from here.

import { byId, html } from '../../app/dom.js';
import { drawDeskList, fieldValue, operationsDesk } from '../../app/operations.js';
import { orDash } from '../../app/register.js';
import { optionalText, requiredText } from '../../app/registerRules.js';
import * as q from './queries.js';

/** The class and title fields both records start with; their ids are the prefix's. */
const classAndTitleRows = (prefix, classPlaceholder) => [
  [{ id: `${prefix}Class`, label: 'CLASS *', kind: 'text', placeholder: classPlaceholder }],
  [{ id: `${prefix}Title`, label: 'TITLE *', kind: 'text' }],
];

const desk = operationsDesk({
  page: 'lms',
  caption: 'LMS_LITE',
  heading: 'Materials & Assignments',
  line: 'Lightweight class-linked learning content (demo stub).',
  buttons: [{ id: 'openAddMaterial', label: '+ MATERIAL' }, { id: 'openAddAssignment', label: '+ ASSIGNMENT' }],
  lists: [{ id: 'materialListContainer', caption: 'MATERIALS' }, { id: 'assignmentListContainer', caption: 'ASSIGNMENTS' }],
  read: async (ctx) => [await q.materials(ctx.schoolId), await q.assignments(ctx.schoolId)],
  dialogs: [
    {
      overlay: 'materialModalOverlay',
      title: 'ADD MATERIAL',
      form: 'materialForm',
      cancel: 'cancelMaterialModal',
      rows: [...classAndTitleRows('mat', 'e.g. 8-A'), [{ id: 'matDesc', label: 'DESCRIPTION', kind: 'text' }]],
    },
    {
      overlay: 'assignmentModalOverlay',
      title: 'ADD ASSIGNMENT',
      form: 'assignmentForm',
      cancel: 'cancelAssignmentModal',
      rows: [...classAndTitleRows('asg', 'e.g. 9-B'), [{ id: 'asgDue', label: 'DUE DATE', kind: 'date' }]],
    },
  ],
});

/** The LMS Lite markup for the user's module list. */
export function lmsPage(modules) {
  return desk.markup(modules);
}

const materialRow = (m) => html`<tr><td>${m.class_label}</td><td>${m.title}</td><td>${orDash(m.description)}</td></tr>`;
const assignmentRow = (a) => html`<tr><td>${a.class_label}</td><td>${a.title}</td><td>${orDash(a.due_date)}</td><td>${a.status}</td></tr>`;

/**
 * Wires the buttons and forms; the lists fill in when the route's first read arrives. A failed
 * read shows the error in the materials column.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {{lists: Promise<unknown[]>}} data the route's data, as `load` answered it
 */
export function attachLms(ctx, data) {
  const ops = desk.attach(ctx, data, {
    show([materialList, assignmentList], [materialContainer, assignmentContainer]) {
      drawDeskList(materialContainer, { headers: ['Class', 'Title', 'Desc'], rows: materialList, rowMarkup: materialRow, emptyText: 'No materials.' });
      drawDeskList(assignmentContainer, {
        headers: ['Class', 'Title', 'Due', 'Status'], rows: assignmentList, rowMarkup: assignmentRow, emptyText: 'No assignments.',
      });
    },
  });
  const loadLmsLists = () => ops.reload();

  byId('openAddMaterial')?.addEventListener('click', () => ops.open('materialModalOverlay'));
  byId('openAddAssignment')?.addEventListener('click', () => ops.open('assignmentModalOverlay'));

  /** Saves one dialog's record: class and title required, then the insert, then the lists. */
  const saveFrom = (overlay, prefix, insert) => async () => {
    const classLabel = requiredText(fieldValue(`${prefix}Class`));
    const title = requiredText(fieldValue(`${prefix}Title`));
    if (classLabel === '' || title === '') return ops.refuse('Class and title required.');
    if (!(await ops.saveAndClose(overlay, () => insert(classLabel, title)))) return;
    await loadLmsLists();
  };

  ops.onSubmit('materialForm', saveFrom('materialModalOverlay', 'mat', (classLabel, title) =>
    q.addMaterial(ctx.schoolId, { classLabel, title, description: optionalText(fieldValue('matDesc')) })));
  ops.onSubmit('assignmentForm', saveFrom('assignmentModalOverlay', 'asg', (classLabel, title) =>
    q.addAssignment(ctx.schoolId, { classLabel, title, dueDate: optionalText(fieldValue('asgDue')) })));
}

export const load = desk.load;
export const template = (data, ctx) => lmsPage(ctx.modules);
export const attach = (root, data, ctx) => attachLms(ctx, data);
