// Teaching-grade lumped model of the circulation behind the circulation lab.
// Pure functions over plain records: no DOM, no three.js, no state between calls.
// Every input is sanitised (non-finite -> fallback) and clamped, so no result is ever NaN.
import { heartPrimer, rhythmInfo } from './cv-texts.js';

export const alarmExperiments = new Set(['heart_attack', 'cardiac_arrest', 'arrhythmia']);

export const scenarioIds = ['normal', 'heart_attack', 'arrhythmia', 'hypertension', 'hemorrhage', 'cardiac_arrest', 'heart_failure'];

export const controlFallbacks = { heartRate: 72, systolic: 120, strokeVolume: 70, tpr: 12, bloodVolume: 5000 };

/** A finite number from a slider value or number; empty, missing or non-finite gives the fallback. */
export function numberOr(value, fallback) {
  if (value === '' || value === null || value === undefined) return fallback;
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : fallback;
}

/** Clamp to [lo, hi]; a non-finite value becomes lo. */
export function clamp(value, lo, hi) {
  if (!Number.isFinite(value)) return lo;
  return Math.min(hi, Math.max(lo, value));
}

const round = (x, decimals) => Math.round(x * 10 ** decimals) / 10 ** decimals;

export function contractilityFromSystolic(systolic) {
  return Math.min(1.2, Math.max(0.45, 0.55 + (systolic - 80) / 100 * 0.65));
}

/**
 * Model inputs from the raw control values (slider strings or numbers).
 * Values outside a slider's range are pulled back into it.
 * @returns {{ params: object, legacyContractility: number }}
 */
export function paramsFromControls(controls) {
  const systolic = clamp(numberOr(controls.systolic, controlFallbacks.systolic), 80, 180);
  const contractility = contractilityFromSystolic(systolic);
  return {
    params: {
      heartRate: clamp(numberOr(controls.heartRate, controlFallbacks.heartRate), 40, 180),
      strokeVolume: clamp(numberOr(controls.strokeVolume, controlFallbacks.strokeVolume), 40, 120),
      peripheralResistance: clamp(numberOr(controls.tpr, controlFallbacks.tpr), 5, 30) / 10,
      contractility,
      bloodVolume: clamp(numberOr(controls.bloodVolume, controlFallbacks.bloodVolume), 2500, 7000),
    },
    legacyContractility: Math.round(contractility * 10),
  };
}

/** A well-formed crisis state from anything (absent experiment reads as `normal`). */
export function crisisState(state) {
  return {
    experiment: typeof state?.experiment === 'string' && state.experiment ? state.experiment : 'normal',
    crisis: clamp(numberOr(state?.crisis, 0), 0, 1),
    arrested: state?.arrested === true,
    arrhythmiaPhase: numberOr(state?.arrhythmiaPhase, 0),
  };
}

export const initialCrisisState = () => crisisState(null);

/**
 * Start state of a scenario. `previous` supplies the arrhythmia phase kept by the scenarios that start at crisis 0.
 * @returns {{ state: object, bloodVolume: number, vesselTightness: number|null }}
 */
export function startScenario(id, previous, bloodVolume) {
  const experiment = typeof id === 'string' && id ? id : 'normal';
  const keptPhase = crisisState(previous).arrhythmiaPhase;
  const volume = clamp(numberOr(bloodVolume, 5000), 2500, 7000);
  const fresh = (crisis, arrested, phase) => ({ experiment, crisis, arrested, arrhythmiaPhase: phase });
  switch (experiment) {
    case 'normal': return { state: fresh(0, false, 0), bloodVolume: 5000, vesselTightness: null };
    case 'heart_attack': return { state: fresh(0.08, false, 0), bloodVolume: volume, vesselTightness: null };
    case 'cardiac_arrest': return { state: fresh(1, true, 0), bloodVolume: volume, vesselTightness: null };
    case 'heart_failure': return { state: fresh(0.55, false, 0), bloodVolume: volume, vesselTightness: null };
    case 'hemorrhage': return { state: fresh(0, false, keptPhase), bloodVolume: Math.min(volume, 5000), vesselTightness: null };
    case 'hypertension': return { state: fresh(0, false, keptPhase), bloodVolume: volume, vesselTightness: 24 };
    default: return { state: fresh(0, false, keptPhase), bloodVolume: volume, vesselTightness: null };
  }
}

function sanitiseParams(params) {
  return {
    heartRate: numberOr(params?.heartRate, controlFallbacks.heartRate),
    strokeVolume: numberOr(params?.strokeVolume, controlFallbacks.strokeVolume),
    peripheralResistance: numberOr(params?.peripheralResistance, controlFallbacks.tpr / 10),
    contractility: numberOr(params?.contractility, contractilityFromSystolic(controlFallbacks.systolic)),
    bloodVolume: numberOr(params?.bloodVolume, controlFallbacks.bloodVolume),
  };
}

/**
 * One scenario step of dt seconds (a negative or non-finite dt counts as 0). Arguments are not changed.
 * @returns {{ params: object, crisis: object, displayHr: number }}
 */
export function stepCirculation(params, state, dt) {
  const p = sanitiseParams(params);
  const c = crisisState(state);
  const step = Math.max(0, numberOr(dt, 0));
  let displayHr = p.heartRate;
  const arrest = () => {
    c.arrested = true;
    p.heartRate = 0;
    p.contractility = 0.02;
    displayHr = 0;
  };
  if (c.experiment === 'hypertension') {
    p.peripheralResistance = Math.min(3, Math.max(p.peripheralResistance, 2.4));
  }
  if (c.experiment === 'hemorrhage') {
    p.bloodVolume = Math.max(2800, p.bloodVolume - 900 * step);
  }
  if (c.experiment === 'arrhythmia') {
    c.arrhythmiaPhase += step * 2.4;
    const phase = c.arrhythmiaPhase;
    const wobble = Math.sin(phase * 7.3) * 28 + Math.sin(phase * 3.1) * 18;
    displayHr = p.heartRate = Math.max(48, Math.min(190, p.heartRate + wobble));
    p.contractility = Math.max(0.35, p.contractility * (0.82 + 0.18 * Math.sin(phase)));
  }
  if (c.experiment === 'heart_attack') {
    c.crisis = Math.min(1, c.crisis + step * 0.55);
    const a = c.crisis;
    p.contractility = Math.max(0.05, p.contractility * (1 - 0.92 * a));
    displayHr = p.heartRate = Math.max(8, p.heartRate * (1 - 0.85 * a));
    if (a >= 0.92) arrest();
  }
  if (c.experiment === 'cardiac_arrest') {
    c.crisis = 1;
    arrest();
  }
  if (c.experiment === 'heart_failure') {
    c.crisis = Math.min(1, Math.max(c.crisis, 0.55));
    p.contractility = Math.min(p.contractility, 0.38);
    p.strokeVolume = Math.min(p.strokeVolume, 48);
    displayHr = p.heartRate = Math.max(p.heartRate, 88);
  }
  return { params: p, crisis: c, displayHr };
}

function rhythmAndAlarm(experiment, arrested, crisis, V, MAP, CO) {
  switch (experiment) {
    case 'heart_attack':
    case 'cardiac_arrest':
      return { rhythmLabel: arrested ? 'ASYSTOLE' : crisis > 0.45 ? 'VF / DECAY' : 'ISCHEMIA', alarm: true };
    case 'arrhythmia': return { rhythmLabel: 'ARRHYTHMIA', alarm: true };
    case 'hemorrhage': return { rhythmLabel: 'HYPOVOLEMIA', alarm: V < 3800 || MAP < 65 };
    case 'hypertension': return { rhythmLabel: 'HTN LOAD', alarm: MAP > 110 };
    case 'heart_failure': return { rhythmLabel: 'HF WEAK PUMP', alarm: CO < 3.8 || MAP < 75 };
    default: return { rhythmLabel: 'SINUS', alarm: false };
  }
}

/** Pressures, flow, rhythm and the model's own alarm flag, rounded as displayed. */
export function haemodynamics(params, state) {
  const p = sanitiseParams(params);
  const c = state ? crisisState(state) : null;
  const arrested = c?.arrested === true;
  const HR = arrested ? 0 : clamp(p.heartRate, 0, 180);
  const SV = clamp(p.strokeVolume, 40, 120);
  const TPR = clamp(p.peripheralResistance, 0.5, 3);
  const C = clamp(p.contractility, 0.02, 1.2);
  const V = clamp(p.bloodVolume, 2500, 7000);
  const L = 0.72 + 0.28 * Math.min(1.35, Math.max(0.45, V / 5000));
  const SVe = arrested ? 0 : SV * C * L;
  const CO = arrested ? 0.05 : HR * SVe / 1000;
  const VP = 2 + (V - 3000) / 4000 * 12;
  let MAP = CO * TPR * 16 + VP * 0.85 + 8;
  const k = 0.85 + (V - 3000) / 4000 * 0.35;
  let PP = arrested ? 2 : (12 + C * 38 + (130 - Math.max(HR, 40)) * 0.12) / k;
  if (arrested) {
    const s = c.crisis || 1;
    MAP = Math.max(12, 28 - s * 14);
    PP = 1;
  }
  const systolic = MAP + PP * 0.58;
  // The floor keeps a readable diastolic while the pump weakens, but a failing pump can take the systolic
  // below it: diastolic then meets systolic rather than exceeding it.
  const diastolic = Math.min(systolic, Math.max(arrested ? 8 : 35, MAP - PP * 0.42));
  const flow = CO * 1000 / 60;
  const experiment = c?.experiment ?? 'normal';
  const { rhythmLabel, alarm } = rhythmAndAlarm(experiment, arrested, c?.crisis ?? 0, V, MAP, CO);
  return {
    cardiacOutput: round(CO, 2),
    map: Math.round(MAP),
    systolicBP: Math.round(systolic),
    diastolicBP: Math.round(diastolic),
    flowRate: round(flow, 1),
    pulsePressure: Math.round(PP),
    strokeVolumeEff: round(SVe, 1),
    venousPressure: round(VP, 1),
    rhythmLabel,
    alarm: alarm || (experiment !== 'normal' && (MAP < 55 || HR > 150)),
  };
}

/** Oxygen saturation in %, never above 100 (the haemorrhage rule tops out at its 5,000 mL value, 98). */
export function estimateSpO2(state, telemetry, bloodVolume) {
  const c = crisisState(state);
  const CO = numberOr(telemetry?.cardiacOutput, 0);
  let spo2;
  if (c.arrested) spo2 = Math.max(72, 98 - c.crisis * 28);
  else if (c.experiment === 'hemorrhage') spo2 = Math.min(98, Math.max(86, 98 - (5000 - numberOr(bloodVolume, 5000)) / 200));
  else if (c.experiment === 'heart_failure') spo2 = Math.max(90, 96 - (4.5 - CO) * 2);
  else spo2 = Math.min(99.5, 97 + CO * 0.25);
  return Math.min(100, spo2);
}

/** The displayed alarm; in `normal` the bounds use the whole-number MAP and the displayed heart rate. */
export function shouldAlarm(state, telemetry, hr) {
  const c = crisisState(state);
  if (c.arrested) return true;
  const rate = numberOr(hr, 0);
  const map = numberOr(telemetry?.map, 93);
  if (c.experiment === 'normal') return rate > 155 || (rate > 0 && rate < 42) || map < 48 || map > 145;
  if (alarmExperiments.has(c.experiment)) return true;
  return telemetry?.alarm === true;
}

/** Seconds since the previous frame, capped at 0.05; 0.016 on a first frame (previous 0); never negative. */
export function frameDt(now, previous) {
  if (!previous) return 0.016;
  return clamp((numberOr(now, previous) - previous) / 1000, 0, 0.05);
}

/** The beat phase after dt seconds at the displayed heart rate; frozen while arrested. */
export function advancePhase(phase, dt, displayHr, arrested) {
  if (arrested) return phase;
  return phase + numberOr(dt, 0) * Math.max(0, numberOr(displayHr, 0)) / 60 * 2 * Math.PI;
}

export const isSystole = (phase, arrested) => !arrested && Math.sin(phase) > 0;

function formatted(params, telemetry, spo2) {
  const p = sanitiseParams(params);
  return {
    HR: String(Math.round(p.heartRate)),
    SV: p.strokeVolume.toFixed(0),
    TPR: p.peripheralResistance.toFixed(2),
    volume: String(Math.round(p.bloodVolume)),
    sys: telemetry.systolicBP,
    dia: telemetry.diastolicBP,
    MAP: telemetry.map,
    CO: telemetry.cardiacOutput.toFixed(2),
    flow: telemetry.flowRate.toFixed(1),
    spo2: numberOr(spo2, 0).toFixed(1),
  };
}

export function liveSummary(params, telemetry, spo2) {
  const f = formatted(params, telemetry, spo2);
  return `LIVE — HR ${f.HR} bpm · SV ${f.SV} mL · TPR ${f.TPR} · Vol ${f.volume} mL · BP ${f.sys}/${f.dia} · MAP ${f.MAP} · CO ${f.CO} L/min · Flow ${f.flow} mL/s · SpO₂ ${f.spo2}% · Rhythm ${telemetry.rhythmLabel}`;
}

function outcomeLine(state, f) {
  switch (state.experiment) {
    case 'heart_attack':
      return state.arrested
        ? `OUTCOME — MI → asystole. Pump stopped: CO ${f.CO} L/min, MAP ${f.MAP}, SpO₂ ${f.spo2}%. Valves freeze mid-cycle; organs lose perfusion.`
        : `OUTCOME — MI in progress (severity ${Math.round(state.crisis * 100)}%). Contractility collapsing → BP ${f.sys}/${f.dia}, CO ${f.CO} L/min, SpO₂ ${f.spo2}%. Watch decay toward arrest.`;
    case 'cardiac_arrest':
      return `OUTCOME — Cardiac arrest: no effective beat. CO ${f.CO} L/min, MAP ${f.MAP}, SpO₂ ${f.spo2}%. Immediate CPR/defib pathway in real life.`;
    case 'arrhythmia':
      return `OUTCOME — Irregular timing at ~${f.HR} bpm. CO wobbles to ${f.CO} L/min, BP ${f.sys}/${f.dia}, SpO₂ ${f.spo2}%. Valves still move but unevenly.`;
    case 'hypertension':
      return `OUTCOME — High TPR ${f.TPR} forces MAP ${f.MAP} and BP ${f.sys}/${f.dia}. LV workload up; CO ${f.CO} L/min, SpO₂ ${f.spo2}%.`;
    case 'hemorrhage':
      return `OUTCOME — Volume ${f.volume} mL (hypovolemia). Preload↓ → CO ${f.CO} L/min, MAP ${f.MAP}, SpO₂ ${f.spo2}%. Shock = organs under-perfused.`;
    case 'heart_failure':
      return `OUTCOME — Weak pump (contractility capped). SV ${f.SV} mL → CO ${f.CO} L/min, BP ${f.sys}/${f.dia}, SpO₂ ${f.spo2}%.`;
    default:
      return `OUTCOME — Healthy sinus. With your controls (HR ${f.HR}, SV ${f.SV}, TPR ${f.TPR}, Vol ${f.volume}): BP ${f.sys}/${f.dia}, CO ${f.CO} L/min, flow ${f.flow} mL/s, SpO₂ ${f.spo2}%.`;
  }
}

export function circulationOutcome(state, telemetry, params, spo2) {
  const c = crisisState(state);
  const saturation = spo2 === undefined ? estimateSpO2(c, telemetry, sanitiseParams(params).bloodVolume) : spo2;
  const f = formatted(params, telemetry, saturation);
  return { science: heartPrimer, outcome: `${outcomeLine(c, f)}\n${liveSummary(params, telemetry, saturation)}` };
}

export function alarmText(state, telemetry) {
  const c = crisisState(state);
  if (c.arrested) {
    return c.experiment === 'cardiac_arrest'
      ? '⚠ WARNING: Cardiac arrest — heartbeat stopped (asystole)'
      : '⚠ WARNING: Heart attack — heartbeat stopped (asystole)';
  }
  return `⚠ WARNING: Abnormal rhythm — ${rhythmInfo(telemetry?.rhythmLabel).plain}`;
}

/**
 * Every derived reading of one frame as display text, from the step's state and telemetry.
 * `bloodVolume` is the page's own volume (it feeds the saturation).
 */
export function derivedReadings({ state, telemetry, displayHr, bloodVolume, phase }) {
  const c = crisisState(state);
  const arrested = c.arrested;
  const alarm = shouldAlarm(c, telemetry, displayHr);
  const spo2 = estimateSpO2(c, telemetry, bloodVolume);
  const quality = arrested ? 41 : alarm ? 78 : 98.4;
  const temperature = arrested ? 35.2 : c.experiment === 'heart_failure' ? 36.6 : 37;
  const ph = c.experiment === 'hemorrhage' ? 7.28 : arrested ? 7.15 : c.experiment === 'heart_failure' ? 7.35 : 7.41;
  const phaseTag = arrested ? 'STOPPED'
    : c.experiment === 'arrhythmia' ? 'IRREGULAR'
      : isSystole(phase, arrested) ? 'SQUEEZE (systole)' : 'FILL (diastole)';
  const rhythm = rhythmInfo(telemetry.rhythmLabel);
  return {
    alarm,
    spo2,
    flowSpeed: Math.max(4, telemetry.flowRate * 0.72).toFixed(1),
    spo2Text: spo2.toFixed(1),
    spo2Chip: `${Math.round(spo2)}%`,
    quality: `${quality.toFixed(1)}%`,
    qualityWidth: `${quality}%`,
    stability: `${arrested ? 12 : alarm ? 54 : 98}%`,
    temperature: `${temperature.toFixed(1)}°C`,
    ph: ph.toFixed(2),
    output: `${telemetry.cardiacOutput.toFixed(1)} L/min`,
    map: String(telemetry.map),
    pressure: `${telemetry.systolicBP}/${telemetry.diastolicBP} mmHg`,
    heartRate: arrested ? '0 BPM' : `${Math.round(numberOr(displayHr, 0))} BPM`,
    neuralSync: arrested ? 'OFFLINE' : alarm ? 'DEGRADED' : 'OPTIMAL',
    phaseTag,
    rhythmPlain: rhythm.plain,
    rhythmTech: rhythm.tech,
    alarmText: alarm ? alarmText(c, telemetry) : '',
  };
}
