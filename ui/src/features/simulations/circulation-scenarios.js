// The circulation lab's scenarios: starting one puts the model into its crisis and shows what it is
// about (the vessel tightness, the structure and layers it concerns); the reset brings back the
// healthy heart. Each function acts on the lab's page state `s` (see circulation-page.js).
import { showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { updateAlarmBanner } from './alarm-display.js';
import { showStructureCard, showWholeHeart, syncViewerControls } from './circulation-anatomy.js';
import { scenarioIds, startScenario } from './cv-model.js';

const knownScenario = (id) => (scenarioIds.includes(id) ? id : 'normal');

/** The vessel tightness in its hidden field and on its segmented buttons. */
export function setTightness(value) {
  const hidden = byId('tprSlider');
  if (hidden) hidden.value = value;
  for (const button of document.querySelectorAll('#tprSeg .cv-seg-btn')) button.classList.toggle('active', button.dataset.tpr === value);
}

/** Starts a scenario (an unknown id starts the normal heart); `writeSelect` also shows it in the select. */
export function startScenarioOnPage(s, requested, writeSelect = true) {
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
  syncViewerControls(s.viewer);
  if (writeSelect) {
    const select = byId('eventSelect');
    if (select) select.value = id;
  }
}

/** RESET TO HEALTHY: the normal scenario from the first beat, with the whole heart in view. */
export function resetToHealthy(s) {
  startScenarioOnPage(s, 'normal');
  showWholeHeart(s.viewer);
  s.phase = 0;
  updateAlarmBanner(document);
  showMessage('Reset complete — normal healthy heartbeat (sinus rhythm) restored.', 'success');
}
