import { test } from 'node:test';
import assert from 'node:assert/strict';

import { showAlarm, updateAlarmBanner } from '../../../src/features/simulations/alarm-display.js';

function stubRoot(ids) {
  const elements = new Map(ids.map((id) => {
    const classes = new Set();
    return [id, {
      id, textContent: '', hidden: true,
      classes,
      classList: { toggle: (name, on) => (on ? classes.add(name) : classes.delete(name)) },
    }];
  }));
  return { elements, getElementById: (id) => elements.get(id) ?? null };
}

const allIds = ['cvStabilityPill', 'cvSyncPill', 'cvStabDot', 'cvSyncDot', 'cvReadyPill', 'cvLiveTag', 'circPhaseTag', 'cvStage', 'circAlarmBanner', 'circAlarmText'];
const classesOf = (root) => Object.fromEntries([...root.elements].map(([id, el]) => [id, [...el.classes].sort().join(' ')]));

test('the alarm turns every pill, dot and tag and shows the banner; clearing turns them back', () => {
  const root = stubRoot(allIds);
  showAlarm(root, true, '⚠ WARNING: Abnormal rhythm — Irregular heartbeat');
  assert.deepEqual(classesOf(root), {
    cvStabilityPill: 'warn', cvSyncPill: 'warn', cvStabDot: 'warn', cvSyncDot: 'warn',
    cvReadyPill: 'alarm', cvLiveTag: 'alarm', circPhaseTag: 'alarm', cvStage: 'alarm', circAlarmBanner: '', circAlarmText: '',
  });
  const text = (id) => root.elements.get(id).textContent;
  assert.deepEqual([text('cvReadyPill'), text('cvLiveTag'), text('circAlarmText'), root.elements.get('circAlarmBanner').hidden],
    ['WARNING', '● ALARM', '⚠ WARNING: Abnormal rhythm — Irregular heartbeat', false]);

  updateAlarmBanner(root);
  assert.deepEqual(Object.values(classesOf(root)).filter(Boolean), ['ok']);
  assert.equal(root.elements.get('cvStabDot').classes.has('ok'), true);
  assert.deepEqual([text('cvReadyPill'), text('cvLiveTag'), root.elements.get('circAlarmBanner').hidden], ['READY', '● LIVE', true]);
});

test('missing elements are skipped', () => {
  assert.doesNotThrow(() => showAlarm(stubRoot(['cvReadyPill']), true, 'x'));
  assert.doesNotThrow(() => updateAlarmBanner(stubRoot([])));
  assert.doesNotThrow(() => updateAlarmBanner(null));
});
