import { test } from 'node:test';
import assert from 'node:assert/strict';

import { eagerThreeChunks } from '../../../build/lazy-three.js';

const three = '/app/ui/node_modules/three/build/three.core.js';
const chunk = (fileName, { isEntry = false, imports = [], moduleIds = [] } = {}) => [
  fileName,
  { type: 'chunk', fileName, isEntry, imports, moduleIds },
];

test('three.js is found in the entry chunk and in chunks it imports statically, not in lazy ones', () => {
  const cases = [
    ['lazy only', [chunk('index.js', { isEntry: true, moduleIds: ['/src/main.js'] }), chunk('sim.js', { moduleIds: [three] })], []],
    ['in the entry', [chunk('index.js', { isEntry: true, moduleIds: ['/src/main.js', three] })], ['index.js']],
    [
      'through a static import',
      [chunk('index.js', { isEntry: true, imports: ['shared.js'] }), chunk('shared.js', { imports: ['deep.js'] }), chunk('deep.js', { moduleIds: [three] })],
      ['deep.js'],
    ],
    ['another package named like it', [chunk('index.js', { isEntry: true, moduleIds: ['/node_modules/three-stdlib/x.js'] })], []],
  ];
  for (const [name, chunks, expected] of cases) {
    const bundle = Object.fromEntries([...chunks, ['index.css', { type: 'asset' }]]);
    assert.deepEqual(eagerThreeChunks(bundle).map((f) => f.chunk), expected, name);
  }
});
