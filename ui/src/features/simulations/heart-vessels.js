// The great vessels around the procedural heart and the six flow paths the blood particles follow,
// with their arrows. Needs three.js but no WebGL.
import { ConeGeometry, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial, Vector3 } from 'three';
import { tagStructure, tubeAlong, vesselMaterial } from './heart-parts.js';

// [name, radius, points, material key, tag] in flow-path order where a flow path; the SVC is extra.
const veinColor = 0x4080d0;

export const flowPathColors = ['#4080d0', '#5a7aa8', '#7080b0', '#e09090', '#e06070', '#ff3344'];

/**
 * Adds the great vessels, the six flow-path tubes and the flow arrows to the scene and enters
 * aorta, pulm_trunk, svc_ivc (the inferior vena cava) and pulm_veins into the structure map.
 * @returns {{ curves: object[], colors: string[], lungCurveIndex: number, arrows: Group, tubes: Mesh[] }}
 */
export function buildVessels(scene, structureMap) {
  const vein = vesselMaterial(veinColor, 0.75);
  const ivc = tagStructure(tubeAlong([[2.8, -1.6, 0.2], [1.6, -1.4, 0.15], [0.9, -0.85, 0.12], [0.85, 0.05, 0.12], [0.65, 0.45, 0.12]], 0.11, vein), 'svc_ivc', 'veins');
  const svc = tagStructure(tubeAlong([[0.55, 1.8, 0.1], [0.6, 1.2, 0.12], [0.62, 0.7, 0.12]], 0.09, vein.clone()), 'svc_ivc', 'veins');
  const rightHeart = tubeAlong([[0.55, 0.5, 0.1], [0.42, 0.25, 0.12], [0.38, -0.05, 0.08], [0.22, 0.35, 0.25], [0.15, 0.55, 0.28]], 0.07, vein.clone());
  const trunk = tagStructure(tubeAlong([
    [0.15, 0.55, 0.28], [0.05, 1.05, 0.2], [-0.9, 1.15, 0.05], [-2, 0.85, -0.05], [-2.35, 0.45, -0.1], [-2.2, 0.1, 0],
    [0.05, 1.05, 0.2], [1, 1.15, 0.05], [2, 0.85, -0.05], [2.35, 0.45, -0.1], [2.2, 0.1, 0],
  ], 0.075, vesselMaterial(0x7080b0, 0.72)), 'pulm_trunk', 'arteries');
  const lungLoop = tubeAlong([
    [-2.2, 0.15, 0], [-2.5, 0.55, -0.15], [-2.15, 1, 0.05], [-2.4, 0.35, 0.1], [2.2, 0.15, 0], [2.5, 0.55, -0.15], [2.15, 1, 0.05], [2.4, 0.35, 0.1],
  ], 0.045, new MeshStandardMaterial({ color: 0xc87878, roughness: 0.45, transparent: true, opacity: 0.55, emissive: 0x502020, emissiveIntensity: 0.15 }));
  const pulmVeins = tagStructure(tubeAlong([
    [-2.15, 0.35, 0.05], [-1.4, 0.45, 0.12], [-0.85, 0.5, 0.1], [-0.52, 0.55, 0.08], [2.15, 0.35, 0.05], [0.2, 0.7, 0.2], [-0.35, 0.55, 0.1],
  ], 0.065, vesselMaterial(0xe06070, 0.75)), 'pulm_veins', 'veins');
  const aorta = tagStructure(tubeAlong([
    [-0.45, 0.45, 0.08], [-0.32, 0.15, 0.1], [-0.28, -0.2, 0.05], [-0.14, 0.45, 0.28], [0.05, 1.25, 0.2], [0.55, 1.65, 0.08],
    [1.6, 1.45, -0.05], [2.6, 0.5, -0.1], [2.9, -0.9, 0.05], [2.4, -1.7, 0.15],
  ], 0.12, vesselMaterial(0xff3344, 0.78)), 'aorta', 'arteries');
  const tubes = [ivc, svc, rightHeart, trunk, lungLoop, pulmVeins, aorta];
  scene.add(...tubes);
  structureMap.set('aorta', aorta).set('pulm_trunk', trunk).set('svc_ivc', ivc).set('pulm_veins', pulmVeins);

  const paths = [ivc, rightHeart, trunk, lungLoop, pulmVeins, aorta];
  const curves = paths.map((mesh) => mesh.userData.curve);
  const lungCurveIndex = 3;
  const arrows = new Group();
  arrows.name = 'flow_arrows';
  const arrowShape = new ConeGeometry(0.055, 0.14, 6);
  const up = new Vector3(0, 1, 0);
  curves.forEach((curve, i) => {
    if (i === lungCurveIndex) return;
    const material = new MeshBasicMaterial({ color: flowPathColors[i], transparent: true, opacity: 0.55 });
    for (const u of [0.25, 0.5, 0.75]) {
      const arrow = new Mesh(arrowShape, material);
      arrow.position.copy(curve.getPointAt(u));
      arrow.quaternion.setFromUnitVectors(up, curve.getTangentAt(u).normalize());
      arrows.add(arrow);
    }
  });
  scene.add(arrows);
  return { curves, colors: [...flowPathColors], lungCurveIndex, arrows, tubes };
}
