// The quadratic lab's mathematics: coefficients from the sliders, roots, the equation and its
// explanation, and the plot's geometry. Pure: the page draws what these answer.

/** The three sliders: id, label, range and start value. */
export const coefficientSliders = [
  { id: 'coefA', label: 'COEFFICIENT A', min: 1, max: 50, start: 20 },
  { id: 'coefB', label: 'COEFFICIENT B', min: -20, max: 20, start: 8 },
  { id: 'coefC', label: 'COEFFICIENT C', min: -50, max: 50, start: -24 },
];

function sliderValue(raw, slider) {
  const text = raw === undefined || raw === null ? '' : String(raw).trim();
  const value = text === '' ? NaN : Number(text);
  if (!Number.isFinite(value)) return slider.start;
  return Math.min(slider.max, Math.max(slider.min, value));
}

/**
 * {a, b, c} from the sliders' raw values (keyed by slider id). A missing, empty or non-numeric
 * value counts as the slider's start value and a value outside the range is held at its end, so
 * a is never 0 and every number shown stays finite.
 */
export function coefficientsFromSliders(values = {}) {
  const [a, b, c] = coefficientSliders.map((slider) => sliderValue(values[slider.id], slider));
  return { a: a / 10, b, c };
}

/** a x² + b x + c. */
export function evalQuadratic({ a, b, c }, x) {
  return a * x * x + b * x + c;
}

/**
 * The discriminant and the real roots (x1, x2 null when there are none). With a = 0, which the
 * sliders never give, the equation is linear: its one root, or none when b is 0 too.
 */
export function solveQuadratic({ a, b, c }) {
  const discriminant = b * b - 4 * a * c;
  if (a === 0) {
    const root = b === 0 ? null : -c / b;
    return { x1: root, x2: root, discriminant };
  }
  if (!(discriminant >= 0)) return { x1: null, x2: null, discriminant };
  const t = Math.sqrt(discriminant);
  return { x1: (-b + t) / (2 * a), x2: (-b - t) / (2 * a), discriminant };
}

/** The equation as the readout shows it, e.g. "2x² +8x -24 = 0". */
export function equationText({ a, b, c }) {
  return `${a}x² ${b >= 0 ? '+' : ''}${b}x ${c >= 0 ? '+' : ''}${c} = 0`;
}

/** The roots readout. */
export function rootsText({ x1, x2 }) {
  if (x1 === null) return 'NO REAL ROOTS';
  return `x₁=${x1.toFixed(2)}  x₂=${x2.toFixed(2)}`;
}

/** The discriminant readout. */
export function discriminantText({ discriminant }) {
  return `Δ = ${discriminant.toFixed(1)}`;
}

function rootCase(roots) {
  const { x1, x2, discriminant } = roots;
  if (x1 === null) {
    return 'No real roots: discriminant Δ < 0, so the parabola never crosses the x-axis (complex roots only).';
  }
  if (discriminant === 0 || x1 === x2) {
    return `One real root (x ≈ ${x1.toFixed(2)}): the parabola just touches the x-axis (repeated root).`;
  }
  return `Two real roots (x ≈ ${x1.toFixed(2)} and ${x2.toFixed(2)}): the parabola crosses the x-axis twice.`;
}

/** The science panel's text for the coefficients. */
export function quadraticExplanation(coefficients) {
  const roots = solveQuadratic(coefficients);
  return (
    `Equation ${equationText(coefficients)}. The discriminant Δ = b² − 4ac = ${roots.discriminant.toFixed(1)}. ` +
    `Δ tells how many real solutions exist. ${rootCase(roots)} ` +
    'The graph is a parabola: a > 0 opens upward, a < 0 opens downward. Roots are where y = 0 (solutions of the equation).'
  );
}

const plotMargin = 30;
const sampleCount = 101; // x from −10 to 10 in steps of 0.2

/**
 * Screen geometry of the plot on a canvas of the given size: the curve's points, the axes' lines
 * and the root markers. The vertical range always holds y = 0, so the x-axis is inside; root
 * markers outside the plotted x range are left out.
 */
export function quadraticPlot(coefficients, width, height) {
  const samples = [];
  for (let i = 0; i < sampleCount; i += 1) {
    const x = -10 + i * 0.2;
    samples.push({ x, y: evalQuadratic(coefficients, x) });
  }
  const lowest = Math.min(0, ...samples.map((s) => s.y));
  const highest = Math.max(0, ...samples.map((s) => s.y));
  const screenX = (x) => plotMargin + ((x + 10) / 20) * (width - 2 * plotMargin);
  const screenY = (y) =>
    height - plotMargin - ((y - lowest) / (highest - lowest + 0.01)) * (height - 2 * plotMargin);
  const roots = solveQuadratic(coefficients);
  const rootXs = roots.x1 === null ? [] : roots.x1 === roots.x2 ? [roots.x1] : [roots.x1, roots.x2];
  return {
    curve: samples.map((s) => [screenX(s.x), screenY(s.y)]),
    xAxis: [[plotMargin, screenY(0)], [width - plotMargin, screenY(0)]],
    yAxis: [[screenX(0), plotMargin], [screenX(0), height - plotMargin]],
    rootMarkers: rootXs.filter((x) => x >= -10 && x <= 10).map((x) => [screenX(x), screenY(0)]),
  };
}
