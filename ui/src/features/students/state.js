// The students of the last load, in load order (the table, the filter options and the edit form
// read it). The page empties it whenever it is attached, so rows of an earlier sign-in never show.
export const studentList = { rows: [] };
