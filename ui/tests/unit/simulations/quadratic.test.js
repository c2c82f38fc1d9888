import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  coefficientsFromSliders,
  discriminantText,
  equationText,
  quadraticExplanation,
  quadraticPlot,
  rootsText,
  solveQuadratic,
} from '../../../src/features/simulations/quadratic.js';

test('readouts and explanation for the cases a class meets', () => {
  const cases = [
    // sliders, equation, roots readout, discriminant readout, the explanation's case sentence
    [{}, '2x² +8x -24 = 0', 'x₁=2.00  x₂=-6.00', 'Δ = 256.0', 'Two real roots (x ≈ 2.00 and -6.00): the parabola crosses the x-axis twice.'],
    [{ coefA: 1, coefB: 2, coefC: 10 }, '0.1x² +2x +10 = 0', 'x₁=-10.00  x₂=-10.00', 'Δ = 0.0', 'One real root (x ≈ -10.00): the parabola just touches the x-axis (repeated root).'],
    [{ coefA: 10, coefB: 0, coefC: 5 }, '1x² +0x +5 = 0', 'NO REAL ROOTS', 'Δ = -20.0', 'No real roots: discriminant Δ < 0, so the parabola never crosses the x-axis (complex roots only).'],
    [{ coefA: 10, coefB: 0, coefC: 0 }, '1x² +0x +0 = 0', 'x₁=0.00  x₂=0.00', 'Δ = 0.0', 'One real root (x ≈ 0.00)'],
    [{ coefA: 10, coefB: -3, coefC: 0 }, '1x² -3x +0 = 0', 'x₁=3.00  x₂=0.00', 'Δ = 9.0', 'Two real roots (x ≈ 3.00 and 0.00)'],
  ];
  for (const [sliders, equation, roots, disc, sentence] of cases) {
    const coefficients = coefficientsFromSliders(sliders);
    const solved = solveQuadratic(coefficients);
    assert.equal(equationText(coefficients), equation);
    assert.equal(rootsText(solved), roots, equation);
    assert.equal(discriminantText(solved), disc, equation);
    const explanation = quadraticExplanation(coefficients);
    assert.ok(explanation.startsWith(`Equation ${equation}. The discriminant Δ = b² − 4ac = ${disc.slice(4)}.`), explanation);
    assert.ok(explanation.includes(sentence), explanation);
    assert.ok(!explanation.includes('NaN'), explanation);
  }
});

test('slider values that are missing, empty, text, zero or out of range never give a = 0 or NaN', () => {
  const cases = [
    [{ coefA: '', coefB: undefined, coefC: 'abc' }, { a: 2, b: 8, c: -24 }],
    [{ coefA: '0', coefB: '-100', coefC: '1e308' }, { a: 0.1, b: -20, c: 50 }],
    [{ coefA: '-7', coefB: 'Infinity', coefC: ' 3 ' }, { a: 0.1, b: 8, c: 3 }],
    [{ coefA: '50', coefB: '20', coefC: '-50' }, { a: 5, b: 20, c: -50 }],
  ];
  for (const [sliders, expected] of cases) {
    const coefficients = coefficientsFromSliders(sliders);
    assert.deepEqual(coefficients, expected, JSON.stringify(sliders));
    const texts = [equationText(coefficients), rootsText(solveQuadratic(coefficients)), quadraticExplanation(coefficients)];
    assert.ok(texts.every((t) => !/NaN|Infinity/.test(t)), texts.join(' | '));
  }
});

test('solveQuadratic treats a = 0 as a linear equation', () => {
  assert.deepEqual(solveQuadratic({ a: 0, b: 2, c: -4 }), { x1: 2, x2: 2, discriminant: 4 });
  assert.deepEqual(solveQuadratic({ a: 0, b: 0, c: 3 }), { x1: null, x2: null, discriminant: 0 });
});

test('the plot keeps the x-axis inside and marks only roots on the plotted range', () => {
  const width = 560;
  const height = 360;
  const cases = [
    // coefficients, root markers expected
    [{ a: 2, b: 8, c: -24 }, 2],
    [{ a: 1, b: 0, c: 5 }, 0],
    [{ a: 0.1, b: 2, c: 10 }, 1],
    [{ a: 0.1, b: 20, c: -50 }, 1], // roots ≈ 2.4 and ≈ −202.4
  ];
  for (const [coefficients, markers] of cases) {
    const plot = quadraticPlot(coefficients, width, height);
    assert.equal(plot.curve.length, 101);
    const axisY = plot.xAxis[0][1];
    assert.ok(axisY >= 30 && axisY <= height - 30, `x-axis at ${axisY}`);
    assert.equal(plot.rootMarkers.length, markers, JSON.stringify(coefficients));
    for (const [x, y] of [...plot.curve, ...plot.rootMarkers]) assert.ok(Number.isFinite(x) && Number.isFinite(y));
    for (const [x] of plot.rootMarkers) assert.ok(x >= 30 && x <= width - 30);
  }
  const start = quadraticPlot({ a: 2, b: 8, c: -24 }, width, height);
  assert.deepEqual(start.curve[0], [30, start.curve[0][1]]);
  assert.equal(start.curve[100][0], width - 30);
  assert.equal(start.yAxis[0][0], width / 2);
});
