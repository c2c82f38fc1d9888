// The vacuum-drop lab: a coin and a feather dropped down a 12 m tube, with sliders for gravity,
// air and the coin's mass, live readouts and an outcome text after each drop. The physics runs
// with or without the 3D chamber; the chamber is loaded with three.js only when the page opens.

import { html } from '../../app/dom.js';
import { wireNav } from '../../app/nav.js';
import { openRoute } from '../../app/router.js';
import {
  advanceDrop,
  dropBodies,
  dropFinished,
  dropOutcomeText,
  dropReadyText,
  dropSettings,
  dropStartingText,
  droppingText,
  fallingExplanation,
  maxDropStep,
  minDropStep,
  startDrop,
} from './drop-physics.js';
import { beginSimPage, stopActiveSim, frameStep, renderScienceBehind } from './runtime.js';
import { simHeader, simPageFrame, simSlider, telemetryCell } from './sim-frame.js';

const sliders = [
  { id: 'gravitySlider', label: 'GRAVITY FORCE', min: 0, max: 25, start: 10, valueId: 'gravityVal', valueText: '1.0 G' },
  { id: 'atmoSlider', label: 'ATMOSPHERE', min: 0, max: 20, start: 10, valueId: 'atmoVal', valueText: '1.0 ATM' },
  { id: 'coinMassSlider', label: 'COIN MASS', min: 1, max: 50, start: 5, valueId: 'coinMassVal', valueText: '5 g' },
];

const noTime = '—';
const executeLabel = 'EXECUTE DROP';

/** The lab's markup. */
export function simSciencePage() {
  const main = html`${simHeader(
    'SCIENCE_MODULE_V3 // 3D_VACUUM',
    'Force & Motion',
    '3D vacuum chamber — gravity, air density & mass drive a real drop engine. Drag to orbit the glass tube.',
  )}
<div class="sim-layout">
  <div>
    <div class="sim-chamber"><canvas id="dropCanvas" class="sim-canvas" width="520" height="400"></canvas></div>
    <p class="sim-hint sim-chamber-hint">Drag to rotate · scroll to zoom · vacuum drop ~1–2s · feather slower with air · impact sparks on land</p>
  </div>
  <div class="sim-controls">
    ${sliders.map(simSlider)}
    <div class="telemetry-grid">
      ${telemetryCell('COIN V', 'readCoinV', '0.00 m/s')}
      ${telemetryCell('FEATHER V', 'readFeatherV', '0.00 m/s')}
      ${telemetryCell('COIN TIME', 'readCoinT', noTime)}
      ${telemetryCell('FEATHER TIME', 'readFeatherT', noTime)}
    </div>
    <div id="dropOutcome" class="drop-outcome">${dropReadyText}</div>
    <div id="dropSciencePanel" class="science-behind">
      <div class="science-behind-title">Science behind</div>
      <p class="science-behind-body">Gravity pulls every object with acceleration g. In air, drag opposes motion and depends on speed and shape.<br>Light, wide objects (feather) reach a low terminal speed; dense compact objects (coin) barely feel drag.<br>In vacuum, drag is zero — Galileo’s result: both fall together. After each drop, the outcome box above<br>expands with measured times plus this science.</p>
    </div>
    <div class="sim-btns">
      <button type="button" id="startDrop" class="btn-primary">${executeLabel}</button>
      <button type="button" id="resetDrop" class="btn-outline">RESET</button>
    </div>
  </div>
</div>`;
  return simPageFrame({ main, links: [{ id: 'goCirculation', icon: '❤️', label: 'Circulation' }] });
}

/**
 * Wires the lab (see the runtime's attach protocol). The chamber is built in the background; a
 * chamber that arrives after the user has left is disposed by the runtime.
 */
export function attachSimScience(navigate, wireNav) {
  const page = beginSimPage(navigate, wireNav, { threeD: true });
  const el = (id) => document.getElementById(id);
  const lab = { running: false, drop: null, bodies: dropBodies(), chamber: null, lastFrame: 0, hidden: document.hidden };

  const settings = () =>
    dropSettings({ gravity: el('gravitySlider')?.value, atmo: el('atmoSlider')?.value, coinMass: el('coinMassSlider')?.value });

  function showOutcome(text, done) {
    const box = el('dropOutcome');
    if (!box) return;
    box.textContent = text;
    box.classList.toggle('done', done);
  }

  function setButton(running) {
    const button = el('startDrop');
    if (!button) return;
    button.textContent = running ? 'SIMULATING...' : executeLabel;
    button.disabled = running;
  }

  function showSpeeds() {
    const [coin, feather] = lab.bodies;
    el('readCoinV').textContent = `${coin.v.toFixed(2)} m/s`;
    el('readFeatherV').textContent = `${feather.v.toFixed(2)} m/s`;
  }

  function draw() {
    if (!lab.chamber) return;
    const { g, atmospheres } = settings();
    lab.chamber.update(lab.bodies, lab.drop?.g ?? g, atmospheres);
    lab.chamber.render();
  }

  function idleFrame() {
    if (!lab.chamber || lab.running) return;
    if (!lab.hidden) draw();
    page.frame(idleFrame);
  }

  function dropFrame(time) {
    if (!lab.running) return;
    if (lab.hidden) {
      page.frame(dropFrame);
      return;
    }
    const dt = frameStep(lab.lastFrame, time, minDropStep, maxDropStep);
    lab.lastFrame = time;
    const landed = advanceDrop(lab.drop, dt);
    lab.bodies = lab.drop.bodies;
    for (const index of landed) {
      el(index === 0 ? 'readCoinT' : 'readFeatherT').textContent = `${lab.drop.times[index].toFixed(2)}s`;
    }
    draw();
    showSpeeds();
    if (!dropFinished(lab.drop)) {
      page.frame(dropFrame);
      return;
    }
    lab.running = false;
    setButton(false);
    const [coinTime, featherTime] = lab.drop.times;
    const [coinImpact, featherImpact] = lab.drop.impacts;
    showOutcome(dropOutcomeText({ coinTime, featherTime, coinImpact, featherImpact, atmo: settings().atmospheres, g: lab.drop.g }), true);
    page.frame(idleFrame);
  }

  function runDrop() {
    if (lab.running) return;
    lab.running = true;
    const current = settings();
    showOutcome(dropStartingText, false);
    el('readCoinT').textContent = noTime;
    el('readFeatherT').textContent = noTime;
    setButton(true);
    lab.drop = startDrop(current);
    lab.bodies = lab.drop.bodies;
    lab.lastFrame = performance.now();
    showOutcome(droppingText, false);
    page.frame(dropFrame); // replaces the idle loop's pending frame: one chain at a time
  }

  function resetDrop() {
    lab.running = false;
    lab.drop = null;
    lab.bodies = dropBodies(settings().coinMass);
    draw();
    showSpeeds();
    el('readCoinT').textContent = noTime;
    el('readFeatherT').textContent = noTime;
    showOutcome(dropReadyText, false);
    setButton(false);
    page.frame(idleFrame);
  }

  function refreshDropControls() {
    const { labels, coinMass } = settings();
    el('gravityVal').textContent = labels.gravity;
    el('atmoVal').textContent = labels.atmo;
    el('coinMassVal').textContent = labels.coinMass;
    lab.bodies[0] = { ...lab.bodies[0], mass: coinMass };
    if (lab.drop) lab.drop.bodies = lab.bodies;
    if (!lab.running) draw();
  }

  el('goCirculation')?.addEventListener('click', (event) => {
    event.preventDefault();
    navigate('sim_circulation');
  }, { signal: page.signal });
  document.addEventListener('visibilitychange', () => { lab.hidden = document.hidden; }, { signal: page.signal });
  for (const { id } of sliders) el(id)?.addEventListener('input', refreshDropControls, { signal: page.signal });
  el('startDrop')?.addEventListener('click', runDrop, { signal: page.signal });
  el('resetDrop')?.addEventListener('click', resetDrop, { signal: page.signal });
  renderScienceBehind(el('dropSciencePanel'), fallingExplanation());

  const canvas = el('dropCanvas');
  if (!canvas) return;
  import('./vacuum-chamber.js')
    .then(({ createVacuumChamber }) => createVacuumChamber(canvas, { signal: page.signal }))
    .then((chamber) => {
      if (!page.adopt(chamber)) return;
      lab.chamber = chamber;
      refreshDropControls();
      if (!lab.running) page.frame(idleFrame);
    })
    .catch((error) => console.error('the vacuum chamber could not be built', error));
}

// The vacuum-drop lab as the router's page.
export const template = () => simSciencePage();
export const attach = () => attachSimScience(openRoute, wireNav);
/** Leaving for any other page ends the lab's frames, listeners and viewer. */
export const leave = stopActiveSim;
