// The one rule every page keeps for money: amounts are worked out in whole paise, stored exact to
// the paisa, and never above MAX_RUPEES. No DOM here.

/** Amounts above this are refused: far beyond any school fee, and paise × 10,000 stays exact. */
const MAX_RUPEES = 1_000_000_000;

const MAX_PAISE = MAX_RUPEES * 100;

/** The refusal of an amount above MAX_RUPEES. */
export const amountTooLargeText = `Amounts above Rs ${MAX_RUPEES.toFixed(2)} are not accepted.`;

/** Rupees to whole paise; a missing, non-numeric or infinite value counts as 0. */
export function toPaise(rupees) {
  const value = Number(rupees);
  return Number.isFinite(value) ? Math.round(value * 100) : 0;
}

/** Whole paise back to rupees: the double nearest the two-decimal text, as parsing it would give. */
export function fromPaise(paise) {
  return paise / 100;
}

/** Whether a sum in paise lies beyond the limit either way (an overflow to ±Infinity included). */
export function beyondLimit(paise) {
  return !(Math.abs(paise) <= MAX_PAISE);
}

function bounded(paise) {
  return beyondLimit(paise) ? { error: amountTooLargeText } : { value: fromPaise(paise) };
}

/**
 * A typed amount in rupees rounded to the paisa: `{value}` in rupees, or `{error}` when it is
 * beyond MAX_RUPEES. A missing or non-numeric value counts as 0, as in toPaise.
 * @returns {{value: number} | {error: string}}
 */
export function checkedAmount(rupees) {
  return bounded(toPaise(rupees));
}

/**
 * The total of `quantity` (a whole number) at `unitPrice` rupees each, worked out in paise:
 * `{value}` in rupees, or `{error}` when the total is beyond MAX_RUPEES.
 * @returns {{value: number} | {error: string}}
 */
export function checkedTotal(unitPrice, quantity) {
  return bounded(toPaise(unitPrice) * quantity);
}
