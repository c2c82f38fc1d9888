// The page's bridge calls as the browser's network events show them, for the benches that count
// or time them: the harness's page sends each call as one request to /__tessary/invoke.

/**
 * Watches the page's bridge calls. `take()` answers the calls finished since the last take
 * ({what, ms, sentAt}: the command and its statements, the round trip, and the wall-clock time
 * in ms at which the page sent it); `idle()` waits until no call has been under way for a quarter
 * of a second.
 * @param {import('playwright-core').Page} page
 */
export async function watchBridge(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  const open = new Map();
  let finished = [];
  let lastChange = performance.now();
  cdp.on('Network.requestWillBeSent', (event) => {
    if (!event.request.url.endsWith('/__tessary/invoke')) return;
    let what = '';
    try {
      const { cmd, args } = JSON.parse(event.request.postData);
      what = `${cmd} ${args?.query ?? (args?.statements ?? []).map((s) => s.query).join('; ')}`;
    } catch {
      what = 'unreadable request';
    }
    open.set(event.requestId, { what, start: event.timestamp, sentAt: event.wallTime * 1000 });
    lastChange = performance.now();
  });
  const end = (event) => {
    const call = open.get(event.requestId);
    if (!call) return;
    open.delete(event.requestId);
    finished.push({ what: call.what, ms: (event.timestamp - call.start) * 1000, sentAt: call.sentAt });
    lastChange = performance.now();
  };
  cdp.on('Network.loadingFinished', end);
  cdp.on('Network.loadingFailed', end);
  return {
    take() {
      const calls = finished;
      finished = [];
      return calls;
    },
    async idle() {
      while (open.size > 0 || performance.now() - lastChange < 250) await new Promise((resolve) => setTimeout(resolve, 50));
    },
  };
}
