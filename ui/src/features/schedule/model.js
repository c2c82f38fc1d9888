// The timetable's pure rules: the week's shape, class keys, conflicts and what the page shows of a
// slot list. No DOM and no database here, so all of it is tested in node.

/** School days; the position is the stored day_of_week. */
export const weekDays = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri'];

/** The five periods of a day, in order. Index 3 is the fixed break. */
export const periodSlots = [
  { index: 0, label: '08:00' },
  { index: 1, label: '09:00' },
  { index: 2, label: '10:00' },
  { index: 3, label: '11:00 Break' },
  { index: 4, label: '12:00' },
];

export const BREAK_PERIOD = 3;
export const BREAK_SUBJECT = 'Break';

/** Separates the subject from the teacher's name in a cell and a pill. */
export const NAME_SEPARATOR = ' · ';

/**
 * The name of a class on this page: the label, then "-" and the section when the section has
 * something besides blanks. The section is trimmed; the label is kept exactly as stored.
 */
export function classKey(label, section) {
  const trimmed = String(section ?? '').trim();
  const base = String(label ?? '');
  return trimmed ? `${base}-${trimmed}` : base;
}

export const slotClassKey = (slot) => classKey(slot.class_label, slot.section);

/** A slot's teacher as a number, or null for a slot without one (break, typed-in cell). */
export function teacherNumber(slot) {
  return slot.teacher_id === null || slot.teacher_id === undefined ? null : Number(slot.teacher_id);
}

/** Whether a day and period (numbers or their texts) name a cell of the week. */
function inWeek(day, period) {
  const d = Number(day);
  const p = Number(period);
  return d >= 0 && d < 5 && p >= 0 && p < 5 && Number.isInteger(d) && Number.isInteger(p);
}

/**
 * Key of a (day, period, teacher) booking, from numbers, so "1" and 1 are one teacher. Within the
 * week (the usual case) the key is one number, cheaper to hash than text; a day or period outside
 * it, or an id too large to encode, gets a text key, which can never equal a number.
 */
export function bookingKey(day, period, teacherId) {
  const d = Number(day);
  const p = Number(period);
  const t = Number(teacherId);
  const packed = t * 25 + d * 5 + p;
  return inWeek(d, p) && Number.isInteger(t) && Number.isSafeInteger(packed) ? packed : `${d}|${p}|${t}`;
}

const slotBookingKey = (slot) => bookingKey(slot.day_of_week, slot.period_index, teacherNumber(slot));

export function dayName(day) {
  return weekDays[day] ?? String(day);
}

/**
 * How conflict texts name a slot's teacher: the full name, or, when the teacher's row is gone,
 * "Teacher #n", n counting such teachers in the order the texts first name them. Their ids are
 * too long to read (they come from a block of the computer that made the row).
 */
function teacherLabels() {
  const gone = new Map();
  return (slot) => {
    if (slot.teacher_name) return slot.teacher_name;
    const teacher = teacherNumber(slot);
    if (!gone.has(teacher)) gone.set(teacher, gone.size + 1);
    return `Teacher #${gone.get(teacher)}`;
  };
}

export const NO_BOOKING = -1;
const TEXT_KEY = -2;

/**
 * The bookings of loaded slots, for the conflict check (see findConflicts). A booking's cell is
 * (dense teacher number) * 25 + day * 5 + period, or TEXT_KEY for a day or period outside the
 * week (grouped by its text key instead); breaks and slots without a teacher are no booking.
 */
function loadedBookings(slots) {
  const n = slots.length;
  const slotOf = new Int32Array(n);
  const cellOf = new Int32Array(n);
  const teacherIndex = new Map();
  let count = 0;
  for (let i = 0; i < n; i += 1) {
    const slot = slots[i];
    const teacher = teacherNumber(slot);
    if (teacher === null || Number(slot.period_index) === BREAK_PERIOD) continue;
    slotOf[count] = i;
    // The dense number stands for the teacher, so any id of a teacher takes the typed arrays.
    if (!inWeek(slot.day_of_week, slot.period_index) || !Number.isInteger(teacher)) {
      cellOf[count] = TEXT_KEY;
      count += 1;
      continue;
    }
    let dense = teacherIndex.get(teacher);
    if (dense === undefined) {
      dense = teacherIndex.size;
      teacherIndex.set(teacher, dense);
    }
    cellOf[count] = dense * 25 + Number(slot.day_of_week) * 5 + Number(slot.period_index);
    count += 1;
  }
  return {
    slotOf: slotOf.subarray(0, count),
    cellOf: cellOf.subarray(0, count),
    cellCount: teacherIndex.size * 25,
    textKeyAt: (i) => slotBookingKey(slots[i]),
    slotAt: (i) => slots[i],
    classKeyAt: (i) => slotClassKey(slots[i]),
  };
}

/**
 * The bookings grouped by cell, groups numbered in the order of their first booking. Kept in
 * typed arrays rather than a Map entry per booking: a large school has tens of thousands of
 * bookings, and hashing each one grew faster than the school.
 * @returns {{count: number, first: Int32Array, next: Int32Array, size: Int32Array}} for each group
 *   its first booking and size; for each booking the next one of its group (-1 after the last)
 */
function bookingGroups({ slotOf, cellOf, cellCount, textKeyAt }) {
  const n = cellOf.length;
  const groupOfCell = new Int32Array(cellCount).fill(NO_BOOKING);
  const textKeys = new Map(); // bookings outside the week, by their text key
  const first = new Int32Array(n);
  const last = new Int32Array(n);
  const size = new Int32Array(n);
  const next = new Int32Array(n).fill(NO_BOOKING);
  let count = 0;
  for (let b = 0; b < n; b += 1) {
    const cell = cellOf[b];
    const textKey = cell === TEXT_KEY ? textKeyAt(slotOf[b]) : null;
    let group = textKey === null ? groupOfCell[cell] : (textKeys.get(textKey) ?? NO_BOOKING);
    if (group === NO_BOOKING) {
      group = count;
      count += 1;
      first[group] = b;
      if (textKey === null) groupOfCell[cell] = group;
      else textKeys.set(textKey, group);
    } else {
      next[last[group]] = b;
    }
    last[group] = b;
    size[group] += 1;
  }
  return { count, first, next, size };
}

/**
 * One text per teacher booked into two or more slots at the same day and period:
 * "{teacher} double-booked {day} P{period}: {class keys in slot order}", in the order of each
 * booking's first slot. Takes loaded slot objects, or a planned week, which brings its bookings
 * (only those the planner had to share).
 */
export function findConflicts(slots) {
  const bookings = typeof slots.bookings === 'function' ? slots.bookings() : loadedBookings(slots);
  const { slotOf } = bookings;
  const { count, first, next, size } = bookingGroups(bookings);
  const teacherLabel = teacherLabels();
  const texts = [];
  for (let group = 0; group < count; group += 1) {
    if (size[group] < 2) continue;
    const head = bookings.slotAt(slotOf[first[group]]);
    const classes = [];
    for (let b = first[group]; b !== NO_BOOKING; b = next[b]) classes.push(bookings.classKeyAt(slotOf[b]));
    texts.push(`${teacherLabel(head)} double-booked ${dayName(Number(head.day_of_week))} P${Number(head.period_index) + 1}: ${classes.join(', ')}`);
  }
  return texts;
}

/** The nine fields the page keeps of a loaded row. */
export function toTimetableSlot(row) {
  return {
    id: row.id,
    class_label: row.class_label,
    section: row.section,
    day_of_week: row.day_of_week,
    period_index: row.period_index,
    period_label: row.period_label,
    subject: row.subject,
    teacher_id: row.teacher_id,
    teacher_name: row.teacher_name ?? null,
  };
}

/** The slots narrowed to the class filter's key (when set), then to the day filter's day. */
export function visibleSlots(slots, classFilter, dayFilter) {
  return slots.filter((slot) =>
    (!classFilter || slotClassKey(slot) === classFilter)
    && (dayFilter === 'ALL' || Number(slot.day_of_week) === dayFilter));
}

const isFilled = (slot) => Boolean(slot.subject) && slot.subject !== BREAK_SUBJECT;

/** Slot count and fill percentage (teaching subjects only, rounded; 0 with no slot). */
export function gridLoad(visible) {
  const filled = visible.reduce((n, slot) => n + (isFilled(slot) ? 1 : 0), 0);
  return { count: visible.length, fill: visible.length ? Math.round((filled / visible.length) * 100) : 0 };
}

/** The slots of the day list: Monday's first 12 for the whole week, else the first 20 shown. */
export function dayListSlots(visible, dayFilter) {
  if (dayFilter !== 'ALL') return visible.slice(0, 20);
  const monday = [];
  for (const slot of visible) {
    if (Number(slot.day_of_week) !== 0) continue;
    monday.push(slot);
    if (monday.length === 12) break;
  }
  return monday;
}

const withName = (text, slot) => (slot.teacher_name ? `${text}${NAME_SEPARATOR}${slot.teacher_name}` : text);

/** "5-A · P1: Maths · Ms Rao"; an empty subject shows as "—". */
export function pillText(slot) {
  return withName(`${slotClassKey(slot)} · P${Number(slot.period_index) + 1}: ${slot.subject || '—'}`, slot);
}

/** A grid cell's text: the subject, then " · " and the teacher's name when there is one. */
export function cellText(slot) {
  return slot ? withName(slot.subject ?? '', slot) : '';
}

/**
 * The subject a typed cell text stands for: the part before the first "·", trimmed, or the whole
 * trimmed text when that part is empty (so a text starting with "·" is kept whole).
 */
export function cellSubject(typed) {
  const text = String(typed ?? '').trim();
  const dot = text.indexOf('·');
  const before = dot === -1 ? text : text.slice(0, dot).trim();
  return before || text;
}

const cellKey = (key, day, period) => `${key}|${Number(day)}|${Number(period)}`;

/**
 * Everything the grid looks up, built once per render in one pass over the loaded list:
 * the first slot of each (class key, day, period), a slot's class key by any cell, the distinct
 * class keys in plain-text order, and the bookings shared by two or more class keys.
 */
export function gridIndex(slots) {
  const cells = new Map();
  const classes = new Map();
  const keysByBooking = new Map();
  for (const slot of slots) {
    const key = slotClassKey(slot);
    if (!classes.has(key)) classes.set(key, slot);
    const cell = cellKey(key, slot.day_of_week, slot.period_index);
    if (!cells.has(cell)) cells.set(cell, slot);
    const teacher = teacherNumber(slot);
    if (teacher === null) continue;
    const booking = bookingKey(slot.day_of_week, slot.period_index, teacher);
    const keys = keysByBooking.get(booking);
    if (keys) keys.add(key);
    else keysByBooking.set(booking, new Set([key]));
  }
  return {
    classKeys: [...classes.keys()].sort(),
    /** Any loaded slot of the class key, for its stored label and section. */
    classSlot: (key) => classes.get(key) ?? null,
    slotAt: (key, day, period) => cells.get(cellKey(key, day, period)) ?? null,
    /** True when the slot's teacher is booked at the same day and period by another class key. */
    isConflict(slot) {
      const teacher = slot ? teacherNumber(slot) : null;
      if (teacher === null) return false;
      const keys = keysByBooking.get(bookingKey(slot.day_of_week, slot.period_index, teacher));
      return keys.size > 1;
    },
  };
}

/** The message after a generation: its text and kind. */
export function generationMessage(slotCount, conflicts) {
  const head = `Timetable generated (${slotCount} slots).\n\n`;
  if (!conflicts.length) return { text: `${head}No teacher conflicts.`, kind: 'success' };
  const lines = conflicts.slice(0, 5).map((text) => `\n• ${text}`).join('');
  return { text: `${head}Conflicts:${lines}`, kind: 'info' };
}

/**
 * The error after a typed subject found no slot to go into: the shown slot is gone and its class
 * has none at that day and period any more (the week was cleared or generated again elsewhere).
 */
export function slotGoneText(key, day, period) {
  return `This slot no longer exists (the timetable was generated again or cleared elsewhere), so nothing was saved for ${key}, ${dayName(day)} ${periodSlots[period]?.label ?? period}.`;
}
