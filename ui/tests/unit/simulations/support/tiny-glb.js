// A GLB file (glTF 2.0) made by hand: one triangle per named mesh, no materials or textures.

/** @param {Array<{ name: string, offset: [number, number, number], size: number }>} meshes */
export function tinyGlb(meshes) {
  const triangle = (s) => [0, 0, 0, s, 0, 0, 0, s, s / 2];
  const floats = new Float32Array(meshes.flatMap((m) => triangle(m.size)));
  const json = {
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: meshes.map((_, i) => i) }],
    nodes: meshes.map((m, i) => ({ name: m.name, mesh: i, translation: m.offset })),
    meshes: meshes.map((m, i) => ({ name: m.name, primitives: [{ attributes: { POSITION: i } }] })),
    accessors: meshes.map((m, i) => ({
      bufferView: i, componentType: 5126, count: 3, type: 'VEC3', min: [0, 0, 0], max: [m.size, m.size, m.size / 2],
    })),
    bufferViews: meshes.map((_, i) => ({ buffer: 0, byteOffset: i * 36, byteLength: 36 })),
    buffers: [{ byteLength: floats.byteLength }],
  };
  const pad = (bytes, fill) => {
    const padded = new Uint8Array(Math.ceil(bytes.length / 4) * 4).fill(fill);
    padded.set(bytes);
    return padded;
  };
  const jsonChunk = pad(new TextEncoder().encode(JSON.stringify(json)), 0x20);
  const binChunk = pad(new Uint8Array(floats.buffer), 0);
  const total = 12 + 8 + jsonChunk.length + 8 + binChunk.length;
  const out = new DataView(new ArrayBuffer(total));
  out.setUint32(0, 0x46546c67, true); // "glTF"
  out.setUint32(4, 2, true);
  out.setUint32(8, total, true);
  out.setUint32(12, jsonChunk.length, true);
  out.setUint32(16, 0x4e4f534a, true); // "JSON"
  new Uint8Array(out.buffer, 20, jsonChunk.length).set(jsonChunk);
  out.setUint32(20 + jsonChunk.length, binChunk.length, true);
  out.setUint32(24 + jsonChunk.length, 0x004e4942, true); // "BIN"
  new Uint8Array(out.buffer, 28 + jsonChunk.length, binChunk.length).set(binChunk);
  return out.buffer;
}
