// The quadratic lab: three sliders drive the parabola on a 2D canvas, the equation, the roots and
// the discriminant. No animation loop: the page redraws on input.

import { html } from '../../app/dom.js';
import { wireNav } from '../../app/nav.js';
import { openRoute } from '../../app/router.js';
import {
  coefficientSliders,
  coefficientsFromSliders,
  discriminantText,
  equationText,
  quadraticExplanation,
  quadraticPlot,
  rootsText,
  solveQuadratic,
} from './quadratic.js';
import { beginSimPage, stopActiveSim } from './runtime.js';
import { simHeader, simPageFrame, simSlider, telemetryCell } from './sim-frame.js';

/** The lab's markup. */
export function simMathsPage() {
  const main = html`${simHeader('MATH_MODULE_V2', 'Quadratic_Lab', 'Adjust a, b, c — parabola & roots update in real-time on canvas.')}
<div class="math-layout-interactive">
  <div class="sim-controls">
    ${coefficientSliders.map(simSlider)}
    <div class="telemetry-grid">
      ${telemetryCell('EQUATION', 'eqDisplay', '2x² +8x -24 = 0', 'telemetry-wide')}
      ${telemetryCell('ROOTS', 'rootDisplay', '—', 'telemetry-wide')}
      ${telemetryCell('DISCRIMINANT', 'discDisplay', '—')}
    </div>
    <div id="mathSciencePanel" class="science-behind">
      <div class="science-behind-title">Mathematics / Science behind</div>
      <p id="mathScienceBody" class="science-behind-body">A quadratic equation ax² + bx + c = 0 is solved with the discriminant Δ = b² − 4ac.<br>Δ &gt; 0 → two real roots; Δ = 0 → one root; Δ &lt; 0 → no real roots. The graph is a parabola;<br>roots are where it crosses the x-axis.</p>
    </div>
  </div>
  <div class="sim-chamber"><canvas id="mathCanvas" class="sim-canvas" width="560" height="360"></canvas></div>
</div>`;
  return simPageFrame({ main });
}

function drawPlot(canvas, coefficients) {
  const context = canvas?.getContext('2d');
  if (!context) return;
  const { width, height } = canvas;
  const plot = quadraticPlot(coefficients, width, height);
  context.clearRect(0, 0, width, height);
  context.fillStyle = 'rgba(10,14,20,0.8)';
  context.fillRect(0, 0, width, height);
  context.strokeStyle = 'rgba(255,255,255,0.1)';
  context.lineWidth = 1;
  for (const [[x1, y1], [x2, y2]] of [plot.xAxis, plot.yAxis]) {
    context.beginPath();
    context.moveTo(x1, y1);
    context.lineTo(x2, y2);
    context.stroke();
  }
  context.strokeStyle = '#00f2ff';
  context.lineWidth = 2;
  context.beginPath();
  plot.curve.forEach(([x, y], i) => (i === 0 ? context.moveTo(x, y) : context.lineTo(x, y)));
  context.stroke();
  context.fillStyle = '#00e383';
  for (const [x, y] of plot.rootMarkers) {
    context.beginPath();
    context.arc(x, y, 5, 0, Math.PI * 2);
    context.fill();
  }
}

/** Wires the lab and draws the start values. */
export function attachSimMaths(navigate, wireNav) {
  const page = beginSimPage(navigate, wireNav);
  const el = (id) => document.getElementById(id);

  function drawQuadratic() {
    const coefficients = coefficientsFromSliders(Object.fromEntries(coefficientSliders.map(({ id }) => [id, el(id)?.value])));
    const roots = solveQuadratic(coefficients);
    drawPlot(el('mathCanvas'), coefficients);
    el('eqDisplay').textContent = equationText(coefficients);
    el('rootDisplay').textContent = rootsText(roots);
    el('discDisplay').textContent = discriminantText(roots);
    el('mathScienceBody').textContent = quadraticExplanation(coefficients);
  }

  for (const { id } of coefficientSliders) el(id)?.addEventListener('input', drawQuadratic, { signal: page.signal });
  drawQuadratic();
}

// The quadratic lab as the router's page.
export const template = () => simMathsPage();
export const attach = () => attachSimMaths(openRoute, wireNav);
/** Leaving for any other page ends the lab's frames, listeners and viewer. */
export const leave = stopActiveSim;
