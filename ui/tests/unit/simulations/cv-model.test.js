import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  advancePhase,
  alarmExperiments,
  circulationOutcome,
  derivedReadings,
  estimateSpO2,
  frameDt,
  haemodynamics,
  liveSummary,
  paramsFromControls,
  shouldAlarm,
  startScenario,
  stepCirculation,
} from '../../../src/features/simulations/cv-model.js';
import { circulationExplanation, experimentInfo, rhythmInfo } from '../../../src/features/simulations/cv-texts.js';

const defaults = { heartRate: 72, strokeVolume: 70, peripheralResistance: 1.2, contractility: 0.81, bloodVolume: 5000 };
const state = (experiment, extra = {}) => ({ experiment, crisis: 0, arrested: false, arrhythmiaPhase: 0, ...extra });
const near = (actual, expected, message) => assert.ok(Math.abs(actual - expected) < 1e-9, `${message}: ${actual} != ${expected}`);

// Values worked by hand from the formulas (preload, effective stroke volume, MAP, pulse pressure).
test('haemodynamics matches hand-worked values', () => {
  const cases = [
    ['defaults', defaults, state('normal'),
      { cardiacOutput: 4.08, map: 93, systolicBP: 121, diastolicBP: 73, flowRate: 68, pulsePressure: 49, strokeVolumeEff: 56.7, venousPressure: 8, rhythmLabel: 'SINUS', alarm: false }],
    ['no state reads as normal', defaults, undefined,
      { cardiacOutput: 4.08, map: 93, systolicBP: 121, diastolicBP: 73, rhythmLabel: 'SINUS', alarm: false }],
    ['cardiac arrest', defaults, state('cardiac_arrest', { crisis: 1, arrested: true }),
      { cardiacOutput: 0.05, map: 14, systolicBP: 15, diastolicBP: 14, flowRate: 0.8, pulsePressure: 1, strokeVolumeEff: 0, rhythmLabel: 'ASYSTOLE', alarm: true }],
    ['heart attack at the moment of arrest', defaults, state('heart_attack', { crisis: 0.92, arrested: true }),
      { map: 15, systolicBP: 16, diastolicBP: 15, rhythmLabel: 'ASYSTOLE', alarm: true }],
    ['arrested with crisis 0 counts as crisis 1', defaults, state('cardiac_arrest', { arrested: true }), { map: 14 }],
    ['every slider at its top', { heartRate: 180, strokeVolume: 120, peripheralResistance: 2.4, contractility: 1.2, bloodVolume: 7000 }, state('normal'),
      { cardiacOutput: 28.46, map: 1113, systolicBP: 1138, diastolicBP: 1095, flowRate: 474.3, pulsePressure: 43, strokeVolumeEff: 158.1, venousPressure: 14, alarm: false }],
    ['every slider at its bottom', { heartRate: 40, strokeVolume: 40, peripheralResistance: 0.7, contractility: 0.55, bloodVolume: 2500 }, state('normal'),
      { cardiacOutput: 0.76, map: 17, systolicBP: 48, diastolicBP: 35, flowRate: 12.6, pulsePressure: 54, strokeVolumeEff: 18.9, venousPressure: 0.5 }],
    ['heart failure after its step', { ...defaults, heartRate: 88, strokeVolume: 48, contractility: 0.38 }, state('heart_failure', { crisis: 0.55 }),
      { cardiacOutput: 1.61, map: 46, systolicBP: 63, diastolicBP: 35, flowRate: 26.8, pulsePressure: 31, rhythmLabel: 'HF WEAK PUMP', alarm: true }],
    ['hypertension at TPR 2.4', { ...defaults, peripheralResistance: 2.4 }, state('hypertension'),
      { map: 172, rhythmLabel: 'HTN LOAD', alarm: true }],
    ['haemorrhage at 5000 mL is calm', defaults, state('hemorrhage'), { rhythmLabel: 'HYPOVOLEMIA', alarm: false }],
    ['haemorrhage under 3800 mL alarms', { ...defaults, bloodVolume: 3700 }, state('hemorrhage'), { rhythmLabel: 'HYPOVOLEMIA', alarm: true }],
    ['arrhythmia always alarms', defaults, state('arrhythmia'), { rhythmLabel: 'ARRHYTHMIA', alarm: true }],
    ['ischaemia below crisis 0.45', defaults, state('heart_attack', { crisis: 0.45 }), { rhythmLabel: 'ISCHEMIA', alarm: true }],
    ['decay above crisis 0.45', defaults, state('heart_attack', { crisis: 0.46 }), { rhythmLabel: 'VF / DECAY' }],
    ['unknown scenario: sinus, but a low MAP alarms', { ...defaults, heartRate: 40, strokeVolume: 40, contractility: 0.55, peripheralResistance: 0.7, bloodVolume: 2500 }, state('mystery'),
      { rhythmLabel: 'SINUS', alarm: true }],
    ['unknown scenario with a fast rate alarms', { ...defaults, heartRate: 151 }, state('mystery'), { alarm: true }],
  ];
  for (const [name, params, crisis, expected] of cases) {
    const t = haemodynamics(params, crisis);
    for (const [key, value] of Object.entries(expected)) assert.equal(t[key], value, `${name}: ${key}`);
  }
});

test('scenario start states', () => {
  const previous = state('arrhythmia', { arrhythmiaPhase: 3.3, crisis: 0.4, arrested: true });
  const cases = [
    ['normal', 6500, { experiment: 'normal', crisis: 0, arrested: false, arrhythmiaPhase: 0 }, 5000, null],
    ['heart_attack', 6500, { experiment: 'heart_attack', crisis: 0.08, arrested: false, arrhythmiaPhase: 0 }, 6500, null],
    ['cardiac_arrest', 6500, { experiment: 'cardiac_arrest', crisis: 1, arrested: true, arrhythmiaPhase: 0 }, 6500, null],
    ['heart_failure', 6500, { experiment: 'heart_failure', crisis: 0.55, arrested: false, arrhythmiaPhase: 0 }, 6500, null],
    ['hemorrhage', 6500, { experiment: 'hemorrhage', crisis: 0, arrested: false, arrhythmiaPhase: 3.3 }, 5000, null],
    ['hemorrhage', 4000, { experiment: 'hemorrhage', crisis: 0, arrested: false, arrhythmiaPhase: 3.3 }, 4000, null],
    ['hypertension', 6500, { experiment: 'hypertension', crisis: 0, arrested: false, arrhythmiaPhase: 3.3 }, 6500, 24],
    ['arrhythmia', 6500, { experiment: 'arrhythmia', crisis: 0, arrested: false, arrhythmiaPhase: 3.3 }, 6500, null],
  ];
  for (const [id, volume, expectedState, expectedVolume, tightness] of cases) {
    const start = startScenario(id, previous, volume);
    assert.deepEqual(start.state, expectedState, id);
    assert.equal(start.bloodVolume, expectedVolume, id);
    assert.equal(start.vesselTightness, tightness, id);
  }
});

test('a step changes copies, never its arguments', () => {
  const params = { ...defaults };
  const crisis = state('heart_attack', { crisis: 0.5 });
  const frozen = JSON.stringify([params, crisis]);
  const result = stepCirculation(params, crisis, 0.05);
  assert.equal(JSON.stringify([params, crisis]), frozen);
  assert.ok(result.crisis.crisis > 0.5);
});

test('scenario steps', () => {
  const cases = [
    ['hypertension lifts a LOW tightness to 2.4', { ...defaults, peripheralResistance: 0.7 }, state('hypertension'), (r) => near(r.params.peripheralResistance, 2.4, 'TPR')],
    ['hypertension keeps TPR at most 3', { ...defaults, peripheralResistance: 5 }, state('hypertension'), (r) => near(r.params.peripheralResistance, 3, 'TPR')],
    ['heart failure caps the pump and lifts the rate', { ...defaults, heartRate: 60, strokeVolume: 100 }, state('heart_failure', { crisis: 0.2 }), (r) => {
      assert.equal(r.displayHr, 88);
      assert.equal(r.params.strokeVolume, 48);
      assert.equal(r.params.contractility, 0.38);
      assert.equal(r.crisis.crisis, 0.55);
    }],
    ['heart failure keeps a faster rate', { ...defaults, heartRate: 120 }, state('heart_failure'), (r) => assert.equal(r.displayHr, 120)],
    ['cardiac arrest stops the heart', defaults, state('cardiac_arrest', { crisis: 0.3 }), (r) => {
      assert.deepEqual([r.displayHr, r.params.heartRate, r.params.contractility, r.crisis.crisis, r.crisis.arrested], [0, 0, 0.02, 1, true]);
    }],
    ['a heart attack first slows the beat', defaults, state('heart_attack', { crisis: 0.08 }), (r) => {
      near(r.crisis.crisis, 0.08 + 0.55 / 60, 'crisis');
      near(r.displayHr, 72 * (1 - 0.85 * (0.08 + 0.55 / 60)), 'rate');
      near(r.params.contractility, 0.81 * (1 - 0.92 * (0.08 + 0.55 / 60)), 'contractility');
      assert.equal(r.crisis.arrested, false);
    }],
    ['a negative dt does nothing', defaults, state('heart_attack', { crisis: 0.5 }), (r) => assert.equal(r.crisis.crisis, 0.5), -1],
    ['a NaN dt does nothing', { ...defaults, bloodVolume: 4000 }, state('hemorrhage'), (r) => assert.equal(r.params.bloodVolume, 4000), NaN],
    ['normal changes nothing', defaults, state('normal'), (r) => {
      assert.deepEqual(r.params, defaults);
      assert.equal(r.displayHr, 72);
    }],
  ];
  for (const [name, params, crisis, check, dt = 1 / 60] of cases) {
    try {
      check(stepCirculation(params, crisis, dt));
    } catch (error) {
      error.message = `${name}: ${error.message}`;
      throw error;
    }
  }
});

function runFrames(experiment, dt, until, limit = 10_000) {
  let crisis = startScenario(experiment, null, 5000).state;
  let volume = 5000;
  for (let frame = 1; frame <= limit; frame++) {
    const step = stepCirculation({ ...defaults, bloodVolume: volume }, crisis, dt);
    crisis = step.crisis;
    if (experiment === 'hemorrhage') volume = step.params.bloodVolume;
    if (until(step, volume)) return { frame, step, crisis, volume };
  }
  throw new Error(`${experiment} never reached its end`);
}

test('a heart attack arrests after about 1.53 s of model time and then settles', () => {
  const arrest = runFrames('heart_attack', 1 / 60, (s) => s.crisis.arrested);
  assert.equal(arrest.frame, 92, 'ceil(0.84 / 0.55 × 60) frames at 60 Hz');
  assert.equal(arrest.step.displayHr, 0);
  assert.equal(haemodynamics(arrest.step.params, arrest.crisis).map, 15);
  const settled = runFrames('heart_attack', 0.05, (s) => s.crisis.crisis === 1);
  assert.equal(settled.crisis.arrested, true);
  assert.equal(haemodynamics(settled.step.params, settled.crisis).map, 14);
});

// A failing pump drives the systolic pressure below the 35 mmHg diastolic floor on the way to arrest;
// the shown pressure must never read like "34/35".
test('diastolic never exceeds systolic while a heart attack or an arrest runs its course', () => {
  const sliders = [
    ['defaults', defaults],
    ['every slider at its bottom', { heartRate: 40, strokeVolume: 40, peripheralResistance: 0.7, contractility: 0.55, bloodVolume: 2500 }],
    ['every slider at its top', { heartRate: 180, strokeVolume: 120, peripheralResistance: 2.4, contractility: 1.2, bloodVolume: 7000 }],
  ];
  for (const experiment of ['heart_attack', 'cardiac_arrest']) {
    for (const [name, params] of sliders) {
      let crisis = startScenario(experiment, null, params.bloodVolume).state;
      let lowest = Infinity;
      for (let frame = 0; frame < 240; frame++) {
        const step = stepCirculation(params, crisis, 1 / 60);
        crisis = step.crisis;
        const t = haemodynamics(step.params, crisis);
        lowest = Math.min(lowest, t.systolicBP);
        assert.ok(t.diastolicBP <= t.systolicBP, `${experiment}, ${name}, frame ${frame}: ${t.systolicBP}/${t.diastolicBP} mmHg`);
        assert.ok(t.diastolicBP >= Math.min(t.systolicBP, crisis.arrested ? 8 : 35), `${experiment}, ${name}: the floor still holds`);
      }
      assert.ok(lowest < 35, `${experiment}, ${name}: systolic reached ${lowest}, so the floor was tested`);
    }
  }
  // Above the floor the cap does not bind: the decay reading just before the pump fails keeps its floor.
  const decaying = haemodynamics({ ...defaults, heartRate: 40, contractility: 0.3 }, state('heart_attack', { crisis: 0.5 }));
  assert.equal(decaying.diastolicBP, 35);
  assert.ok(decaying.systolicBP > 35);
});

test('haemorrhage drains 900 mL/s to the 2800 mL floor', () => {
  for (const dt of [1 / 60, 0.05]) {
    const floor = runFrames('hemorrhage', dt, (s, volume) => volume <= 2800);
    assert.equal(floor.volume, 2800);
    near(Math.ceil(2200 / 900 / dt), floor.frame, `frames at dt ${dt}`);
  }
  // Raising the slider lifts the volume, which then falls again.
  const step = stepCirculation({ ...defaults, bloodVolume: 6000 }, state('hemorrhage'), 0.05);
  assert.equal(step.params.bloodVolume, 6000 - 45);
});

test('arrhythmia keeps its rate within 48..190 and contractility at least 0.35', () => {
  for (const heartRate of [40, 72, 180]) {
    let crisis = state('arrhythmia');
    for (let i = 0; i < 2000; i++) {
      const step = stepCirculation({ ...defaults, heartRate, contractility: 0.45 }, crisis, 1 / 60);
      crisis = step.crisis;
      assert.ok(step.displayHr >= 48 && step.displayHr <= 190, `rate ${step.displayHr}`);
      assert.ok(step.params.contractility >= 0.35);
    }
  }
});

test('oxygen saturation by rule, never above 100 %', () => {
  const t = (cardiacOutput) => ({ cardiacOutput });
  const cases = [
    ['healthy', state('normal'), t(4.08), 5000, 97 + 4.08 * 0.25],
    ['healthy ceiling', state('normal'), t(28.46), 5000, 99.5],
    ['cardiac arrest', state('cardiac_arrest', { crisis: 1, arrested: true }), t(0.05), 5000, 72],
    ['arrest during a heart attack', state('heart_attack', { crisis: 0.92, arrested: true }), t(0.05), 5000, 98 - 0.92 * 28],
    ['haemorrhage at 3000 mL', state('hemorrhage'), t(3), 3000, 88],
    ['haemorrhage floor', state('hemorrhage'), t(2), 2800, 87],
    ['haemorrhage with the slider raised to 7000 mL', state('hemorrhage'), t(5), 7000, 98],
    ['haemorrhage with a broken volume', state('hemorrhage'), t(5), NaN, 98],
    ['heart failure', state('heart_failure', { crisis: 0.55 }), t(1.61), 5000, 96 - (4.5 - 1.61) * 2],
    ['heart failure floor', state('heart_failure', { crisis: 0.55 }), t(0.5), 5000, 90],
    ['heart failure never above 100', state('heart_failure'), t(20), 5000, 100],
  ];
  for (const [name, crisis, telemetry, volume, expected] of cases) near(estimateSpO2(crisis, telemetry, volume), expected, name);
});

test('the displayed alarm', () => {
  const t = (map, alarm = false) => ({ map, alarm });
  const cases = [
    ['healthy', 'normal', 93, 72, false],
    ['rate 155', 'normal', 93, 155, false],
    ['rate 156', 'normal', 93, 156, true],
    ['rate 42', 'normal', 93, 42, false],
    ['rate 41', 'normal', 93, 41, true],
    ['rate 0 is not a slow rate', 'normal', 93, 0, false],
    ['MAP 48', 'normal', 48, 72, false],
    ['MAP 47', 'normal', 47, 72, true],
    ['MAP 145', 'normal', 145, 72, false],
    ['MAP 146', 'normal', 146, 72, true],
    ['heart attack', 'heart_attack', 93, 72, true],
    ['arrhythmia', 'arrhythmia', 93, 72, true],
    ['hypertension follows the model flag', 'hypertension', 120, 72, false],
  ];
  for (const [name, experiment, map, hr, expected] of cases) assert.equal(shouldAlarm(state(experiment), t(map), hr), expected, name);
  assert.equal(shouldAlarm(state('hemorrhage'), t(60, true), 72), true, 'model flag');
  assert.equal(shouldAlarm(state('normal', { arrested: true }), t(93), 72), true, 'arrested');
  assert.equal(shouldAlarm(undefined, t(93), 72), false, 'no state is normal');
  assert.deepEqual([...alarmExperiments].sort(), ['arrhythmia', 'cardiac_arrest', 'heart_attack']);
});

test('parameters from the controls', () => {
  const cases = [
    ['defaults', { heartRate: '72', systolic: '120', strokeVolume: '70', tpr: '12', bloodVolume: 5000 }, { ...defaults }, 8],
    ['empty and broken fields take their fallbacks', { heartRate: '', systolic: 'abc', strokeVolume: undefined, tpr: NaN, bloodVolume: Infinity }, { ...defaults }, 8],
    ['systolic 80', { systolic: '80' }, { ...defaults, contractility: 0.55 }, 6],
    ['systolic 180', { systolic: '180' }, { ...defaults, contractility: 1.2 }, 12],
    ['out-of-range values are pulled into range', { heartRate: '999', systolic: '-50', strokeVolume: '1', tpr: '240', bloodVolume: -1 },
      { heartRate: 180, strokeVolume: 40, peripheralResistance: 3, contractility: 0.55, bloodVolume: 2500 }, 6],
  ];
  for (const [name, controls, expected, legacy] of cases) {
    const { params, legacyContractility } = paramsFromControls(controls);
    for (const [key, value] of Object.entries(expected)) near(params[key], value, `${name}: ${key}`);
    assert.equal(legacyContractility, legacy, name);
  }
});

test('no input the page can give produces NaN', () => {
  const odd = ['', 'abc', NaN, Infinity, -Infinity, -1e9, 1e9, undefined, null, '7000'];
  const experiments = ['normal', 'heart_attack', 'arrhythmia', 'hypertension', 'hemorrhage', 'cardiac_arrest', 'heart_failure', 'x'];
  for (const value of odd) {
    for (const experiment of experiments) {
      const { params } = paramsFromControls({ heartRate: value, systolic: value, strokeVolume: value, tpr: value, bloodVolume: value });
      const step = stepCirculation(params, { experiment, crisis: value, arrested: false, arrhythmiaPhase: value }, value);
      const telemetry = haemodynamics(step.params, step.crisis);
      const readings = derivedReadings({ state: step.crisis, telemetry, displayHr: step.displayHr, bloodVolume: value, phase: value });
      const texts = [JSON.stringify(telemetry), JSON.stringify(readings), circulationOutcome(step.crisis, telemetry, step.params).outcome];
      for (const text of texts) assert.ok(!/NaN|Infinity|undefined/.test(text), `${experiment} with ${value}: ${text}`);
      assert.ok(readings.spo2 <= 100);
    }
  }
});

test('frame time step and beat phase', () => {
  const cases = [[1000, 0, 0.016], [1016, 1000, 0.016], [5000, 1000, 0.05], [900, 1000, 0], [NaN, 1000, 0]];
  for (const [now, previous, expected] of cases) near(frameDt(now, previous), expected, `${now} after ${previous}`);
  near(advancePhase(0, 1, 60, false), 2 * Math.PI, 'one beat per second');
  assert.equal(advancePhase(1.5, 1, 60, true), 1.5);
  assert.equal(advancePhase(1.5, 0.05, NaN, false), 1.5);
});

test('derived readings for the healthy default and an arrest', () => {
  const healthy = derivedReadings({ state: state('normal'), telemetry: haemodynamics(defaults, state('normal')), displayHr: 72, bloodVolume: 5000, phase: 1 });
  assert.deepEqual(
    [healthy.alarm, healthy.flowSpeed, healthy.spo2Text, healthy.spo2Chip, healthy.quality, healthy.stability, healthy.temperature, healthy.ph,
      healthy.output, healthy.map, healthy.pressure, healthy.heartRate, healthy.neuralSync, healthy.phaseTag, healthy.rhythmPlain, healthy.rhythmTech],
    [false, '49.0', '98.0', '98%', '98.4%', '98%', '37.0°C', '7.41', '4.1 L/min', '93', '121/73 mmHg', '72 BPM', 'OPTIMAL', 'SQUEEZE (systole)', 'Normal healthy heartbeat', '(sinus rhythm)'],
  );
  assert.equal(derivedReadings({ state: state('normal'), telemetry: haemodynamics(defaults), displayHr: 72, bloodVolume: 5000, phase: 4 }).phaseTag, 'FILL (diastole)');
  const arrest = state('cardiac_arrest', { crisis: 1, arrested: true });
  const stopped = derivedReadings({ state: arrest, telemetry: haemodynamics(defaults, arrest), displayHr: 0, bloodVolume: 5000, phase: 1 });
  assert.deepEqual(
    [stopped.alarm, stopped.flowSpeed, stopped.quality, stopped.stability, stopped.temperature, stopped.ph, stopped.heartRate, stopped.neuralSync, stopped.phaseTag, stopped.alarmText],
    [true, '4.0', '41.0%', '12%', '35.2°C', '7.15', '0 BPM', 'OFFLINE', 'STOPPED', '⚠ WARNING: Cardiac arrest — heartbeat stopped (asystole)'],
  );
  const attack = state('heart_attack', { crisis: 0.95, arrested: true });
  assert.equal(derivedReadings({ state: attack, telemetry: haemodynamics(defaults, attack), displayHr: 0, bloodVolume: 5000, phase: 0 }).alarmText,
    '⚠ WARNING: Heart attack — heartbeat stopped (asystole)');
  const rhythm = state('arrhythmia');
  const irregular = derivedReadings({ state: rhythm, telemetry: haemodynamics(defaults, rhythm), displayHr: 80, bloodVolume: 5000, phase: 1 });
  assert.deepEqual([irregular.quality, irregular.neuralSync, irregular.phaseTag, irregular.alarmText],
    ['78.0%', 'DEGRADED', 'IRREGULAR', '⚠ WARNING: Abnormal rhythm — Irregular heartbeat']);
  const bleed = state('hemorrhage');
  assert.equal(derivedReadings({ state: bleed, telemetry: haemodynamics(defaults, bleed), displayHr: 72, bloodVolume: 5000, phase: 1 }).ph, '7.28');
});

test('texts: rhythm, experiment, summary, outcome and explanation', () => {
  assert.deepEqual(rhythmInfo('HF WEAK PUMP'), { plain: 'Weak pump — heart failure', tech: '(HF)' });
  assert.deepEqual(rhythmInfo('TORSADES'), { plain: 'TORSADES', tech: '' });
  assert.deepEqual(rhythmInfo('constructor'), { plain: 'constructor', tech: '' });
  assert.equal(experimentInfo('hemorrhage').title, 'Hypovolemic shock');
  assert.deepEqual(experimentInfo('unknown'), experimentInfo('normal'));
  assert.equal(experimentInfo('normal').title, 'Normal sinus rhythm');

  const telemetry = haemodynamics(defaults, state('normal'));
  assert.equal(liveSummary(defaults, telemetry, 98.02),
    'LIVE — HR 72 bpm · SV 70 mL · TPR 1.20 · Vol 5000 mL · BP 121/73 · MAP 93 · CO 4.08 L/min · Flow 68.0 mL/s · SpO₂ 98.0% · Rhythm SINUS');
  const healthy = circulationOutcome(state('normal'), telemetry, defaults);
  assert.match(healthy.science, /^The heart is a pump with four chambers/);
  assert.equal(healthy.outcome.split('\n')[0],
    'OUTCOME — Healthy sinus. With your controls (HR 72, SV 70, TPR 1.20, Vol 5000): BP 121/73, CO 4.08 L/min, flow 68.0 mL/s, SpO₂ 98.0%.');
  const attack = state('heart_attack', { crisis: 0.3 });
  assert.match(circulationOutcome(attack, haemodynamics(defaults, attack), defaults, 98).outcome, /^OUTCOME — MI in progress \(severity 30%\)\. Contractility collapsing → BP /);
  const arrest = state('heart_attack', { crisis: 0.92, arrested: true });
  assert.match(circulationOutcome(arrest, haemodynamics(defaults, arrest), defaults).outcome, /^OUTCOME — MI → asystole\. Pump stopped: CO 0\.05 L\/min, MAP 15, SpO₂ 72\.2%\./);

  const one = circulationExplanation('heart_failure');
  assert.equal(one.title, 'Heart failure — weak forward pump');
  assert.equal(one.steps.length, 7);
  one.steps.push('changed');
  assert.equal(circulationExplanation().steps.length, 7, 'each call gets its own steps');
  assert.equal(circulationExplanation().title, 'How blood moves through the heart');
  assert.equal(circulationExplanation('toString').title, 'How blood moves through the heart');
});
