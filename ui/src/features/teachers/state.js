// The teachers of the last load, in load order; emptied whenever the page is attached.
export const facultyList = { rows: [] };
