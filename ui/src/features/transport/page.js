// Transport: the school's bus routes (vehicle, driver, capacity) and the riders of each route with
// their stop, and the dialogs that add them. Capacity is shown, never enforced.

import { showMessage } from '../../app/dialog.js';
import { byId, html } from '../../app/dom.js';
import { drawDeskList, fieldValue, fillSelect, operationsDesk } from '../../app/operations.js';
import { checkedNumber } from '../../app/operationsRules.js';
import { orDash } from '../../app/register.js';
import { optionalText, requiredText } from '../../app/registerRules.js';
import * as q from './queries.js';

const riderRequired = 'Student and route required.';

const desk = operationsDesk({
  page: 'transport',
  caption: 'TRANSPORT_GRID',
  heading: 'Routes & Riders',
  line: 'Define bus routes and assign student riders.',
  buttons: [{ id: 'openAddRoute', label: '+ ADD ROUTE' }, { id: 'openAddRider', label: '+ RIDER' }],
  lists: [{ id: 'routeListContainer', caption: 'ROUTES' }, { id: 'riderListContainer', caption: 'RIDERS' }],
  read: async (ctx) => [await q.routes(ctx.schoolId), await q.riders(ctx.schoolId)],
  dialogs: [
    {
      overlay: 'routeModalOverlay',
      title: 'ADD ROUTE',
      form: 'routeForm',
      cancel: 'cancelRouteModal',
      rows: [
        [{ id: 'routeName', label: 'ROUTE NAME *', kind: 'text', placeholder: 'e.g. East Ring', required: true }],
        [{ id: 'routeVehicle', label: 'VEHICLE', kind: 'text', placeholder: 'Bus / van plate' }],
        [
          { id: 'routeDriver', label: 'DRIVER', kind: 'text' },
          { id: 'routeCapacity', label: 'CAPACITY', kind: 'number', min: 0, step: 1, value: 40 },
        ],
      ],
    },
    {
      overlay: 'riderModalOverlay',
      title: 'ADD RIDER',
      form: 'riderForm',
      cancel: 'cancelRiderModal',
      rows: [
        [{ id: 'riderRouteId', label: 'ROUTE', kind: 'select' }],
        [{ id: 'riderStudentName', label: 'STUDENT NAME *', kind: 'text', required: true }],
        [{ id: 'riderStop', label: 'STOP', kind: 'text', placeholder: 'Pickup stop' }],
      ],
    },
  ],
});

/** The transport page's markup for the user's module list. */
export function transportPage(modules) {
  return desk.markup(modules);
}

const routeRow = (route) => html`<tr><td>${route.route_name}</td><td>${orDash(route.vehicle)}</td><td>${orDash(route.driver_name)}</td><td>${route.capacity}</td></tr>`;
const riderRow = (rider) => html`<tr><td>${rider.student_name}</td><td>${rider.route_name}</td><td>${orDash(rider.stop_name)}</td></tr>`;

/**
 * Wires the page; its lists fill in when the route's first read arrives.
 * @param {import('../../app/router.js').PageContext} ctx
 * @param {{lists: Promise<unknown[]>}} data the route's data, as `load` answered it
 */
export function attachTransport(ctx, data) {
  const ops = desk.attach(ctx, data, {
    show([routeList, riderList], [routeContainer, riderContainer]) {
      drawDeskList(routeContainer, { headers: ['Route', 'Vehicle', 'Driver', 'Cap'], rows: routeList, rowMarkup: routeRow, emptyText: 'No routes.' });
      drawDeskList(riderContainer, { headers: ['Student', 'Route', 'Stop'], rows: riderList, rowMarkup: riderRow, emptyText: 'No riders.' });
      fillSelect('riderRouteId', routeList.map((route) => ({ value: route.id, label: route.route_name })));
    },
  });
  const loadTransport = () => ops.reload();

  byId('openAddRoute')?.addEventListener('click', () => ops.open('routeModalOverlay'));

  ops.onClick('openAddRider', async () => {
    const results = await loadTransport();
    if (!results) return;
    if (results[0].length === 0) return ops.refuse('Add a route first.');
    ops.open('riderModalOverlay');
  });

  ops.onSubmit('routeForm', async () => {
    const name = requiredText(fieldValue('routeName'));
    if (name === '') return ops.refuse('Route name required.');
    const capacity = checkedNumber(fieldValue('routeCapacity'), { label: 'CAPACITY', fallback: 0, min: 0, whole: true });
    if ('error' in capacity) return ops.refuse(capacity.error);
    const route = { name, vehicle: optionalText(fieldValue('routeVehicle')), driver: optionalText(fieldValue('routeDriver')), capacity: capacity.value };
    if (!(await ops.saveAndClose('routeModalOverlay', () => q.addRoute(ctx.schoolId, route)))) return;
    await loadTransport();
  });

  ops.onSubmit('riderForm', async () => {
    const routeId = fieldValue('riderRouteId');
    const studentName = requiredText(fieldValue('riderStudentName'));
    if (routeId === '' || studentName === '') return ops.refuse(riderRequired);
    let added;
    try {
      added = await q.addRider(ctx.schoolId, { routeId: Number(routeId), studentName, stop: optionalText(fieldValue('riderStop')) });
    } catch (error) {
      await ops.failed(error);
      return;
    }
    // No row: the chosen route is not one of the school's (it has gone, or the page was forged).
    if (added.rowsAffected === 0) {
      await loadTransport();
      await showMessage(riderRequired, 'error');
      return;
    }
    ops.close('riderModalOverlay');
    await loadTransport();
  });
}

export const load = desk.load;
export const template = (data, ctx) => transportPage(ctx.modules);
export const attach = (root, data, ctx) => attachTransport(ctx, data);
