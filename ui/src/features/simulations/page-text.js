// Text writes for pages redrawn on every animation frame: an element is touched only when its text
// changes, because each change outside a canvas makes the page repaint and recomposite.
import { byId } from '../../app/dom.js';

/** Sets the text of the element with the id, when the page has it and the text differs. */
export function setText(id, text) {
  const el = byId(id);
  if (el && el.textContent !== text) el.textContent = text;
}

/** Writes "value <small>unit</small>" without rebuilding the element every frame. */
export function setValueWithUnit(id, value, unit) {
  const el = byId(id);
  if (!el) return;
  const first = el.firstChild;
  if (first?.nodeType === 3 && el.lastElementChild?.tagName === 'SMALL') {
    if (first.data !== `${value} `) first.data = `${value} `;
    return;
  }
  const small = document.createElement('small');
  small.textContent = unit;
  el.replaceChildren(`${value} `, small);
}
