// The circulation lab's page: every animation frame reads the controls into the cardiovascular model,
// shows its readings, trace and alarm, and drives the 3D heart. The anatomy panel, the scenarios, the
// controls and the exports each have their own file and act on the same page state `s`, made here.
// Everything ends with the page's generation.
import { showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { wireNav } from '../../app/nav.js';
import { openRoute } from '../../app/router.js';
import { renderLayerToggles, renderStructureTree, showQuality, showStructureCard } from './circulation-anatomy.js';
import { readControlParams, wireControls } from './circulation-controls.js';
import { showReadings } from './circulation-readings.js';
import { advancePhase, frameDt, haemodynamics, initialCrisisState, stepCirculation } from './cv-model.js';
import { createHeartViewer } from './heart-viewer.js';
import { setText } from './page-text.js';
import { beginSimPage, ensureWebGL, fitRenderer, releaseRenderer, stopActiveSim } from './runtime.js';
import { simCirculationPage } from './circulation-template.js';
import { rateGate } from './rate-gate.js';
import { FpsMonitor } from './viewer-rules.js';

// The two things on the page that change on nearly every frame. Each change outside the heart's canvas
// makes a software compositor repaint and recomposite the page, which costs more than drawing the
// heart, so the trace scrolls at about 20 steps a second and the response time shows twice a second.
const traceIntervalMs = 50;
const latencyIntervalMs = 500;

/** The lab's page state: the model's run, the last readings, and the viewer once it has loaded. */
function labState() {
  return {
    phase: 0,
    previousTime: 0,
    viewer: null,
    bloodVolume: 5000,
    running: true,
    paused: false,
    crisis: initialCrisisState(),
    lastTelemetry: null,
    lastHeartRate: 72,
    traceOffset: 0,
    framePending: false,
    scienceShownFor: null,
    fps: new FpsMonitor(45, 2800),
    traceGate: rateGate(traceIntervalMs),
    latencyGate: rateGate(latencyIntervalMs),
  };
}

/** Wires the lab (the runtime's attach protocol); the heart viewer arrives in the background. */
export function attachSimCirculation(navigate, wireNav) {
  const page = beginSimPage(navigate, wireNav, { threeD: true });
  const s = labState();

  function stepModel(now) {
    const dt = frameDt(now, s.previousTime);
    s.previousTime = now;
    const step = stepCirculation(readControlParams(s), s.crisis, dt);
    s.crisis = step.crisis;
    if (s.crisis.experiment === 'hemorrhage') s.bloodVolume = step.params.bloodVolume;
    const telemetry = haemodynamics(step.params, s.crisis);
    s.phase = advancePhase(s.phase, dt, step.displayHr, s.crisis.arrested);
    s.lastTelemetry = telemetry;
    s.lastHeartRate = step.displayHr;
    showReadings(s, step, telemetry, now);
    s.viewer.update(telemetry, step.displayHr || 1, s.phase, s.crisis);
  }

  function requestFrame() {
    s.framePending = true;
    page.frame(circulationFrame);
  }

  function circulationFrame(now) {
    s.framePending = false;
    if (document.hidden || !page.isCurrent()) return;
    const started = performance.now();
    try {
      if (s.running) stepModel(now);
      else s.previousTime = now;
      s.viewer.render();
      const { shouldDowngrade } = s.fps.tick();
      if (shouldDowngrade && s.viewer.getQuality() === 'quality') {
        s.viewer.setQuality('performance');
        showQuality('performance');
        showMessage('FPS low — switched Corvane to Performance mode.', 'info');
      }
      if (s.latencyGate.due(now)) setText('cvLatencyMs', `${Math.max(1, Math.round(performance.now() - started))}ms`);
    } catch (error) {
      stopActiveSim();
      showMessage(`Circulation module error: ${error?.message ?? error}`, 'error');
      return;
    }
    requestFrame();
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden || !page.isCurrent() || s.framePending || !s.viewer) return;
    s.previousTime = 0;
    requestFrame();
  }, { signal: page.signal });

  renderStructureTree('');
  renderLayerToggles();
  showStructureCard('heart');
  wireControls(s, page, navigate);

  const canvas = byId('circCanvas');
  if (!canvas) return;
  createHeartViewer(canvas, { ensureWebGL, fitRenderer, releaseRenderer, showMessage }).then((viewer) => {
    if (!viewer || !page.adopt(viewer)) return;
    s.viewer = viewer;
    viewer.onSelect = showStructureCard;
    showQuality(viewer.getQuality());
    requestFrame();
  }).catch((error) => {
    showMessage(`3D heart module failed to start WebGL: ${error?.message ?? error}`, 'error');
  });
}

// The route's page (see app/router.js).
export { simCirculationPage };
export const template = () => simCirculationPage();
export const attach = () => attachSimCirculation(openRoute, wireNav);
export const leave = stopActiveSim;
