// Build check: three.js (about 190 KB compressed) belongs only to the simulation pages, which are
// loaded on demand. The build fails when the entry chunk, or a chunk it imports statically (and
// so loads at start-up), contains a three.js module.

const threeModule = /[\\/]node_modules[\\/]three[\\/]/;

/**
 * The names of the start-up chunks of a Rollup bundle that hold a three.js module, with one such
 * module each. Empty when three.js is only in chunks loaded by dynamic imports.
 * @param {Record<string, {type: string, isEntry?: boolean, imports?: string[], moduleIds?: string[], modules?: object}>} bundle
 * @returns {Array<{chunk: string, module: string}>}
 */
export function eagerThreeChunks(bundle) {
  const eager = new Set();
  const visit = (fileName) => {
    const chunk = bundle[fileName];
    if (!chunk || chunk.type !== 'chunk' || eager.has(fileName)) return;
    eager.add(fileName);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  for (const [fileName, chunk] of Object.entries(bundle)) if (chunk.type === 'chunk' && chunk.isEntry) visit(fileName);

  const found = [];
  for (const fileName of eager) {
    const chunk = bundle[fileName];
    const modules = chunk.moduleIds ?? Object.keys(chunk.modules ?? {});
    const three = modules.find((id) => threeModule.test(id));
    if (three) found.push({ chunk: fileName, module: three });
  }
  return found;
}

/** The Vite plugin that applies the check to every production build. */
export function keepThreeLazy() {
  return {
    name: 'tessary-keep-three-lazy',
    apply: 'build',
    generateBundle(_options, bundle) {
      const found = eagerThreeChunks(bundle);
      if (found.length > 0) {
        const list = found.map(({ chunk, module }) => `${chunk} (${module})`).join(', ');
        this.error(`three.js must load only with the simulation pages, but the start-up chunks hold it: ${list}`);
      }
    },
  };
}
