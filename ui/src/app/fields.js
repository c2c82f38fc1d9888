// The labelled form field every form is built from (the registers', the desks', the principal's,
// sign-in, registration, accountancy's dialogs): `field-group` > `field-label` + the control,
// inside `field-input-wrap`.

import { html } from './dom.js';

/** ` name="value"` for a value that is given, else nothing. */
const optionalAttribute = (name, value) => (value === undefined ? '' : html` ${name}="${value}"`);

/**
 * @typedef {object} FieldSpec
 * @property {string} id
 * @property {string} label
 * @property {'text'|'number'|'select'|'date'|'password'} kind
 * @property {string} [placeholder]
 * @property {string} [autocomplete] default the look's `defaultAutocomplete`
 * @property {boolean} [required]
 * @property {number} [min] for a number
 * @property {string|number} [step] for a number, default 1
 * @property {string|number} [value] the initial value
 * @property {Array<{value: string, label: string}>} [options] a select's fixed options
 * @property {string} [column] the row column that fills the field in a register's edit mode
 * @property {string} [labelId] an id for the label, for a page that changes its text
 * @property {boolean} [labelRow] the label stands in a `field-row`
 * @property {string} [note] a short note under the field
 * @property {ReturnType<typeof html>} [after] markup that follows the control in the group (a hint of the page's own look)
 */

function fieldControl(field, selectClass, defaultAutocomplete) {
  if (field.kind === 'select') {
    return html`<select id="${field.id}"${optionalAttribute('class', selectClass)}>${(field.options ?? []).map(
      (o) => html`<option value="${o.value}">${o.label}</option>`,
    )}</select>`;
  }
  const number = field.kind === 'number';
  return html`<input type="${field.kind}" id="${field.id}"${optionalAttribute('placeholder', field.placeholder)}${optionalAttribute(
    'autocomplete',
    field.autocomplete ?? defaultAutocomplete ?? undefined,
  )}${number ? html` min="${field.min}" step="${field.step ?? 1}"` : ''}${optionalAttribute('value', field.value)}${
    field.required ? html` required` : ''
  }>`;
}

/**
 * The labelled group around a control already built: the control stands inside
 * `field-input-wrap` unless `bare`; `forId` ties the label to it. `after` follows the control
 * (a page's own hint, or a second control), `groupClass` adds to the group's class.
 * @param {string} label
 * @param {ReturnType<typeof html>} control
 * @param {{forId?: string, labelId?: string, labelRow?: boolean, bare?: boolean, note?: string,
 *   after?: ReturnType<typeof html>, groupClass?: string}} [options]
 */
export function labelledControl(
  label,
  control,
  { forId, labelId, labelRow = false, bare = false, note, after = '', groupClass } = {},
) {
  const labelMarkup = html`<label class="field-label"${optionalAttribute('for', forId)}${optionalAttribute('id', labelId)}>${label}</label>`;
  return html`<div class="${groupClass ? `field-group ${groupClass}` : 'field-group'}">${
    labelRow ? html`<div class="field-row">${labelMarkup}</div>` : labelMarkup
  }${bare ? control : html`<div class="field-input-wrap">${control}</div>`}${after}${
    note ? html`<p class="field-note">${note}</p>` : ''
  }</div>`;
}

/**
 * One labelled field. A select drawn `bare` stands outside `field-input-wrap`, with `selectClass`
 * for its look (the desks' selects). An input without its own `autocomplete` takes
 * `defaultAutocomplete`; null leaves the attribute out, to the form and the browser.
 * @param {FieldSpec} field
 * @param {{bareSelect?: boolean, selectClass?: string, defaultAutocomplete?: string|null}} [look]
 */
export function fieldGroup(field, { bareSelect = false, selectClass, defaultAutocomplete = 'off' } = {}) {
  return labelledControl(field.label, fieldControl(field, selectClass, defaultAutocomplete), {
    forId: field.id,
    labelId: field.labelId,
    labelRow: field.labelRow,
    bare: bareSelect && field.kind === 'select',
    note: field.note,
    after: field.after,
  });
}

/** Form rows of labelled fields: one `form-row` per row of FieldSpecs. */
export function formFields(rows) {
  return rows.map((row) => html`<div class="form-row">${row.map((field) => fieldGroup(field))}</div>`);
}
