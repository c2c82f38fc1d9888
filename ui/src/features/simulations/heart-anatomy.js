// Anatomy of the circulation lab: the 26 named structures in their twelve display layers,
// with the teaching texts the structure card shows, and the two look-ups over them.

function entry(id, name, shortName, layer, geometry, parent, accent, fn, description, clinical) {
  return Object.freeze({ id, name, shortName, layer, geometry, parent, accent, function: fn, description, clinical });
}

export const heartStructures = Object.freeze([
  entry('heart', 'Heart (organ)', 'Heart', 'muscles', 'modeled', null, '#c05060',
    'Muscular pump for pulmonary and systemic circuits.',
    'Four chambers: right side to lungs, left side to body.',
    'Pump, valve, or conduction failure reduces circulation.'),
  entry('apex', 'Apex', 'Apex', 'chambers', 'modeled', 'heart', '#a04050',
    'Inferior tip formed mainly by the left ventricle.',
    'Points down and left; apical impulse on the chest wall.',
    'Displaced PMI can suggest enlargement.'),
  entry('base', 'Base', 'Base', 'chambers', 'modeled', 'heart', '#b07080',
    'Superior aspect where great vessels attach.',
    'Atria and vessel roots meet here.',
    'Surgical and catheter approaches reference the base.'),
  entry('ra', 'Right Atrium', 'RA', 'chambers', 'modeled', 'heart', '#b45868',
    'Receives deoxygenated blood via SVC/IVC.',
    'Empties through the tricuspid valve into the RV.',
    'Elevated RA pressure with right heart strain.'),
  entry('la', 'Left Atrium', 'LA', 'chambers', 'modeled', 'heart', '#b45868',
    'Receives oxygenated blood from pulmonary veins.',
    'Empties through the mitral valve into the LV.',
    'LA enlargement with mitral disease or AF risk.'),
  entry('rv', 'Right Ventricle', 'RV', 'chambers', 'modeled', 'heart', '#9a3545',
    'Pumps deoxygenated blood into the pulmonary trunk.',
    'Thinner wall than LV; lower lung resistance.',
    'Pulmonary hypertension strains the RV.'),
  entry('lv', 'Left Ventricle', 'LV', 'chambers', 'modeled', 'heart', '#8a2838',
    'Pumps oxygenated blood into the aorta.',
    'Thickest myocardium; highest pressure chamber.',
    'MI often damages LV wall and drops cardiac output.'),
  entry('septum', 'Interventricular Septum', 'Septum', 'septa', 'modeled', 'heart', '#e8a0b0',
    'Wall separating left and right ventricles.',
    'Keeps oxygenated and deoxygenated streams apart.',
    'Septal MI or VSD allows shunting.'),
  entry('tricuspid', 'Tricuspid Valve', 'Tricuspid', 'valves', 'modeled', 'heart', '#f0e080',
    'One-way door from RA to RV; open in diastole.',
    'Three leaflets prevent backflow in systole.',
    'Tricuspid regurgitation raises venous pressure.'),
  entry('mitral', 'Mitral (Bicuspid) Valve', 'Mitral', 'valves', 'modeled', 'heart', '#f0e080',
    'One-way door from LA to LV; open in diastole.',
    'Two leaflets; closes in systole during LV ejection.',
    'Mitral stenosis/regurgitation are common teaching cases.'),
  entry('aortic_valve', 'Aortic Valve', 'Aortic V.', 'valves', 'modeled', 'heart', '#f0e080',
    'Opens in systole for LV ejection into the aorta.',
    'Three semilunar cusps; closes in diastole.',
    'Aortic stenosis limits stroke volume.'),
  entry('pulm_valve', 'Pulmonary Valve', 'Pulm. V.', 'valves', 'modeled', 'heart', '#f0e080',
    'Opens in systole for RV ejection to lungs.',
    'Semilunar valve at the pulmonary trunk entrance.',
    'Pulmonary stenosis appears in congenital teaching.'),
  entry('papillary', 'Papillary Muscles and Chordae', 'Papillary', 'papillary', 'modeled', 'heart', '#c87878',
    'Anchor AV valve leaflets against prolapse.',
    'Simplified chordae tether leaflets to papillary tips.',
    'Papillary rupture after MI causes severe MR.'),
  entry('aorta', 'Aorta (asc / arch / desc)', 'Aorta', 'arteries', 'modeled', 'heart', '#ff3344',
    'Main systemic artery from LV to body.',
    'Approximate ascending, arch, and descending segments.',
    'Aneurysm or dissection is a surgical emergency.'),
  entry('pulm_trunk', 'Pulmonary Trunk + R/L PA', 'Pulm. Art.', 'arteries', 'modeled', 'heart', '#7080b0',
    'Carries deoxygenated blood from RV to both lungs.',
    'Trunk bifurcates into right and left PAs.',
    'Pulmonary embolism blocks these pathways.'),
  entry('svc_ivc', 'SVC and IVC', 'Vena Cava', 'veins', 'modeled', 'heart', '#4080d0',
    'Return deoxygenated blood from body to RA.',
    'SVC (upper body) and IVC (lower body).',
    'Central lines often use the SVC approach.'),
  entry('pulm_veins', 'Pulmonary Veins', 'Pulm. Veins', 'veins', 'modeled', 'heart', '#e06070',
    'Return oxygenated blood from lungs to LA.',
    'Grouped teaching set (not four named veins).',
    'AF ablation often targets pulmonary vein ostia.'),
  entry('coronary', 'Coronary Arteries (simplified)', 'Coronary', 'coronary', 'modeled', 'heart', '#ff5566',
    'Supply the myocardium with oxygenated blood.',
    'Simplified epicardial loops for teaching.',
    'Coronary occlusion causes MI — highlight in crisis.'),
  entry('sa_node', 'SA Node', 'SA Node', 'conduction', 'modeled', 'heart', '#ffd060',
    'Primary pacemaker of a healthy heartbeat.',
    'Near the SVC-RA junction in this model.',
    'Sinus node dysfunction causes slow/irregular rates.'),
  entry('av_node', 'AV Node', 'AV Node', 'conduction', 'modeled', 'heart', '#ffd060',
    'Delays impulse so atria empty before ventricles fire.',
    'Gate between atrial and ventricular conduction.',
    'AV block slows or stops ventricular activation.'),
  entry('his_purkinje', 'His Bundle to Purkinje', 'His-Purkinje', 'conduction', 'modeled', 'heart', '#ffc040',
    'Rapidly spreads impulse through both ventricles.',
    'Gold path: SA to AV to His to bundles to Purkinje.',
    'Bundle branch blocks change ECG shape.'),
  entry('lung_l', 'Left Lung (O2 exchange)', 'L Lung', 'lungs', 'modeled', null, '#d48888',
    'Gas exchange — CO2 out, O2 in.',
    'Part of the pulmonary loop in Corvane.',
    'Lung disease lowers SpO2 even with a healthy pump.'),
  entry('lung_r', 'Right Lung (O2 exchange)', 'R Lung', 'lungs', 'modeled', null, '#d48888',
    'Gas exchange — CO2 out, O2 in.',
    'Particles turn redder after the lung bed.',
    'PE or pneumonia impair oxygenation here.'),
  entry('atrial_septum', 'Atrial Septum', 'Atrial Septum', 'septa', 'schematic', 'heart', '#e8b0c0',
    'Separates left and right atria.',
    'Schematic — not fully meshed yet.',
    'ASD allows atrial shunting.'),
  entry('fossa_ovalis', 'Fossa Ovalis', 'Fossa Ovalis', 'septa', 'schematic', 'atrial_septum', '#d4a0b0',
    'Remnant of fetal foramen ovale.',
    'Coming / schematic landmark.',
    'PFO can allow paradoxical emboli rarely.'),
  entry('coronary_sinus', 'Coronary Sinus', 'Cor. Sinus', 'veins', 'schematic', 'heart', '#5070a0',
    'Collects myocardial venous blood into RA.',
    'Coming / schematic.',
    'Access route in some EP procedures.'),
]);

export const layerLabels = Object.freeze([
  ['chambers', 'Chambers'],
  ['muscles', 'Myocardium'],
  ['septa', 'Septa'],
  ['valves', 'Valves'],
  ['arteries', 'Arteries'],
  ['veins', 'Veins'],
  ['conduction', 'Conduction'],
  ['coronary', 'Coronary'],
  ['papillary', 'Papillary / Chordae'],
  ['lungs', 'Lungs'],
  ['blood', 'Blood flow'],
  ['labels', 'Labels'],
].map(([id, label]) => Object.freeze({ id, label })));

/** Layer id -> visible; all twelve on. */
export function defaultLayerVisibility() {
  return Object.fromEntries(layerLabels.map((layer) => [layer.id, true]));
}

const byId = new Map(heartStructures.map((s) => [s.id, s]));

/** The structure with that id, or null. */
export function findStructure(id) {
  return byId.get(id) ?? null;
}

/**
 * Structures whose name, short name, layer id or id contain the trimmed, lower-cased query, in list order;
 * an empty (or missing) query gives them all. The teaching texts are never searched.
 */
export function searchStructures(query) {
  const q = String(query ?? '').trim().toLowerCase();
  if (!q) return [...heartStructures];
  return heartStructures.filter((s) => [s.name, s.shortName, s.layer, s.id].some((field) => field.toLowerCase().includes(q)));
}
