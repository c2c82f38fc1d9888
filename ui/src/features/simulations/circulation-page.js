// The circulation lab's behaviour: every animation frame reads the controls into the cardiovascular
// model, shows its readings, trace and alarm, and drives the 3D heart; the anatomy tools, scenarios,
// export and screenshot act on the same page state. Everything ends with the page's generation.
import { showMessage } from '../../app/dialog.js';
import { wireNav } from '../../app/nav.js';
import { openRoute } from '../../app/router.js';
import { showAlarm, updateAlarmBanner } from './alarm-display.js';
import {
  advancePhase, circulationExplanation, circulationOutcome, derivedReadings, experimentInfo, frameDt, haemodynamics,
  initialCrisisState, numberOr, paramsFromControls, scenarioIds, startScenario, stepCirculation,
} from './cv-model.js';
import { layerLabels, searchStructures } from './heart-anatomy.js';
import { drawEcgTrace, skipEcgTrace } from './heart-trace.js';
import { createHeartViewer, structureById } from './heart-viewer.js';
import {
  beginSimPage, ensureWebGL, fitRenderer, releaseRenderer, renderScienceBehind, stopActiveSim,
} from './runtime.js';
import { simCirculationPage } from './circulation-template.js';
import { rateGate } from './rate-gate.js';
import { FpsMonitor, wholeHeartView } from './viewer-rules.js';

const byId = (id) => document.getElementById(id);

function setText(id, text) {
  const el = byId(id);
  if (el && el.textContent !== text) el.textContent = text;
}

/** Writes "value <small>unit</small>" without rebuilding the element every frame. */
function setValueWithUnit(id, value, unit) {
  const el = byId(id);
  if (!el) return;
  const first = el.firstChild;
  if (first?.nodeType === 3 && el.lastElementChild?.tagName === 'SMALL') {
    if (first.data !== `${value} `) first.data = `${value} `;
    return;
  }
  const small = document.createElement('small');
  small.textContent = unit;
  el.replaceChildren(`${value} `, small);
}

/** Starts a download of a URL under a file name; the desktop window picks the folder and never overwrites. */
function download(url, fileName) {
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

const knownScenario = (id) => (scenarioIds.includes(id) ? id : 'normal');

// The two things on the page that change on nearly every frame. Each change outside the heart's canvas
// makes a software compositor repaint and recomposite the page, which costs more than drawing the
// heart, so the trace scrolls at about 20 steps a second and the response time shows twice a second.
const traceIntervalMs = 50;
const latencyIntervalMs = 500;

/** Wires the lab (the runtime's attach protocol); the heart viewer arrives in the background. */
export function attachSimCirculation(navigate, wireNav) {
  const page = beginSimPage(navigate, wireNav, { threeD: true });
  const s = {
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

  function readControlParams() {
    const value = (id) => byId(id)?.value;
    if (s.crisis.experiment !== 'hemorrhage') s.bloodVolume = numberOr(value('volSlider'), 5000);
    const { params, legacyContractility } = paramsFromControls({
      heartRate: value('hrSlider'),
      systolic: value('sysSlider'),
      strokeVolume: value('svSlider'),
      tpr: value('tprSlider'),
      bloodVolume: s.bloodVolume,
    });
    const legacy = byId('contractSlider');
    if (legacy) legacy.value = String(legacyContractility);
    s.bloodVolume = params.bloodVolume;
    return params;
  }

  // ---- anatomy tools ----

  function showStructureCard(id) {
    const structure = structureById(id) ?? structureById('heart');
    setText('cvSelectedName', structure.name);
    setText('cvSelectedGeo', structure.geometry === 'modeled' ? 'Modeled geometry' : 'Schematic / coming soon');
    setText('cvSelectedFn', structure.function);
    setText('cvSelectedDesc', structure.description);
    setText('cvSelectedClinical', `Clinical: ${structure.clinical}`);
    for (const item of byId('cvHierTree')?.querySelectorAll('.cv-hier-item') ?? []) {
      item.classList.toggle('active', item.dataset.id === structure.id);
    }
  }

  function renderStructureTree(query) {
    const tree = byId('cvHierTree');
    if (!tree) return;
    const selected = byId('cvSelectedName')?.textContent;
    tree.replaceChildren(...searchStructures(query).map((structure) => {
      const item = document.createElement('button');
      item.type = 'button';
      item.className = `cv-hier-item${structure.parent ? ' child' : ''}`;
      item.dataset.id = structure.id;
      item.setAttribute('role', 'treeitem');
      item.classList.toggle('active', structure.name === selected);
      const name = document.createElement('span');
      name.textContent = structure.shortName;
      const badge = document.createElement('span');
      const modeled = structure.geometry === 'modeled';
      badge.className = modeled ? 'cv-hier-badge modeled' : 'cv-hier-badge';
      badge.textContent = modeled ? 'MESH' : 'SCHEMATIC';
      item.append(name, badge);
      return item;
    }));
  }

  function chooseStructure(id) {
    const structure = structureById(id);
    if (!structure) return;
    if (structure.geometry === 'modeled') {
      showStructureCard(id);
      s.viewer?.selectStructure(id);
      s.viewer?.focusStructure(id);
    } else {
      s.viewer?.selectStructure(null);
      showStructureCard(id);
    }
  }

  /** The view, card and list back on the whole heart, whatever a scenario isolated. */
  function showWholeHeart() {
    s.viewer?.setViewerState(wholeHeartView());
    showStructureCard('heart');
    syncViewerControls();
  }

  function renderLayerToggles() {
    const box = byId('cvLayerToggles');
    if (!box) return;
    box.replaceChildren(...layerLabels.map(({ id, label }) => {
      const row = document.createElement('label');
      const input = document.createElement('input');
      input.type = 'checkbox';
      input.checked = true;
      input.dataset.layer = id;
      row.append(input, ` ${label}`);
      return row;
    }));
  }

  /** Mode buttons and layer boxes show the viewer's state after a scenario changed it. */
  function syncViewerControls() {
    const view = s.viewer?.getViewerState();
    if (!view) return;
    const modes = [['cvBtnExplode', 'exploded'], ['cvBtnClip', 'clipping'], ['cvBtnElectrical', 'electricalMode'], ['cvBtnMeasure', 'measureMode'], ['cvBtnXray', 'xray'], ['cvBtnWire', 'wireframe']];
    for (const [id, key] of modes) byId(id)?.classList.toggle('active', !!view[key]);
    for (const input of byId('cvLayerToggles')?.querySelectorAll('input[data-layer]') ?? []) input.checked = view.layers[input.dataset.layer] !== false;
  }

  function setTightness(value) {
    const hidden = byId('tprSlider');
    if (hidden) hidden.value = value;
    for (const button of document.querySelectorAll('#tprSeg .cv-seg-btn')) button.classList.toggle('active', button.dataset.tpr === value);
  }

  // ---- scenarios ----

  function startScenarioOnPage(requested, writeSelect = true) {
    const id = knownScenario(requested);
    const start = startScenario(id, s.crisis, s.bloodVolume);
    s.crisis = start.state;
    s.bloodVolume = start.bloodVolume;
    s.running = true;
    if (id === 'normal') {
      const volume = byId('volSlider');
      if (volume) volume.value = '5000';
      updateAlarmBanner(document);
    }
    if (start.vesselTightness) setTightness(String(start.vesselTightness));
    if (id === 'heart_attack' && s.viewer) {
      s.viewer.setViewerState({ layers: { coronary: true }, electricalMode: false });
      s.viewer.selectStructure('coronary');
      showStructureCard('coronary');
    }
    if (id === 'arrhythmia' && s.viewer) {
      s.viewer.setViewerState({ layers: { conduction: true }, electricalMode: true });
      s.viewer.selectStructure('his_purkinje');
      showStructureCard('his_purkinje');
    }
    syncViewerControls();
    if (writeSelect) {
      const select = byId('eventSelect');
      if (select) select.value = id;
    }
  }

  /** The preset in its select and on the page root, whose stylesheet drops costly effects outside `quality`. */
  function showQuality(id) {
    const select = byId('cvGfxQuality');
    if (select) select.value = id;
    const shell = document.querySelector('.corvane-shell');
    if (shell) shell.dataset.gfx = id;
  }

  // ---- the frame ----

  function showReadings(step, telemetry, now) {
    const { crisis } = s;
    const r = derivedReadings({ state: crisis, telemetry, displayHr: step.displayHr, bloodVolume: s.bloodVolume, phase: s.phase });
    const sliderText = (id, fallback) => String(numberOr(byId(id)?.value, fallback));
    setText('hrVal', sliderText('hrSlider', 72));
    setText('sysVal', sliderText('sysSlider', 120));
    setText('svVal', sliderText('svSlider', 70));
    setText('volVal', String(Math.round(s.bloodVolume)));
    if (crisis.experiment === 'hemorrhage') {
      const volume = byId('volSlider');
      if (volume) volume.value = String(Math.round(s.bloodVolume));
    }
    setValueWithUnit('telemFlow', r.flowSpeed, 'cm/s');
    setValueWithUnit('telemSpo2', r.spo2Text, '%');
    byId('telemFidelityBar')?.style.setProperty('width', r.qualityWidth);
    const shown = [
      ['telemFidelity', r.quality], ['telemTemp', r.temperature], ['telemPh', r.ph], ['telemCO', r.output], ['telemMAP', r.map],
      ['hudPressure', r.pressure], ['hudHR', r.heartRate], ['hudO2', r.spo2Chip], ['cvRhythmText', r.rhythmPlain], ['cvRhythmTech', r.rhythmTech],
      ['cvAnalysisStab', r.stability], ['cvStability', r.stability], ['cvNeuralSync', r.neuralSync], ['circPhaseTag', r.phaseTag], ['cvHoloMode', 'ACTIVE'],
    ];
    for (const [id, text] of shown) setText(id, text);
    if (s.scienceShownFor !== crisis.experiment) {
      // The explanation only changes with the scenario; rebuilding it every frame would churn the layout.
      renderScienceBehind(byId('cvScienceBody'), circulationExplanation(crisis.experiment));
      const info = experimentInfo(crisis.experiment);
      setText('cvCauseTitle', `CAUSES — ${info.title}`);
      setText('cvCauseBody', info.causes);
      setText('cvEffectTitle', `EFFECTS — ${info.title}`);
      setText('cvEffectBody', info.effects);
      s.scienceShownFor = crisis.experiment;
    }
    setText('cvScienceOutcome', circulationOutcome(crisis, telemetry, step.params, r.spo2).outcome);
    showAlarm(document, r.alarm, r.alarmText);
    showTrace(step, now);
  }

  /** Scrolls the trace every frame and draws it when its gate opens. */
  function showTrace(step, now) {
    const beat = { heartRate: step.displayHr, arrested: s.crisis.arrested, offset: s.traceOffset };
    const trace = s.traceGate.due(now) ? byId('ecgCanvas') : null;
    // A canvas kept in main memory: with software GL, a GPU-side 2D canvas redoes the trace's glow
    // blur through the GL rasteriser every frame, which costs far more than drawing this small strip.
    const ctx = trace?.getContext('2d', { willReadFrequently: true });
    s.traceOffset = ctx
      ? drawEcgTrace(ctx, { ...beat, width: trace.width, height: trace.height, irregular: s.crisis.experiment === 'arrhythmia' })
      : skipEcgTrace(beat);
  }

  function stepModel(now) {
    const dt = frameDt(now, s.previousTime);
    s.previousTime = now;
    const step = stepCirculation(readControlParams(), s.crisis, dt);
    s.crisis = step.crisis;
    if (s.crisis.experiment === 'hemorrhage') s.bloodVolume = step.params.bloodVolume;
    const telemetry = haemodynamics(step.params, s.crisis);
    s.phase = advancePhase(s.phase, dt, step.displayHr, s.crisis.arrested);
    s.lastTelemetry = telemetry;
    s.lastHeartRate = step.displayHr;
    showReadings(step, telemetry, now);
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

  // ---- wiring ----

  const listen = (target, type, handler) => target?.addEventListener(type, handler, { signal: page.signal });
  const onId = (id, type, handler) => listen(byId(id), type, handler);

  listen(document, 'visibilitychange', () => {
    if (document.hidden || !page.isCurrent() || s.framePending || !s.viewer) return;
    s.previousTime = 0;
    requestFrame();
  });

  function toggleMode(buttonId, key) {
    onId(buttonId, 'click', () => {
      if (!s.viewer) return;
      const on = !s.viewer.getViewerState()[key];
      s.viewer.setViewerState({ [key]: on });
      byId(buttonId)?.classList.toggle('active', on);
    });
  }

  function exportData() {
    const data = {
      module: 'CORVANE_V2.7',
      exportedAt: new Date().toISOString(),
      heartRate: s.lastHeartRate,
      params: readControlParams(),
      telemetry: s.lastTelemetry ?? null,
      experiment: s.crisis.experiment,
      arrested: s.crisis.arrested,
    };
    const url = URL.createObjectURL(new Blob([JSON.stringify(data, null, 2)], { type: 'application/json' }));
    download(url, `tessary-corvane-${Date.now()}.json`);
    // Revoking at once can cancel the download before the web view has read the data.
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function wireControls() {
    onId('goForceMotion', 'click', (event) => {
      event.preventDefault();
      navigate('sim_science');
    });
    onId('navCorvaneLab', 'click', (event) => event.preventDefault());
    onId('cvHierTree', 'click', (event) => {
      const item = event.target.closest?.('.cv-hier-item');
      if (item) chooseStructure(item.dataset.id);
    });
    onId('cvStructSearch', 'input', (event) => renderStructureTree(event.target.value));
    onId('cvLayerToggles', 'change', (event) => {
      const layer = event.target.dataset?.layer;
      if (layer) s.viewer?.setViewerState({ layers: { [layer]: event.target.checked } });
    });
    onId('cvTransparency', 'input', (event) => {
      const value = numberOr(event.target.value, 62);
      setText('cvTransparencyVal', `${value}%`);
      s.viewer?.setViewerState({ transparency: value / 100 });
    });
    onId('cvBloodSpeed', 'input', (event) => {
      const factor = numberOr(event.target.value, 100) / 100;
      setText('cvBloodSpeedVal', `${factor.toFixed(1)}×`);
      s.viewer?.setViewerState({ bloodSpeed: factor });
    });
    toggleMode('cvBtnExplode', 'exploded');
    toggleMode('cvBtnClip', 'clipping');
    toggleMode('cvBtnElectrical', 'electricalMode');
    toggleMode('cvBtnMeasure', 'measureMode');
    toggleMode('cvBtnXray', 'xray');
    toggleMode('cvBtnWire', 'wireframe');
    onId('cvBtnResetCam', 'click', () => s.viewer?.resetCamera());
    onId('cvBtnPlayPause', 'click', () => {
      s.paused = !s.paused;
      s.running = !s.paused;
      s.viewer?.setHeartbeatPaused(s.paused);
      setText('cvBtnPlayPause', s.paused ? '▶ PLAY' : '⏸ PAUSE');
    });
    onId('cvBtnScreenshot', 'click', () => {
      const url = s.viewer?.screenshot();
      if (url) download(url, `tessary-heart-${Date.now()}.png`);
    });
    onId('cvBtnFullscreen', 'click', () => {
      const request = document.fullscreenElement ? document.exitFullscreen() : byId('circPanelFrame')?.requestFullscreen();
      request?.catch?.(() => {});
    });
    onId('cvGfxQuality', 'change', (event) => {
      const id = event.target.value;
      if ((id === 'performance' || id === 'quality') && s.viewer) {
        s.viewer.setQuality(id);
        showQuality(id);
      }
    });
    onId('cvLightingPreset', 'change', (event) => s.viewer?.setViewerState({ lightingPreset: event.target.value }));
    for (const [slider, label] of [['hrSlider', 'hrVal'], ['sysSlider', 'sysVal'], ['svSlider', 'svVal']]) {
      onId(slider, 'input', (event) => setText(label, event.target.value));
    }
    onId('volSlider', 'input', (event) => {
      s.bloodVolume = numberOr(event.target.value, 5000);
      setText('volVal', String(Math.round(s.bloodVolume)));
    });
    onId('tprSeg', 'click', (event) => {
      const button = event.target.closest?.('.cv-seg-btn');
      if (button) setTightness(button.dataset.tpr || '12');
    });
    onId('eventSelect', 'change', (event) => startScenarioOnPage(event.target.value || 'normal', false));
    onId('btnEmergency', 'click', () => startScenarioOnPage('heart_attack'));
    onId('btnRecalibrate', 'click', () => {
      startScenarioOnPage('normal');
      showWholeHeart();
      s.phase = 0;
      updateAlarmBanner(document);
      showMessage('Reset complete — normal healthy heartbeat (sinus rhythm) restored.', 'success');
    });
    onId('btnRunSim', 'click', (event) => {
      s.running = true;
      const button = event.currentTarget;
      button.classList.remove('pulse');
      void button.offsetWidth; // restart the pulse animation
      button.classList.add('pulse');
      const chosen = byId('eventSelect')?.value;
      if (s.crisis.experiment === 'normal' && chosen && chosen !== 'normal') startScenarioOnPage(chosen);
    });
    onId('btnExport', 'click', exportData);
  }

  renderStructureTree('');
  renderLayerToggles();
  showStructureCard('heart');
  wireControls();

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
