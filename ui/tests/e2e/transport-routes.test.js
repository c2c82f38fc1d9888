// Transport, opened by a staff member whose role grants only it: routes with vehicle, driver and
// capacity, riders per route, refusals, byte order, markup shown as text and routes of another
// school.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import {
  doubleSubmit, expectEmptyDesk, expectFailedLoad, expectMessage, expectNoDialog, fieldValues, modalShown, otherSchool,
  rowsOnceShown, selectOptions, sqlText, staffAtDesk, submitDialog, withFailingTrigger,
} from './desks-support.js';

const app = useApp();
let school;

const routesList = 'routeListContainer';
const ridersList = 'riderListContainer';
const route = (name) => app.db(`SELECT * FROM transport_routes WHERE school_id = ${school.schoolId} AND route_name = ${sqlText(name)};`)[0];
const riderCount = () => app.db('SELECT COUNT(*) AS n FROM transport_students;')[0].n;

async function addRider(routeName, fields) {
  await app.page.click('#openAddRider');
  await app.page.waitForSelector('#riderForm', { state: 'visible' });
  if (routeName) await app.page.selectOption('#riderRouteId', String(route(routeName).id));
  await submitDialog(app.page, { form: 'riderForm', fields });
}

app.test('the transport keeper starts with empty lists; + RIDER without routes is refused', async ({ page }) => {
  school = await staffAtDesk(app, { role: 'transport', navId: 'navTransport', container: routesList });
  await expectEmptyDesk(page, {
    notes: { [routesList]: 'No routes.', [ridersList]: 'No riders.' },
    refused: { button: 'openAddRider', message: 'Add a route first.', modal: 'riderModalOverlay' },
  });
});

app.test('adding routes: name required, blanks as NULL shown "—", capacity 40 or emptied to 0, byte order', async ({ page }) => {
  await submitDialog(page, { open: 'openAddRoute', form: 'routeForm', fields: { routeName: ' ' } });
  await expectMessage(page, 'Route name required.');
  for (const capacity of ['-1', '2.5']) {
    await submitDialog(page, { form: 'routeForm', fields: { routeName: 'Bad', routeCapacity: capacity } });
    await expectNoDialog(page);
  }
  const cases = [
    [{ routeName: ' alpha loop ', routeVehicle: ' ', routeDriver: ' ', routeCapacity: '40' }, 'alpha loop', [null, null, 40]],
    [{ routeName: 'Zulu <Ring>', routeVehicle: ' KA-01 ', routeDriver: ' Raju ', routeCapacity: '' }, 'Zulu <Ring>', ['KA-01', 'Raju', 0]],
  ];
  for (const [fields, name, stored] of cases) {
    await submitDialog(page, { form: 'routeForm', fields });
    await page.waitForFunction(() => document.getElementById('routeModalOverlay').hidden);
    await expectNoDialog(page);
    const row = route(name);
    assert.deepEqual([row.vehicle, row.driver_name, row.capacity], stored);
    await page.click('#openAddRoute');
    assert.equal(await page.inputValue('#routeName'), fields.routeName);
  }
  await page.click('#cancelRouteModal');
  assert.deepEqual(await rowsOnceShown(page, routesList, 2), [['Zulu <Ring>', 'KA-01', 'Raju', '0'], ['alpha loop', '—', '—', '40']]);
  assert.deepEqual((await selectOptions(page, 'riderRouteId')).map(([, label]) => label), ['Zulu <Ring>', 'alpha loop']);
});

app.test('riders: student required, any number per route, the same name on two routes, a double click saves once', async ({ page }) => {
  await addRider('alpha loop', { riderStudentName: '  ', riderStop: 'Gate 2' });
  await expectMessage(page, 'Student and route required.');
  await page.click('#cancelRiderModal');

  await addRider('alpha loop', { riderStudentName: ' Asha <b> ', riderStop: ' ' });
  await page.waitForFunction(() => document.getElementById('riderModalOverlay').hidden);
  await addRider('Zulu <Ring>', { riderStudentName: 'Asha <b>', riderStop: ' Market ' });
  await page.waitForFunction(() => document.getElementById('riderModalOverlay').hidden);
  await page.click('#openAddRider');
  assert.deepEqual(await fieldValues(page, ['riderStudentName', 'riderStop']), ['Asha <b>', ' Market ']);
  await page.fill('#riderStudentName', 'Once');
  const before = riderCount();
  await doubleSubmit(page, 'riderForm');
  await page.waitForFunction(() => document.getElementById('riderModalOverlay').hidden);
  await expectNoDialog(page);
  assert.equal(riderCount(), before + 1);
  assert.deepEqual(await rowsOnceShown(page, ridersList, 3), [
    ['Asha <b>', 'Zulu <Ring>', 'Market'], ['Once', 'Zulu <Ring>', 'Market'], ['Asha <b>', 'alpha loop', '—'],
  ]);
  assert.equal(await page.locator(`#${ridersList} b`).count(), 0);
});

app.test('a route of another school forged into the select stores no rider', async ({ page }) => {
  const otherId = otherSchool(app);
  app.db(`INSERT INTO transport_routes (school_id, route_name) VALUES (${otherId}, 'Their Route');`);
  const [theirs] = app.db(`SELECT id FROM transport_routes WHERE school_id = ${otherId};`);
  await page.click('#openAddRider');
  await page.waitForSelector('#riderForm', { state: 'visible' });
  await page.evaluate((id) => { document.querySelector('#riderRouteId option').value = String(id); }, theirs.id);
  await page.selectOption('#riderRouteId', String(theirs.id));
  const before = riderCount();
  await submitDialog(page, { form: 'riderForm', fields: { riderStudentName: 'Intruder' } });
  await expectMessage(page, 'Student and route required.');
  assert.equal(riderCount(), before);
  assert.equal(app.db(`SELECT COUNT(*) AS n FROM transport_students WHERE route_id = ${theirs.id};`)[0].n, 0);
  await page.click('#cancelRiderModal');
});

app.test('a capacity beyond 1,000,000 is refused with a message and stores nothing; 1,000,000 is accepted', async ({ page }) => {
  await page.click('#openAddRoute');
  for (const capacity of ['1e20', '1000001']) {
    await submitDialog(page, { form: 'routeForm', fields: { routeName: 'Big Bus', routeCapacity: capacity } });
    await expectMessage(page, 'CAPACITY must be at most 1000000.');
    assert.equal(await modalShown(page, 'routeModalOverlay'), true, capacity);
    assert.equal(route('Big Bus'), undefined, capacity);
  }
  await submitDialog(page, { form: 'routeForm', fields: { routeName: 'Big Bus', routeCapacity: '1000000' } });
  await page.waitForFunction(() => document.getElementById('routeModalOverlay').hidden);
  assert.equal(route('Big Bus').capacity, 1e6);
});

app.test('failed inserts show the error and keep the dialog; a failed load shows in the routes column', async ({ page }) => {
  await withFailingTrigger(app, { table: 'transport_routes', event: 'INSERT', message: 'depot <full>' }, async () => {
    await submitDialog(page, { open: 'openAddRoute', form: 'routeForm', fields: { routeName: 'Blocked' } });
    const shown = await expectMessage(page, 'ERROR: "depot <full>"');
    assert.equal(shown.elementsInside, 0);
  });
  assert.equal(await modalShown(page, 'routeModalOverlay'), true);
  assert.equal(route('Blocked'), undefined);
  await page.click('#cancelRouteModal');

  await expectFailedLoad(app, { table: 'transport_students', navId: 'navTransport', container: routesList });
  assert.deepEqual(app.pageErrors, []);
});
