// WebKitGTK draws an empty date field with today's date, in the colour of a chosen one, so a user
// believes a date was recorded when none was. Every date field carries `data-empty` while it holds
// no date, and the shared field styles (fields.css) then draw it empty, with this computer's date
// pattern dimmed as a placeholder. A field's value changes by typing or picking (input, change), by
// its form's reset, or by a page filling a dialog just before showing it: each marks it again.

const dateFields = 'input[type="date"]';

function markWithin(node) {
  if (!(node instanceof Element)) return;
  const fields = node.matches(dateFields) ? [node] : node.querySelectorAll(dateFields);
  for (const field of fields) field.toggleAttribute('data-empty', field.value === '');
}

/** The order of a date's parts on this computer, as the date field shows them: "dd/mm/yyyy", "mm/dd/yyyy", … */
export function datePattern(locale) {
  const names = { day: 'dd', month: 'mm', year: 'yyyy' };
  const parts = new Intl.DateTimeFormat(locale, { year: 'numeric', month: '2-digit', day: '2-digit' }).formatToParts(new Date(2001, 10, 22));
  return parts.map((part) => names[part.type] ?? part.value).join('');
}

/** Keeps the marks of every date field of the document, from now on. */
export function watchEmptyDates(doc = document) {
  doc.documentElement.style.setProperty('--date-pattern', JSON.stringify(datePattern()));
  for (const type of ['input', 'change']) doc.addEventListener(type, (event) => markWithin(event.target), true);
  // The reset event comes before the fields are reset.
  doc.addEventListener('reset', (event) => queueMicrotask(() => markWithin(event.target)), true);
  // New markup, and a dialog shown (its fields filled in the same task, before this runs).
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'childList') record.addedNodes.forEach(markWithin);
      else if (!record.target.hidden && record.target.classList.contains('tessary-modal-overlay')) markWithin(record.target);
    }
  }).observe(doc.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden'] });
}
