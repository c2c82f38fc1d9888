// What the circulation lab saves: the current readings as JSON and a screenshot of the heart. Both are
// downloads; the desktop window picks the folder and never overwrites.

/** Starts a download of a URL under a file name. */
function download(url, fileName) {
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

/** Saves the lab's state `s` (see circulation-page.js) with the controls' `params` as a JSON file. */
export function exportLabData(s, params) {
  const data = {
    module: 'CORVANE_V2.7',
    exportedAt: new Date().toISOString(),
    heartRate: s.lastHeartRate,
    params,
    telemetry: s.lastTelemetry ?? null,
    experiment: s.crisis.experiment,
    arrested: s.crisis.arrested,
  };
  const url = URL.createObjectURL(new Blob([JSON.stringify(data, null, 2)], { type: 'application/json' }));
  download(url, `tessary-corvane-${Date.now()}.json`);
  // Revoking at once can cancel the download before the web view has read the data.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

/** Saves the heart's picture as a PNG; nothing happens while the viewer is still loading. */
export function saveScreenshot(viewer) {
  const url = viewer?.screenshot();
  if (url) download(url, `tessary-heart-${Date.now()}.png`);
}
