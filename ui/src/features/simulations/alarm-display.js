// The circulation lab's alarm display: pills, dots, tags and the banner over the heart.
// Works on any root with getElementById (the page's document, or a stub in tests); missing elements are skipped.

const warnIds = ['cvStabilityPill', 'cvSyncPill', 'cvStabDot', 'cvSyncDot'];
const alarmIds = ['cvReadyPill', 'cvLiveTag', 'circPhaseTag', 'cvStage'];

function each(root, ids, fn) {
  for (const id of ids) {
    const el = root?.getElementById?.(id);
    if (el) fn(el);
  }
}

function setText(root, id, text) {
  const el = root?.getElementById?.(id);
  if (el && el.textContent !== text) el.textContent = text;
}

/** Shows (alarm true, with its text) or clears the alarm display. */
export function showAlarm(root, alarm, text = '') {
  each(root, warnIds, (el) => el.classList.toggle('warn', alarm));
  each(root, ['cvStabDot'], (el) => el.classList.toggle('ok', !alarm));
  each(root, alarmIds, (el) => el.classList.toggle('alarm', alarm));
  setText(root, 'cvReadyPill', alarm ? 'WARNING' : 'READY');
  setText(root, 'cvLiveTag', alarm ? '● ALARM' : '● LIVE');
  each(root, ['circAlarmBanner'], (el) => { el.hidden = !alarm; });
  if (alarm) setText(root, 'circAlarmText', text);
}

/** The no-alarm side, used outside the frame (normal scenario start, reset to healthy). */
export function updateAlarmBanner(root = globalThis.document) {
  showAlarm(root, false);
}
