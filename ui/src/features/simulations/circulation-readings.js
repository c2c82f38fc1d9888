// The circulation lab's readings: each frame writes the model's figures, the scenario's explanation
// (only when the scenario changed), the alarm and the scrolling ECG trace into the page.
import { byId } from '../../app/dom.js';
import { showAlarm } from './alarm-display.js';
import { circulationOutcome, derivedReadings, numberOr } from './cv-model.js';
import { circulationExplanation, experimentInfo } from './cv-texts.js';
import { drawEcgTrace, skipEcgTrace } from './heart-trace.js';
import { renderScienceBehind } from './runtime.js';
import { setText, setValueWithUnit } from './page-text.js';

/** Shows one model step's readings; `s` is the lab's page state (see circulation-page.js). */
export function showReadings(s, step, telemetry, now) {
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
  showTrace(s, step, now);
}

/** Scrolls the trace every frame and draws it when its gate opens. */
function showTrace(s, step, now) {
  const beat = { heartRate: step.displayHr, arrested: s.crisis.arrested, offset: s.traceOffset };
  const trace = s.traceGate.due(now) ? byId('ecgCanvas') : null;
  // A canvas kept in main memory: with software GL, a GPU-side 2D canvas redoes the trace's glow
  // blur through the GL rasteriser every frame, which costs far more than drawing this small strip.
  const ctx = trace?.getContext('2d', { willReadFrequently: true });
  s.traceOffset = ctx
    ? drawEcgTrace(ctx, { ...beat, width: trace.width, height: trace.height, irregular: s.crisis.experiment === 'arrhythmia' })
    : skipEcgTrace(beat);
}
