// What the principal's console holds while it is open: the staff rows last drawn, from which EDIT
// fills its dialog. A new state is made each time the page is drawn.

export function createState() {
  return { staffRows: [] };
}
