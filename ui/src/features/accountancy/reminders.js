// The payment-reminder drafts a bursar copies into a text message, in English and Nepali.
import { money, remaining } from './money.js';

const templates = {
  en: (v) => [
    `Dear ${v.guardian},`,
    '',
    `This is a fee reminder from ${v.school}.`,
    `Student: ${v.student} (${v.className})`,
    `Invoice: ${v.invoiceNo}`,
    `Amount remaining: Rs ${v.remaining}`,
    v.dueAt ? `Due date: ${v.dueAt}` : null,
    '',
    'Please clear the balance at your earliest convenience. Thank you.',
    `— ${v.school}`,
    v.phone ? `(Guardian phone on file: ${v.phone})` : null,
  ],
  np: (v) => [
    `नमस्कार ${v.guardian}जी,`,
    '',
    `${v.school} बाट जानकारी: विद्यार्थी ${v.student} (${v.className}) को शुल्क बाँकी छ।`,
    `Invoice: ${v.invoiceNo}`,
    `बाँकी रकम: Rs ${v.remaining}`,
    v.dueAt ? `अन्तिम मिति: ${v.dueAt}` : null,
    '',
    'कृपया छिटो भुक्तानी गर्नुहोस्। धन्यवाद।',
    `— ${v.school}`,
    v.phone ? `(Contact: ${v.phone})` : null,
  ],
};

/**
 * The reminder text for a bill row (with its guardian's name and phone) in "en" or "np"; any other
 * language gives English. Lines whose value is missing (due date, phone) are left out; the text
 * has no final line feed.
 */
export function reminderDraft(row, language, schoolName) {
  const values = {
    guardian: row.guardian_name || 'Guardian',
    school: schoolName ?? '',
    student: row.student_name ?? '',
    className: row.class_label || '—',
    invoiceNo: row.invoice_no ?? '',
    remaining: money(remaining(row.amount, row.amount_paid)),
    dueAt: row.due_at || '',
    phone: row.guardian_phone || '',
  };
  const lines = (templates[language] ?? templates.en)(values);
  return lines.filter((line) => line !== null).join('\n');
}
