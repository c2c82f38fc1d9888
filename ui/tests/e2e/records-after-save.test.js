// The students and faculty registers read their list again after every SAVE: rows another window
// or a sync pull wrote meanwhile show without leaving the page.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { expectMessage, expectSuccess, fillFields, openModule, schoolAt, shownRows, sqlText } from './records-support.js';

const app = useApp();

const registers = [
  {
    noun: 'student', nav: 'navStudents', container: 'studentListContainer', table: 'students', form: 'studentForm',
    order: 'class, section, full_name', extra: { column: 'class', value: '5' },
    fields: (name) => ({ fullName: name, studentClass: '5' }),
    texts: { added: 'Student added successfully.', updated: 'Student record updated successfully.',
      gone: 'This student record no longer exists (it was deleted elsewhere), so nothing was saved.' },
  },
  {
    noun: 'teacher', nav: 'navFaculty', container: 'teacherListContainer', table: 'teachers', form: 'teacherForm',
    order: 'full_name', extra: { column: 'subject', value: 'Science' },
    fields: (name) => ({ teacherFullName: name }),
    texts: { added: 'Teacher added successfully.', updated: 'Teacher record updated successfully.',
      gone: 'This teacher record no longer exists (it was deleted elsewhere), so nothing was saved.' },
  },
];

app.test('after a SAVE of one row, rows written behind the page meanwhile show on both registers', async ({ page }) => {
  const school = await schoolAt(app, 'navStudents', 'studentListContainer', 'saveadmin');
  for (const register of registers) {
    const { noun, table } = register;
    const idOf = (name) => app.db(`SELECT id FROM ${table} WHERE school_id = ${school.schoolId} AND full_name = ${sqlText(name)};`)[0].id;
    // Written straight into the database, as another window or a sync pull does.
    const behind = (name) =>
      app.db(`INSERT INTO ${table} (school_id, full_name, ${register.extra.column}) VALUES (${school.schoolId}, ${sqlText(name)}, ${sqlText(register.extra.value)});`);
    // A list already drawn: a save then has a table to put its own row in.
    behind('Listed First');
    await openModule(page, register.nav, register.container);
    const saveForm = () => page.click(`#${register.form} button[type="submit"]`);
    const saves = [
      { name: 'an add', run: async () => {
        await page.click(`#openAdd${noun[0].toUpperCase()}${noun.slice(1)}`);
        await fillFields(page, register.fields('Mira Added'));
        await saveForm();
        await expectSuccess(page, register.texts.added);
      } },
      { name: 'an edit', run: async () => {
        await page.click(`.edit-${noun}-btn[data-id="${idOf('Mira Added')}"]`);
        await fillFields(page, register.fields('Mira Edited'));
        await saveForm();
        await expectSuccess(page, register.texts.updated);
      } },
      { name: 'an edit of a row deleted meanwhile', run: async () => {
        const id = idOf('Mira Edited');
        await page.click(`.edit-${noun}-btn[data-id="${id}"]`);
        app.db(`DELETE FROM ${table} WHERE id = ${id};`);
        await saveForm();
        await expectMessage(page, register.texts.gone, 'error');
      } },
    ];
    for (const [i, save] of saves.entries()) {
      behind(`Behind ${i + 1}`);
      await save.run();
      const stored = app.db(`SELECT full_name FROM ${table} WHERE school_id = ${school.schoolId} ORDER BY ${register.order};`);
      assert.deepEqual((await shownRows(page, register.container)).map((r) => r[0]), stored.map((r) => r.full_name), `${table}: ${save.name}`);
    }
  }
  assert.deepEqual(app.pageErrors, []);
});
