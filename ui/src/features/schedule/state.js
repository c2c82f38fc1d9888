// What the timetable page holds while it is open: the slots last read with what is derived from
// them once per read (filters change neither), and the filters. A new state is made each time the
// page is drawn.
import { findConflicts, gridIndex, toTimetableSlot } from './model.js';

export function createState() {
  return {
    slots: [],
    classFilter: '',
    dayFilter: 'ALL',
    conflicts: [],
    index: gridIndex([]),
    /** Takes a read's rows as the page's slots. */
    setRows(rows) {
      this.slots = rows.map(toTimetableSlot);
      this.conflicts = findConflicts(this.slots);
      this.index = gridIndex(this.slots);
    },
  };
}
