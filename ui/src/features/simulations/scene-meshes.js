// Walking a three.js object tree for its meshes and their materials, for the heart's scene and beat.

/** A mesh's materials as an array, whether it has one or several. */
export const materialsOf = (mesh) => (Array.isArray(mesh.material) ? mesh.material : [mesh.material]);

/** Every mesh below the roots (each may be null), the roots included. */
export function meshesUnder(...roots) {
  const meshes = [];
  for (const root of roots) root?.traverse((o) => { if (o.isMesh) meshes.push(o); });
  return meshes;
}
