// Pure rules of the operations desks (gate, library, canteen, transport): how their number fields
// are read. Counts are whole and bounded; amounts keep the limit on money. No DOM here.

import { checkedAmount } from './amountRules.js';

/**
 * A number field as the handler reads it: the page's default when empty or not a number, else
 * the number typed.
 * @param {unknown} value the field's value
 * @param {number} fallback the page's stated default
 */
export function numberOr(value, fallback) {
  const text = String(value ?? '').trim();
  if (text === '') return fallback;
  const number = Number(text);
  return Number.isFinite(number) ? number : fallback;
}

/** Counts (stock, copies, capacity, quantities) above this are refused: far beyond any desk. */
const MAX_COUNT = 1_000_000;

/**
 * The handler's own check of a number field, after the browser's: `{value}` when the number read
 * (the default when empty) is at least `min` and, when `whole`, an integer; else `{error}` naming
 * the field by its label. The browser's checks stop such values first; this one stops a form
 * whose limits were taken off in the page. The upper limits are this check's alone, so they are
 * refused in the page's own message: a `whole` number is a count, at most MAX_COUNT; any other is
 * an amount in rupees, rounded to the paisa and refused above the limit on amounts.
 * @param {unknown} value
 * @param {{label: string, fallback: number, min: number, whole?: boolean}} rule
 * @returns {{value: number} | {error: string}}
 */
export function checkedNumber(value, { label, fallback, min, whole = false }) {
  const number = numberOr(value, fallback);
  if (number < min || (whole && !Number.isInteger(number))) {
    return { error: whole ? `${label} must be a whole number of at least ${min}.` : `${label} must be at least ${min}.` };
  }
  if (!whole) return checkedAmount(number);
  return number > MAX_COUNT ? { error: `${label} must be at most ${MAX_COUNT}.` } : { value: number };
}

/**
 * Reads several number fields with `checkedNumber`: `{values}` by name, or the first `{error}`.
 * @param {Record<string, [unknown, {label: string, fallback: number, min: number, whole?: boolean}]>} fields
 * @returns {{values: Record<string, number>} | {error: string}}
 */
export function checkedNumbers(fields) {
  const values = {};
  for (const [name, [value, rule]] of Object.entries(fields)) {
    const checked = checkedNumber(value, rule);
    if ('error' in checked) return checked;
    values[name] = checked.value;
  }
  return { values };
}

/** Money as shown on the desks: "Rs " and two decimals. */
export function rupees(amount) {
  return `Rs ${Number(amount ?? 0).toFixed(2)}`;
}
