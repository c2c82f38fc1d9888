// The labelled form field the registers', the desks' and the principal's forms are built from:
// `field-group` > `field-label` + the control, inside `field-input-wrap`.

import { html } from './dom.js';

/** ` name="value"` for a value that is given, else nothing. */
const optionalAttribute = (name, value) => (value === undefined ? '' : html` ${name}="${value}"`);

/**
 * @typedef {object} FieldSpec
 * @property {string} id
 * @property {string} label
 * @property {'text'|'number'|'select'|'date'|'password'} kind
 * @property {string} [placeholder]
 * @property {string} [autocomplete] default "off"
 * @property {boolean} [required]
 * @property {number} [min] for a number
 * @property {string|number} [step] for a number, default 1
 * @property {string|number} [value] the initial value
 * @property {Array<{value: string, label: string}>} [options] a select's fixed options
 * @property {string} [column] the row column that fills the field in a register's edit mode
 */

function fieldControl(field, selectClass) {
  if (field.kind === 'select') {
    return html`<select id="${field.id}"${optionalAttribute('class', selectClass)}>${(field.options ?? []).map(
      (o) => html`<option value="${o.value}">${o.label}</option>`,
    )}</select>`;
  }
  const number = field.kind === 'number';
  return html`<input type="${field.kind}" id="${field.id}"${optionalAttribute('placeholder', field.placeholder)} autocomplete="${
    field.autocomplete ?? 'off'
  }"${number ? html` min="${field.min}" step="${field.step ?? 1}"` : ''}${optionalAttribute('value', field.value)}${
    field.required ? html` required` : ''
  }>`;
}

/**
 * One labelled field. A select drawn `bare` stands outside `field-input-wrap`, with `selectClass`
 * for its look (the desks' selects).
 * @param {FieldSpec} field
 * @param {{bareSelect?: boolean, selectClass?: string}} [look]
 */
export function fieldGroup(field, { bareSelect = false, selectClass } = {}) {
  const control = fieldControl(field, selectClass);
  return html`<div class="field-group"><label class="field-label" for="${field.id}">${field.label}</label>${
    bareSelect && field.kind === 'select' ? control : html`<div class="field-input-wrap">${control}</div>`
  }</div>`;
}

/** Form rows of labelled fields: one `form-row` per row of FieldSpecs. */
export function formFields(rows) {
  return rows.map((row) => html`<div class="form-row">${row.map((field) => fieldGroup(field))}</div>`);
}
