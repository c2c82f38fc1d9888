// The circulation lab's markup (Corvane V2.7): readings and anatomy tools on the left, the 3D heart
// in the centre, the model's controls on the right. Values shown are those before the first frame.
import { html } from '../../app/dom.js';
import { experimentInfo } from './cv-texts.js';
import { simPageFrame } from './sim-frame.js';

const normal = experimentInfo('normal');

const toolButtons = [
  ['cvBtnResetCam', 'RESET CAM', 'Reset camera'],
  ['cvBtnPlayPause', '⏸ PAUSE', 'Play/Pause heartbeat'],
  ['cvBtnScreenshot', 'SCREENSHOT', 'Screenshot PNG'],
  ['cvBtnFullscreen', 'FULLSCREEN', 'Fullscreen stage'],
  ['cvBtnXray', 'X-RAY', 'Boost glass transparency'],
  ['cvBtnWire', 'WIRE', 'Wireframe'],
];

const modeButtons = [['cvBtnExplode', 'EXPLODE'], ['cvBtnClip', 'SLICE'], ['cvBtnElectrical', 'ELECTRICAL'], ['cvBtnMeasure', 'MEASURE']];

const controlSliders = [
  { id: 'hrSlider', label: html`HEART RATE (beats/min)`, min: 40, max: 180, value: 72, valueId: 'hrVal' },
  { id: 'sysSlider', label: html`TOP BLOOD PRESSURE <small>(systolic mmHg)</small>`, min: 80, max: 180, value: 120, valueId: 'sysVal' },
  { id: 'svSlider', label: html`STROKE VOLUME (mL/beat)`, min: 40, max: 120, value: 70, valueId: 'svVal' },
  { id: 'volSlider', label: html`BLOOD VOLUME (mL)`, min: 2500, max: 7000, value: 5000, valueId: 'volVal', step: 50 },
];

export const scenarioOptions = [
  ['normal', 'Normal — healthy sinus'],
  ['heart_attack', 'Heart attack (MI)'],
  ['arrhythmia', 'Arrhythmia'],
  ['hypertension', 'Hypertension'],
  ['hemorrhage', 'Hypovolemic shock'],
  ['cardiac_arrest', 'Cardiac arrest'],
  ['heart_failure', 'Heart failure (stub)'],
];

const tightness = [['7', 'LOW'], ['12', 'NORMAL'], ['24', 'HIGH']];

function controlSlider({ id, label, min, max, value, valueId, step = 1 }) {
  return html`<div class="cv-control">
  <div class="cv-control-head"><label for="${id}">${label}</label><span class="cv-control-val" id="${valueId}">${value}</span></div>
  <input type="range" id="${id}" class="cv-range" min="${min}" max="${max}" step="${step}" value="${value}">
  <div class="cv-range-ends"><span>${min}</span><span>${max}</span></div>
</div>`;
}

function viewerSlider(id, label, min, max, value, valueId, valueText) {
  return html`<div class="cv-control">
  <div class="cv-control-head"><label for="${id}">${label}</label><span class="cv-control-val" id="${valueId}">${valueText}</span></div>
  <input type="range" id="${id}" class="cv-range" min="${min}" max="${max}" value="${value}">
</div>`;
}

const metric = (label, id, value, unit, tone) => html`<div class="cv-metric">
  <div class="cv-metric-label">${label}</div>
  <div class="cv-metric-val ${tone}" id="${id}">${value} <small>${unit}</small></div>
</div>`;

const status = (label, id, value) => html`<div class="cv-status-row"><span>${label}</span><b id="${id}">${value}</b></div>`;

const chip = (corner, label, id, value) => html`<div class="cv-hud-chip ${corner}"><span class="cv-hud-label">${label}</span>${id ? html`<b id="${id}">${value}</b>` : html`<b>${value}</b>`}</div>`;

function leftPanel() {
  return html`<section class="cv-panel cv-telemetry">
  <div class="cv-panel-head"><span>LIVE BODY READINGS <small>(telemetry)</small></span><span class="cv-live-tag" id="cvLiveTag">● LIVE</span></div>
  <div class="cv-section-label">ANATOMY LAYERS</div>
  <input type="search" id="cvStructSearch" class="cv-search" placeholder="Search structures…" autocomplete="off">
  <div id="cvHierTree" class="cv-hier" role="tree" aria-label="Heart structures"></div>
  <div id="cvLayerToggles" class="cv-layer-toggles"></div>
  ${viewerSlider('cvTransparency', 'MYOCARDIUM GLASS', 25, 90, 62, 'cvTransparencyVal', '62%')}
  ${viewerSlider('cvBloodSpeed', 'BLOOD FLOW SPEED', 25, 200, 100, 'cvBloodSpeedVal', '1.0×')}
  <div class="cv-modes" id="cvViewerModes">${modeButtons.map(([id, text]) => html`<button type="button" class="cv-tool-btn" id="${id}">${text}</button>`)}</div>
  <div class="cv-section-label">HEARTBEAT TRACE <small>(ECG)</small></div>
  <canvas id="ecgCanvas" class="cv-ecg-canvas" width="280" height="72"></canvas>
  ${metric('BLOOD FLOW SPEED', 'telemFlow', '64.2', 'cm/s', 'cyan')}
  ${metric('OXYGEN IN BLOOD', 'telemSpo2', '98.5', '%', 'green')}
  <div class="cv-metric">
    <div class="cv-metric-label">SIMULATION QUALITY</div>
    <div class="cv-fidelity"><div class="cv-fidelity-fill" id="telemFidelityBar"></div></div>
    <div class="cv-metric-val sm" id="telemFidelity">98.4%</div>
  </div>
  <div class="cv-section-label">BODY STATUS</div>
  <div class="cv-status">
    ${status('TEMP', 'telemTemp', '37.0°C')}
    ${status('pH', 'telemPh', '7.41')}
    ${status(html`OUTPUT <small>(CO)</small>`, 'telemCO', '5.0 L/min')}
    ${status(html`AVG PRESSURE <small>(MAP)</small>`, 'telemMAP', '93')}
  </div>
</section>`;
}

function centrePanel() {
  return html`<section class="cv-panel cv-stage" id="cvStage">
  <div class="cv-panel-head">
    <span>MEDICAL VIEWER: <b id="cvHoloMode">ACTIVE</b> <small id="cvAssetSource">(procedural + glTF ready)</small></span>
    <span class="cv-phase" id="circPhaseTag">SYSTOLE</span>
  </div>
  <div class="cv-toolbar" id="cvViewerToolbar">
    ${toolButtons.map(([id, text, title]) => html`<button type="button" class="cv-tool-btn" id="${id}" title="${title}">${text}</button>`)}
    <select id="cvGfxQuality" class="cv-tool-select" title="Graphics quality">
      <option value="performance" selected>Performance</option>
      <option value="quality">Quality (bloom)</option>
    </select>
    <select id="cvLightingPreset" class="cv-tool-select" title="Lighting preset">
      <option value="lab">Lab light</option>
      <option value="cinema">Cinema</option>
      <option value="bright">Bright</option>
    </select>
  </div>
  <div class="cv-canvas-wrap" id="circPanelFrame">
    <canvas id="circCanvas" class="cv-heart-canvas" width="720" height="480"></canvas>
    <div class="cv-alarm-banner" id="circAlarmBanner" hidden><span id="circAlarmText">⚠ CARDIAC ARREST — ASYSTOLE</span></div>
    ${chip('tl', 'EXPERIMENTAL LAB', '', 'CIRCULATORY SYSTEM (FINAL)')}
    ${chip('tr', 'PRESSURE', 'hudPressure', '121/80 mmHg')}
    ${chip('bl', 'HEART RATE', 'hudHR', '74 BPM')}
    ${chip('br', 'O2 SATURATION', 'hudO2', '98%')}
  </div>
  <div class="cv-analysis" id="cvAnalysis">
    HEARTBEAT PATTERN: <b id="cvRhythmText">Normal healthy heartbeat</b> <span id="cvRhythmTech">(sinus rhythm)</span>
    <span class="cv-sep">|</span> STABILITY: <b id="cvAnalysisStab">98%</b>
  </div>
  <div class="cv-help" id="cvHelpTip">
    <div>Tip: Click a structure or label to isolate it. Toggle layers on the left.</div>
    <div>Performance is the default (no bloom, lower DPR). Quality adds bloom and richer shadows. Three.js viewer — not Unreal Engine 5.</div>
    <div>Orthography: sinus rhythm = healthy beat; MI crisis highlights coronary layer.</div>
  </div>
  <div class="cv-science" id="cvSciencePanel">
    <div class="cv-science-title">Science Behind</div>
    <div class="cv-science-body" id="cvScienceBody"></div>
    <div class="cv-science-outcome" id="cvScienceOutcome"></div>
  </div>
  <div class="cv-cause-effect">
    <div class="cv-card" id="cvCauseCard"><div class="cv-card-title" id="cvCauseTitle">CAUSES — ${normal.title}</div><p id="cvCauseBody">${normal.causes}</p></div>
    <div class="cv-card" id="cvEffectCard"><div class="cv-card-title" id="cvEffectTitle">EFFECTS — ${normal.title}</div><p id="cvEffectBody">${normal.effects}</p></div>
  </div>
  <div class="cv-stage-actions">
    <button type="button" class="cv-btn danger" id="btnEmergency">EMERGENCY STOP</button>
    <button type="button" class="cv-btn outline" id="btnRecalibrate">RESET TO HEALTHY</button>
  </div>
</section>`;
}

function rightPanel() {
  return html`<section class="cv-panel cv-controls">
  <div class="cv-panel-head"><span>CONTROLS</span></div>
  <div class="cv-selected" id="cvSelectedCard">
    <div class="cv-section-label">SELECTED STRUCTURE</div>
    <div class="cv-selected-name" id="cvSelectedName">Heart (organ)</div>
    <div class="cv-selected-geo" id="cvSelectedGeo">Modeled geometry</div>
    <p id="cvSelectedFn">Muscular pump for pulmonary and systemic circuits.</p>
    <p id="cvSelectedDesc">Click a chamber, valve, vessel, or label to inspect.</p>
    <p class="cv-selected-clinical" id="cvSelectedClinical">Clinical: Pump, valve, or conduction failure reduces circulation.</p>
  </div>
  ${controlSliders.map(controlSlider)}
  <div class="cv-section-label">VESSEL TIGHTNESS <small>(resistance)</small></div>
  <div class="cv-seg" id="tprSeg" role="group" aria-label="Vessel tightness">
    ${tightness.map(([value, text]) => html`<button type="button" class="cv-seg-btn${value === '12' ? ' active' : ''}" data-tpr="${value}">${text}</button>`)}
  </div>
  <label class="cv-section-label" for="eventSelect">WHAT IF… SCENARIO</label>
  <select id="eventSelect" class="cv-select">${scenarioOptions.map(([id, text]) => html`<option value="${id}">${text}</option>`)}</select>
  <input type="hidden" id="contractSlider" value="10">
  <input type="hidden" id="tprSlider" value="12">
  <button type="button" class="cv-run" id="btnRunSim">▶ RUN SIMULATION</button>
  <button type="button" class="cv-btn cyan full" id="btnExport">EXPORT DATA</button>
  <div class="cv-latency" id="cvLatency">⚙ Response time <b id="cvLatencyMs">4ms</b> <span id="cvLatencyOk">OK</span></div>
</section>`;
}

/** The page's markup. */
export function simCirculationPage() {
  const main = html`<div class="corvane-main">
  <div class="cv-topbar">
    <div class="cv-title">TESSARY // MODULE: CORVANE V2.7 — MEDICAL HEART VIEWER</div>
    <div class="cv-pills">
      <span class="cv-stat-pill" id="cvStabilityPill"><span class="cv-dot ok" id="cvStabDot"></span>STABILITY: <b id="cvStability">98%</b></span>
      <span class="cv-stat-pill" id="cvSyncPill"><span class="cv-dot" id="cvSyncDot"></span>NEURAL SYNC: <b id="cvNeuralSync">OPTIMAL</b></span>
    </div>
    <span class="cv-ready-pill" id="cvReadyPill">FINAL_READY</span>
  </div>
  <div class="cv-grid">${leftPanel()}${centrePanel()}${rightPanel()}</div>
</div>`;
  return html`<div class="corvane-shell">${simPageFrame({
    main,
    moduleLine: html`<div class="cv-module-line">CORVANE V2.7</div>`,
    links: [{ id: 'navCorvaneLab', icon: '❤', label: 'Corvane Lab' }, { id: 'goForceMotion', icon: '🔬', label: 'Force & Motion' }],
  })}</div>`;
}
