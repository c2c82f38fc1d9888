// Fitting an optional glTF heart into the viewer: size and centre it, tag its meshes by name,
// and give its materials the glassy look of the procedural heart. Mesh names are only ever used as tags.
import { Box3, MeshPhysicalMaterial, MeshStandardMaterial, Vector3 } from 'three';
import { tagStructure } from './heart-parts.js';

export const outsideModelUrl = '/models/heart/heart.glb';

// [words any of which the lower-cased name contains, structure (or a function of the name), layer (or a function)]
const tagRules = [
  [['myocardium'], () => 'heart', () => 'muscles'],
  [['aorta', 'coronary', 'pulmonary_artery'], (n) => (n.includes('coronary') ? 'coronary' : 'aorta'), (n) => (n.includes('coronary') ? 'coronary' : 'arteries')],
  [['svc', 'ivc', 'pulmonary_vein', 'vein'], () => 'svc_ivc', () => 'veins'],
  [['valve', 'leaflet', 'annulus'], () => 'aortic_valve', () => 'valves'],
  [['sa_node', 'av_node', 'his', 'purkinje', 'conduction'], () => 'his_purkinje', () => 'conduction'],
  [['septum'], () => 'septum', () => 'septa'],
  [['lumen', 'chamber'], () => 'lv', () => 'chambers'],
];

/** The structure and layer a mesh name is tagged with, or null for an untagged mesh. */
export function tagForName(name) {
  const n = String(name ?? '').toLowerCase();
  if (!n) return null;
  for (const [words, structure, layer] of tagRules) {
    if (words.some((w) => n.includes(w))) return { structureId: structure(n), layer: layer(n) };
  }
  return null;
}

const isRed = (color) => color && color.r > 0.3 && color.g < 0.2 && color.b < 0.2;

function upgradeMaterial(material, loadedName) {
  if (material?.isMeshPhysicalMaterial) {
    material.clearcoat = Math.max(material.clearcoat ?? 0, 0.35);
    material.clearcoatRoughness = Math.min(material.clearcoatRoughness || 0.35, 0.35);
    if (material.transmission > 0.05) {
      material.transparent = true;
      material.thickness = Math.max(material.thickness ?? 0, 0.6);
    }
    return material;
  }
  if (material?.isMeshStandardMaterial) {
    const copy = new MeshPhysicalMaterial();
    const physicalDefines = copy.defines;
    MeshStandardMaterial.prototype.copy.call(copy, material); // the standard fields only; keeps the physical shader
    copy.defines = physicalDefines;
    copy.clearcoat = 0.4;
    copy.clearcoatRoughness = 0.32;
    if (loadedName.includes('myocardium') || isRed(material.color)) {
      Object.assign(copy, { transparent: true, opacity: 0.58, transmission: 0.55, thickness: 0.7, ior: 1.4 });
      copy.roughness = Math.min(copy.roughness, 0.32);
    }
    material.dispose();
    return copy;
  }
  return material;
}

/**
 * Prepares a loaded model scene in place: largest extent 2.35, centred at the origin and raised by 0.06,
 * meshes tagged and their materials upgraded.
 * @returns {object[]} the tagged meshes
 */
export function prepareOutsideModel(root, { shadows }) {
  root.name = 'gltf_heart_primary';
  root.visible = true;
  root.updateMatrixWorld(true);
  const size = new Box3().setFromObject(root).getSize(new Vector3());
  root.scale.multiplyScalar(2.35 / Math.max(0.001, size.x, size.y, size.z));
  root.updateMatrixWorld(true);
  const centre = new Box3().setFromObject(root).getCenter(new Vector3());
  root.position.sub(centre);
  root.position.y += 0.06;
  const tagged = [];
  root.traverse((object) => {
    if (!object.isMesh) return;
    object.castShadow = shadows;
    object.receiveShadow = shadows;
    object.frustumCulled = true;
    const loadedName = String(object.name || object.parent?.name || '').toLowerCase();
    if (Array.isArray(object.material)) object.material = object.material.map((m) => upgradeMaterial(m, loadedName));
    else object.material = upgradeMaterial(object.material, loadedName);
    const tag = tagForName(loadedName);
    if (tag) {
      tagStructure(object, tag.structureId, tag.layer);
      tagged.push(object);
    }
  });
  return tagged;
}
