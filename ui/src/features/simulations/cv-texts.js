// The circulation lab's teaching texts: the rhythm names in plain words, what causes each scenario
// and what it does, and the science-behind panel. Plain data and lookups; no model arithmetic.

const rhythmTexts = {
  SINUS: ['Normal healthy heartbeat', '(sinus rhythm)'],
  ASYSTOLE: ['Heart stopped — no beat', '(asystole)'],
  'VF / DECAY': ['Dangerous quivering beat', '(VF / decay)'],
  ISCHEMIA: ['Heart muscle short of blood', '(ischemia)'],
  ARRHYTHMIA: ['Irregular heartbeat', '(arrhythmia)'],
  HYPOVOLEMIA: ['Too little blood volume', '(hypovolemia)'],
  'HTN LOAD': ['High pressure strain', '(hypertension)'],
  'HF WEAK PUMP': ['Weak pump — heart failure', '(HF)'],
};

export function rhythmInfo(label) {
  const known = Object.hasOwn(rhythmTexts, label) ? rhythmTexts[label] : null;
  return known ? { plain: known[0], tech: known[1] } : { plain: String(label ?? ''), tech: '' };
}

const experimentTexts = {
  heart_attack: ['Heart attack (MI)', 'Coronary artery blocked (clot / plaque). Downstream muscle loses oxygen and stops contracting.', 'Chest pain, falling pressure, irregular then flat ECG, valves freeze, organs starve of O₂ — can progress to cardiac arrest.'],
  arrhythmia: ['Arrhythmia', 'Faulty electrical timing in the conduction system (pacemaker cells / pathways fire unevenly).', 'Irregular pulse, uneven valve timing, wobbling cardiac output and SpO₂, dizziness; alarm when pattern is unstable.'],
  hypertension: ['Hypertension', 'Chronically tight / narrowed peripheral vessels (high TPR) — often lifestyle, kidney, or hormonal drivers.', 'High MAP and systolic load on the left ventricle; long-term strain, risk of heart failure and vessel damage.'],
  hemorrhage: ['Hypovolemic shock', 'Heavy bleeding or fluid loss → circulating blood volume collapses (low preload).', 'Low venous return, falling CO and MAP, cool/pale tissues, rising lactate risk, organ hypoperfusion.'],
  cardiac_arrest: ['Cardiac arrest', 'Sudden pump stop — asystole or lethal arrhythmia; no effective forward flow.', 'No pulse, MAP crashes, SpO₂ plunges, consciousness lost within seconds — emergency resuscitation required.'],
  heart_failure: ['Heart failure (stub)', 'Weak pump muscle (reduced contractility) after chronic strain or prior damage.', 'Low stroke volume and CO despite filling; congestion risk, fatigue, low exercise tolerance (educational stub).'],
  normal: ['Normal sinus rhythm', 'Healthy conduction + adequate volume, vessel tone, and contractility keep the circuit balanced.', 'Stable BP, CO ≈ 5 L/min, SpO₂ high, valves open/close in sync — organs get steady oxygenated flow.'],
};

export function experimentInfo(id) {
  const [title, causes, effects] = Object.hasOwn(experimentTexts, id) ? experimentTexts[id] : experimentTexts.normal;
  return { title, causes, effects };
}

export const heartPrimer = 'The heart is a pump with four chambers and four valves. Valves are one-way doors: tricuspid and mitral open when the heart fills (diastole); aortic and pulmonary open when it squeezes (systole). Blood goes body → right heart → lungs (picks up O₂) → left heart → body again.';

export const circulationSteps = Object.freeze([
  'Blood from the body returns to the right atrium (RA).',
  'It flows into the right ventricle (RV), then to the lungs to pick up oxygen.',
  'Oxygen-rich blood returns to the left atrium (LA).',
  'It flows into the left ventricle (LV), then out to the body through the aorta.',
  'Valves act like one-way doors: tricuspid & mitral open when the heart fills; pulmonary & aortic open when the heart squeezes.',
  'Coronary arteries feed the heart muscle itself with oxygenated blood.',
  'On the ECG (heartbeat trace): one big spike is mainly the ventricles squeezing (QRS). Small waves before and after help show atrium squeeze and refill.',
]);

export const baseExplanation = Object.freeze({
  title: 'How blood moves through the heart',
  steps: circulationSteps,
  whyItMatters: 'If this double circuit (body ↔ lungs) fails, organs do not get oxygen. That is why heart and vessel problems are emergencies.',
  quickCheck: 'In order, where does blood go after the right ventricle — lungs or body?',
});

const crisisExplanations = {
  heart_attack: ['Heart attack — blocked coronary flow', 'When a coronary artery is blocked, heart muscle does not get oxygen and can die. Fast treatment saves the pumping muscle.', 'Which vessels feed the heart muscle itself — coronary arteries or the aorta alone?'],
  arrhythmia: ['Arrhythmia — timing of the heartbeat', 'The heart needs an orderly electrical beat. If timing is chaotic, chambers may not fill or squeeze well, so organs get less blood.', 'On an ECG, which big spike mainly shows the ventricles squeezing?'],
  hypertension: ['Hypertension — high pressure in the arteries', 'High blood pressure makes the heart work harder and can damage vessels over time. Controlling pressure protects brain, kidneys, and heart.', 'Does high arterial pressure make the left ventricle work harder or easier?'],
  hemorrhage: ['Hemorrhage — losing circulating blood volume', 'If blood volume drops, mean arterial pressure falls and organs may not get enough oxygen. Stopping the bleed and restoring volume are urgent.', 'If bleeding removes volume, what usually happens to blood pressure — rise or fall?'],
  cardiac_arrest: ['Cardiac arrest — effective pumping stops', 'When the heart stops effective pumping, blood flow to the brain ceases within seconds. CPR and defibrillation aim to restore circulation.', 'In cardiac arrest, is the main problem blocked coronaries only, or failure of effective pumping?'],
  heart_failure: ['Heart failure — weak forward pump', 'If the ventricles cannot pump enough forward flow, fluid can back up and organs are under-perfused. Treatments aim to support the pump and reduce load.', 'In heart failure, does forward flow to the body tend to increase or decrease?'],
};

/** A fresh science-behind record (its own steps array) for the experiment. */
export function circulationExplanation(id = 'normal') {
  const explanation = { ...baseExplanation, steps: [...circulationSteps] };
  if (Object.hasOwn(crisisExplanations, id)) {
    const [title, whyItMatters, quickCheck] = crisisExplanations[id];
    Object.assign(explanation, { title, whyItMatters, quickCheck });
  }
  return explanation;
}
