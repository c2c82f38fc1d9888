// The heart viewer's ruler: the last two points picked in measure mode, joined by the scene's measure
// line, with their distance in a label over the canvas.
import { measureText } from './viewer-rules.js';

export class MeasureTool {
  /** `canvas` hosts the label in its parent; `line` is the scene's measure line. */
  constructor(canvas, line) {
    this.canvas = canvas;
    this.line = line;
    this.points = [];
    this.label = null;
  }

  /** Adds a picked point; from the second on, the line and label show the last two. */
  add(point) {
    this.points.push(point.clone());
    if (this.points.length > 2) this.points.shift();
    if (this.points.length < 2) return;
    const [a, b] = this.points;
    this.line.geometry.setFromPoints([a, b]);
    this.line.visible = true;
    if (!this.label) {
      this.label = this.canvas.ownerDocument.createElement('div');
      this.label.className = 'cv-measure-label';
      this.canvas.parentElement?.appendChild(this.label);
    }
    this.label.hidden = false;
    this.label.textContent = measureText(a.distanceTo(b));
  }

  /** Forgets the points and hides the line and label. */
  clear() {
    this.points = [];
    this.line.visible = false;
    if (this.label) this.label.hidden = true;
  }

  /** Takes the label off the page. */
  dispose() {
    this.label?.remove();
  }
}
