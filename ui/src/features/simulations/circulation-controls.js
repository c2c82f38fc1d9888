// The circulation lab's controls: the sliders read into the model's parameters, and every button,
// select and box of the page wired to the lab's state `s` (see circulation-page.js). Listeners end
// with the page's generation.
import { byId } from '../../app/dom.js';
import { chooseStructure, renderStructureTree, showQuality } from './circulation-anatomy.js';
import { exportLabData, saveScreenshot } from './circulation-export.js';
import { resetToHealthy, setTightness, startScenarioOnPage } from './circulation-scenarios.js';
import { numberOr, paramsFromControls } from './cv-model.js';
import { setText } from './page-text.js';

/** The model's parameters from the sliders; during a haemorrhage the model, not the slider, owns the volume. */
export function readControlParams(s) {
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

/** Wires the page's controls; `navigate` opens another route. */
export function wireControls(s, page, navigate) {
  const onId = (id, type, handler) => byId(id)?.addEventListener(type, handler, { signal: page.signal });

  function toggleMode(buttonId, key) {
    onId(buttonId, 'click', () => {
      if (!s.viewer) return;
      const on = !s.viewer.getViewerState()[key];
      s.viewer.setViewerState({ [key]: on });
      byId(buttonId)?.classList.toggle('active', on);
    });
  }

  onId('goForceMotion', 'click', (event) => {
    event.preventDefault();
    navigate('sim_science');
  });
  onId('navCorvaneLab', 'click', (event) => event.preventDefault());
  onId('cvHierTree', 'click', (event) => {
    const item = event.target.closest?.('.cv-hier-item');
    if (item) chooseStructure(s.viewer, item.dataset.id);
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
  onId('cvBtnScreenshot', 'click', () => saveScreenshot(s.viewer));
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
  onId('eventSelect', 'change', (event) => startScenarioOnPage(s, event.target.value || 'normal', false));
  onId('btnEmergency', 'click', () => startScenarioOnPage(s, 'heart_attack'));
  onId('btnRecalibrate', 'click', () => resetToHealthy(s));
  onId('btnRunSim', 'click', (event) => {
    s.running = true;
    const button = event.currentTarget;
    button.classList.remove('pulse');
    void button.offsetWidth; // restart the pulse animation
    button.classList.add('pulse');
    const chosen = byId('eventSelect')?.value;
    if (s.crisis.experiment === 'normal' && chosen && chosen !== 'normal') startScenarioOnPage(s, chosen);
  });
  onId('btnExport', 'click', () => exportLabData(s, readControlParams(s)));
}
