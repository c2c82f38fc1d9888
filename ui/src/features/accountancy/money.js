// Money rules of the accountancy page. Amounts are stored in rupees (SQLite REAL) but every sum,
// discount and payment is worked out in whole paise, so a stored value is always exact to the
// paisa: 0.10 + 0.20 is stored as 0.3, and 15 % off 1333.34 as 1133.34, never 1133.339. The
// paise and the limit on amounts are the shared rule every page keeps.
import { amountTooLargeText, beyondLimit, fromPaise, toPaise } from '../../app/amountRules.js';

export { toPaise };

export const texts = Object.freeze({
  noLines: 'Add fee lines or enter a manual amount.',
  enterPayment: 'Enter a payment amount.',
  nothingLeft: 'Nothing is left to pay on this bill.',
  tooLarge: amountTooLargeText,
});

/** A stored or typed amount as two-decimal text; a missing or non-numeric value shows as 0.00. */
export function money(value) {
  const number = Number(value);
  return (Number.isFinite(number) ? number : 0).toFixed(2);
}

/** "Rs " and two decimals, as lists and messages show money. */
export function rs(value) {
  return `Rs ${money(value)}`;
}

/** Whole rupees, as the fee-line checkboxes show a price. */
export function wholeRupees(value) {
  const number = Number(value);
  return String(Math.round(Number.isFinite(number) ? number : 0));
}

/**
 * The discount in paise on a subtotal in paise, always within [0, subtotal]. No type, or a value
 * that is empty or 0, gives no discount; "percent" takes value % rounded half-up to the paisa (100 %
 * or more takes everything); any other type takes the value in rupees.
 */
export function discountPaise(subtotalPaise, type, value) {
  const subtotal = Math.max(0, subtotalPaise);
  const number = Number(value);
  if (!type || !Number.isFinite(number) || number === 0) return 0;
  if (type === 'percent') {
    const hundredths = Math.round(number * 100);
    if (hundredths <= 0) return 0;
    if (hundredths >= 10000) return subtotal;
    return Math.floor((subtotal * hundredths + 5000) / 10000);
  }
  return Math.min(subtotal, Math.max(0, toPaise(number)));
}

/** The discount in rupees on a subtotal in rupees (see discountPaise). */
export function discountAmount(subtotal, type, value) {
  return fromPaise(discountPaise(toPaise(subtotal), type, value));
}

/** "unpaid" when nothing is paid, "paid" within 0.001 of the amount or above, else "partial". */
export function paymentStatus(amount, paid) {
  const due = Number(amount) || 0;
  const got = Number(paid) || 0;
  if (got <= 0) return 'unpaid';
  if (got + 0.001 >= due) return 'paid';
  return 'partial';
}

/**
 * The bill a form describes, or { error } with the text to show.
 * @param {{ lines: {feeTypeId: number|null, description: string, amount: unknown}[], manualTotal: unknown,
 *   extraDescription: string, discountType: string|null, discountValue: unknown }} form
 * @returns {{ error: string } | { lines: {feeTypeId: number|null, description: string, amount: number}[],
 *   subtotal: number, discount: number, amount: number, description: string }}
 */
export function planBill(form) {
  let lines = form.lines.map((line) => ({ ...line, paise: Math.max(0, toPaise(line.amount)) }));
  if (lines.length === 0) {
    const manual = toPaise(form.manualTotal);
    if (manual <= 0) return { error: texts.noLines };
    lines = [{ feeTypeId: null, description: form.extraDescription || 'School fee', paise: manual }];
  }
  const subtotal = lines.reduce((sum, line) => sum + line.paise, 0);
  // The discount value is stored as typed, so it is bounded like an amount whatever its type.
  if (beyondLimit(subtotal) || beyondLimit(toPaise(form.discountValue))) return { error: texts.tooLarge };
  const discount = discountPaise(subtotal, form.discountType, form.discountValue);
  return {
    lines: lines.map(({ feeTypeId, description, paise }) => ({ feeTypeId, description, amount: fromPaise(paise) })),
    subtotal: fromPaise(subtotal),
    discount: fromPaise(discount),
    amount: fromPaise(subtotal - discount),
    description: form.extraDescription || lines.map((line) => line.description).join(', '),
  };
}

/**
 * A payment against a bill's freshly read amount and paid amount, or { error }. What goes above
 * the remaining balance is not recorded (paid never exceeds the amount) and is answered as excess.
 * @returns {{ error: string } | { newPaid: number, status: string, excess: number }}
 */
export function planPayment(amount, amountPaid, payment) {
  const pay = toPaise(payment);
  if (pay <= 0) return { error: texts.enterPayment };
  if (beyondLimit(pay)) return { error: texts.tooLarge };
  const due = toPaise(amount);
  const paid = toPaise(amountPaid);
  if (due - paid <= 0) return { error: texts.nothingLeft };
  const newPaid = Math.min(due, paid + pay);
  return {
    newPaid: fromPaise(newPaid),
    status: paymentStatus(fromPaise(due), fromPaise(newPaid)),
    excess: fromPaise(paid + pay - newPaid),
  };
}

/** The success text of a payment, telling the cashier about money that was not recorded. */
export function paymentSavedText(status, excess) {
  const note = excess > 0 ? ` ${rs(excess)} above the remaining balance was not recorded.` : '';
  return `Payment saved. Status: ${status}.${note}`;
}

/** Remaining balance of a bill in rupees, never below 0. */
export function remaining(amount, amountPaid) {
  return fromPaise(Math.max(0, toPaise(amount) - toPaise(amountPaid)));
}
