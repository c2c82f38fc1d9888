// The procedural heart: chambers, valves, conduction system, coronaries and lungs built from simple
// shapes (the great vessels and flow paths are in heart-vessels.js, the shared pieces in
// heart-parts.js). Every selectable object is tagged with its structure id and layer. Needs
// three.js but no WebGL.
import {
  BoxGeometry, CatmullRomCurve3, ConeGeometry, DoubleSide, FrontSide, Group, LineCurve3, Mesh, MeshBasicMaterial,
  MeshPhysicalMaterial, MeshStandardMaterial, Plane, SphereGeometry, TorusGeometry, TubeGeometry, Vector3,
} from 'three';
import {
  buildValve, glassMaterial, guideLine, lungGeometry, setValveOpening, shadowed, structureLabel, tagStructure, tubeAlong,
  v3, vesselMaterial,
} from './heart-parts.js';

function heartMaterials() {
  const physical = (settings) => new MeshPhysicalMaterial({ transparent: settings.opacity !== undefined, ...settings });
  const standard = (settings) => new MeshStandardMaterial({ transparent: settings.opacity !== undefined, ...settings });
  return {
    ventricle: glassMaterial(0x8a2838, 0.4),
    atrium: glassMaterial(0xb45868, 0.46),
    cavity: physical({ color: 0x5a1828, roughness: 0.55, metalness: 0, opacity: 0.26, transmission: 0.12, side: FrontSide }),
    septum: physical({ color: 0xe8a0b0, roughness: 0.45, metalness: 0.02, opacity: 0.74, transmission: 0.22, thickness: 0.2 }),
    valve: standard({ color: 0xf0e080, roughness: 0.35, metalness: 0.08, emissive: 0x3a3010, emissiveIntensity: 0.1 }),
    lung: physical({
      color: 0xd4a090, roughness: 0.65, metalness: 0.02, opacity: 0.55, transmission: 0.35, thickness: 0.8,
      emissive: 0x3a2018, emissiveIntensity: 0.05, side: DoubleSide,
    }),
    baseRing: new MeshBasicMaterial({ color: 0xb07080, transparent: true, opacity: 0.35 }),
    papillary: standard({ color: 0x8a3038, roughness: 0.55 }),
    chorda: standard({ color: 0xe8d8c0, roughness: 0.4, opacity: 0.85 }),
    node: standard({ color: 0xffd060, emissive: 0xffa020, emissiveIntensity: 0.7, roughness: 0.35 }),
    path: standard({ color: 0xffc040, emissive: 0xff8800, emissiveIntensity: 0.4, opacity: 0.85 }),
    pulse: standard({ color: 0xffee88, emissive: 0xffcc00, emissiveIntensity: 1.2, opacity: 0.95 }),
    coronary: Object.assign(vesselMaterial(0xff4455, 0.9), { emissiveIntensity: 0.18 }),
  };
}

// [key, structure id, radius, width × height segments, position, scale, material, cavity radius, cavity segments]
const chamberTable = [
  ['ra', 0.48, [0.52, 0.58, 0.1], [1.05, 0.9, 0.92], 'atrium', 0.32, [32, 24]],
  ['la', 0.46, [-0.5, 0.56, 0.08], [1, 0.88, 0.9], 'atrium', 0.3, [32, 24]],
  ['rv', 0.68, [0.36, -0.18, 0.04], [1.02, 1.22, 0.92], 'ventricle', 0.42, [36, 28]],
  ['lv', 0.76, [-0.3, -0.26, 0.02], [1.1, 1.38, 0.98], 'ventricle', 0.48, [36, 28]],
];

// [name, id, leaflets, radius, opens in systole, position, rotation about x]
const valveTable = [
  ['Aortic Valve', 'aortic_valve', 3, 0.15, true, [-0.14, 0.52, 0.32], Math.PI / 2.4],
  ['Mitral Valve', 'mitral', 2, 0.14, false, [-0.34, 0.2, 0.12], Math.PI / 2],
  ['Tricuspid Valve', 'tricuspid', 3, 0.135, false, [0.4, 0.22, 0.12], Math.PI / 2],
  ['Pulmonary Valve', 'pulm_valve', 3, 0.125, true, [0.18, 0.5, 0.3], Math.PI / 2.5],
];

const papillaryPairs = [
  [[-0.28, -0.55, 0.05], [-0.32, 0.05, 0.1]],
  [[-0.4, -0.5, -0.05], [-0.36, 0.08, 0.05]],
  [[0.32, -0.45, 0.05], [0.38, 0.08, 0.1]],
  [[0.42, -0.42, -0.05], [0.42, 0.1, 0.05]],
];

const conductionPathPoints = [
  [0.72, 0.72, 0.15], [0.45, 0.55, 0.12], [0.08, 0.28, 0.12], [0.05, 0.05, 0.08], [0.02, -0.25, 0.05],
  [-0.25, -0.55, 0.02], [-0.35, -0.95, 0], [0.05, -0.25, 0.05], [0.28, -0.55, 0.02], [0.22, -0.95, 0],
];
const conductionPulsePoints = [[0.72, 0.72, 0.15], [0.45, 0.55, 0.12], [0.08, 0.28, 0.12], [0.02, -0.35, 0.04], [-0.2, -0.7, 0], [0.18, -0.7, 0]];

const coronaryTubes = [
  [0.028, [[-0.12, 0.48, 0.35], [-0.35, 0.2, 0.55], [-0.45, -0.2, 0.45], [-0.35, -0.7, 0.25], [-0.15, -1.05, 0.1]]],
  [0.026, [[-0.05, 0.5, 0.35], [0.35, 0.35, 0.5], [0.55, 0, 0.4], [0.45, -0.45, 0.3], [0.2, -0.9, 0.15]]],
];

// [structure, text, anchor, label position, colour, layer]
export const labelTable = [
  ['ra', 'RIGHT ATRIUM', [0.52, 0.68, 0.1], [1.55, 1.35, 0.5], '#d4a090', 'chambers'],
  ['la', 'LEFT ATRIUM', [-0.5, 0.66, 0.08], [-1.55, 1.3, 0.45], '#d4a090', 'chambers'],
  ['rv', 'RIGHT VENTRICLE', [0.48, -0.1, 0.2], [1.65, -0.7, 0.55], '#c06070', 'chambers'],
  ['lv', 'LEFT VENTRICLE', [-0.42, -0.2, 0.2], [-1.65, -0.85, 0.5], '#a04050', 'chambers'],
  ['apex', 'APEX', [-0.06, -1.2, 0], [-0.2, -2, 0.4], '#a04050', 'chambers'],
  ['septum', 'SEPTUM', [0.04, 0.15, 0.48], [0.15, 1.55, 1.1], '#e8a0b0', 'septa'],
  ['aortic_valve', 'AORTIC VALVE', [-0.14, 0.52, 0.32], [-0.9, 1.45, 0.85], '#f0e080', 'valves'],
  ['mitral', 'MITRAL VALVE', [-0.34, 0.2, 0.12], [-1.75, 0.25, 0.75], '#f0e080', 'valves'],
  ['tricuspid', 'TRICUSPID VALVE', [0.4, 0.22, 0.12], [1.8, 0.3, 0.7], '#f0e080', 'valves'],
  ['pulm_valve', 'PULMONARY VALVE', [0.18, 0.5, 0.3], [1.05, 1.4, 0.8], '#f0e080', 'valves'],
  ['aorta', 'AORTA', [0.2, 1.55, 0.15], [1.1, 2.2, 0.4], '#ff4455', 'arteries'],
  ['svc_ivc', 'VENA CAVA', [0.75, 0.2, 0.1], [1.95, 0.9, 0.35], '#4080d0', 'veins'],
  ['pulm_trunk', 'PULMONARY ART.', [0.1, 1.1, 0.25], [0.2, 2.05, 0.55], '#7080b0', 'arteries'],
  ['pulm_veins', 'PULMONARY VEINS', [-1.2, 0.45, 0.15], [-2, -0.15, 0.55], '#e06070', 'veins'],
  ['sa_node', 'SA NODE', [0.72, 0.72, 0.15], [1.9, 1.7, 0.5], '#ffd060', 'conduction'],
  ['av_node', 'AV NODE', [0.08, 0.28, 0.12], [-1.4, 0.9, 0.9], '#ffd060', 'conduction'],
  ['his_purkinje', 'HIS-PURKINJE', [0.02, -0.4, 0.05], [1.5, -1.4, 0.7], '#ffc040', 'conduction'],
  ['coronary', 'CORONARY', [-0.35, 0, 0.5], [-1.8, -0.4, 1], '#ff5566', 'coronary'],
  ['lung_l', 'LEFT LUNG (O2)', [-2.35, 0.8, 0], [-3.2, 1.55, 0.3], '#d48888', 'lungs'],
  ['lung_r', 'RIGHT LUNG (O2)', [2.35, 0.8, 0], [3.2, 1.55, 0.3], '#d48888', 'lungs'],
];

function buildChambers(bulk, materials, structureMap, pulseTargets) {
  for (const [id, radius, position, scale, kind, cavityRadius, cavitySegments] of chamberTable) {
    const chamber = shadowed(new Mesh(new SphereGeometry(radius, 48, 36), materials[kind].clone()));
    chamber.position.set(...position);
    chamber.scale.set(...scale);
    tagStructure(chamber, id, 'chambers');
    const cavity = shadowed(new Mesh(new SphereGeometry(cavityRadius, ...cavitySegments), materials.cavity.clone()));
    cavity.position.set(...position);
    cavity.scale.set(...scale);
    bulk.add(chamber, cavity);
    structureMap.set(id, chamber);
    pulseTargets.push(chamber);
  }
  const apex = shadowed(new Mesh(new ConeGeometry(0.46, 0.82, 32), materials.ventricle.clone()));
  apex.position.set(-0.06, -1.22, 0);
  apex.rotation.x = Math.PI;
  tagStructure(apex, 'apex', 'chambers');
  const base = shadowed(new Mesh(new TorusGeometry(0.55, 0.018, 8, 32), materials.baseRing));
  base.position.set(0.02, 0.75, 0.05);
  base.rotation.x = Math.PI / 2;
  tagStructure(base, 'base', 'chambers');
  const septum = shadowed(new Mesh(new BoxGeometry(0.05, 1.7, 0.85), materials.septum));
  septum.position.set(0.04, -0.05, 0);
  tagStructure(septum, 'septum', 'septa');
  bulk.add(apex, base, septum);
  structureMap.set('apex', apex).set('base', base).set('septum', septum);
  pulseTargets.push(apex);
  return septum;
}

function buildPapillary(materials) {
  const group = tagStructure(new Group(), 'papillary', 'papillary');
  const muscleShape = new ConeGeometry(0.06, 0.22, 8);
  for (const [basePoint, tipPoint] of papillaryPairs) {
    const base = v3(basePoint);
    const tip = v3(tipPoint);
    const muscle = shadowed(new Mesh(muscleShape, materials.papillary));
    muscle.position.copy(base);
    muscle.lookAt(tip); // before it has a parent, so local and world coordinates agree
    muscle.rotateX(Math.PI / 2);
    const chordStart = base.clone().lerp(tip, 0.15);
    const chorda = shadowed(new Mesh(new TubeGeometry(new LineCurve3(chordStart, tip), 4, 0.008, 6, false), materials.chorda));
    group.add(muscle, chorda);
  }
  return group;
}

function buildConduction(materials, structureMap) {
  const group = tagStructure(new Group(), 'his_purkinje', 'conduction');
  const sa = shadowed(new Mesh(new SphereGeometry(0.07, 12, 10), materials.node));
  sa.position.set(0.72, 0.72, 0.15);
  tagStructure(sa, 'sa_node', 'conduction');
  const av = shadowed(new Mesh(new SphereGeometry(0.055, 12, 10), materials.node.clone()));
  av.position.set(0.08, 0.28, 0.12);
  tagStructure(av, 'av_node', 'conduction');
  const path = tubeAlong(conductionPathPoints, 0.022, materials.path);
  const pulse = shadowed(new Mesh(new SphereGeometry(0.09, 12, 10), materials.pulse));
  group.add(sa, av, path, pulse);
  structureMap.set('sa_node', sa).set('av_node', av).set('his_purkinje', group);
  const curve = new CatmullRomCurve3(conductionPulsePoints.map(v3), false, 'catmullrom', 0.35);
  return { group, pulse, curve, parts: [sa, av, path] };
}

function buildCoronaries(materials, structureMap) {
  const group = tagStructure(new Group(), 'coronary', 'coronary');
  coronaryTubes.forEach(([radius, points], i) => {
    group.add(tubeAlong(points, radius, i === 0 ? materials.coronary : materials.coronary.clone()));
  });
  structureMap.set('coronary', group);
  return group;
}

function buildLungs(materials, structureMap, random) {
  const bedShape = new SphereGeometry(0.12, 10, 8);
  const lungs = [];
  const beds = [];
  for (const [id, x, material] of [['lung_l', -2.35, materials.lung], ['lung_r', 2.35, materials.lung.clone()]]) {
    const lung = shadowed(new Mesh(lungGeometry(), material));
    lung.position.set(x, 0.35, -0.15);
    tagStructure(lung, id, 'lungs');
    for (let i = 0; i < 7; i++) {
      const bedMaterial = materials.lung.clone();
      bedMaterial.color.set(0xc07070);
      bedMaterial.emissive.set(0x401010);
      bedMaterial.opacity = 0.7;
      const bed = shadowed(new Mesh(bedShape, bedMaterial));
      bed.position.set((random() - 0.5) * 0.9, (random() - 0.5) * 1.4, (random() - 0.5) * 0.4);
      lung.add(bed);
      beds.push(bed);
    }
    structureMap.set(id, lung);
    lungs.push(lung);
  }
  return { lungs, beds };
}

function buildLabels(labelGroup, lineGroup, doc) {
  return labelTable.map(([id, text, anchorAt, labelAt, color, layer]) => {
    const anchor = v3(anchorAt);
    const offset = v3(labelAt);
    const object = structureLabel(text, color, id, doc);
    object.position.copy(offset);
    labelGroup.add(object);
    const line = guideLine(lineGroup, anchor, offset, color);
    return { id, object, anchor: anchor.clone(), offset: offset.clone(), line, layer };
  });
}

/**
 * Builds the heart and lungs (the caller adds the anatomy group to its scene); labels go into
 * labelGroup and their guide lines into lineGroup.
 * options.document makes the label elements (default the page's document); options.random places the lung beds.
 * @returns {{ anatomy: Group, pick: object }}
 */
export function buildProceduralHeart(scene, labelGroup, lineGroup, options = {}) {
  const doc = options.document ?? globalThis.document;
  const random = options.random ?? Math.random;
  const materials = heartMaterials();
  const structureMap = new Map();
  const pulseTargets = [];

  const bulk = new Group();
  bulk.name = 'procedural_bulk';
  const septum = buildChambers(bulk, materials, structureMap, pulseTargets);
  const valves = valveTable.map(([name, id, leaflets, radius, systolic, position, turn]) => {
    const valve = buildValve(name, id, leaflets, radius, systolic, materials.valve);
    valve.group.position.set(...position);
    valve.group.rotation.x = turn;
    setValveOpening(valve, systolic ? 0 : 0.85);
    bulk.add(valve.group);
    structureMap.set(id, valve.group);
    return valve;
  });
  const papillary = buildPapillary(materials);
  bulk.add(papillary);
  structureMap.set('papillary', papillary);

  const conduction = buildConduction(materials, structureMap);
  const coronaryGroup = buildCoronaries(materials, structureMap);

  const heart = tagStructure(new Group(), 'heart', 'muscles');
  heart.position.set(0, 0.1, 0);
  heart.add(bulk, conduction.group, coronaryGroup);
  Object.assign(heart.userData, { pulseTargets, valveAssemblies: valves, septum, proceduralBulk: bulk });
  structureMap.set('heart', heart);

  const { lungs, beds } = buildLungs(materials, structureMap, random);
  const anatomy = new Group();
  anatomy.name = 'anatomy';
  anatomy.add(heart, ...lungs);
  Object.assign(anatomy.userData, { lungs, lungBeds: beds, heart });

  const pick = {
    structureMap,
    labels: buildLabels(labelGroup, lineGroup, doc),
    conductionCurve: conduction.curve,
    conductionPulse: conduction.pulse,
    conductionParts: conduction.parts,
    coronaryGroup,
    arrows: null,
    clipPlane: new Plane(new Vector3(-1, 0.05, 0.12).normalize(), 0.05),
    basePositions: new Map(),
  };
  return { anatomy, pick };
}
