// What a browser context's pages said and what they failed to load, kept so that a failing test
// can tell its cause: console errors and warnings, uncaught page errors, native dialogs (a click
// sent while one is open never reaches the page), requests that failed and answers of 400 or
// more from the harness. Nothing is printed here; the fixture shows the log when a test fails.

/** Console message types worth keeping; the rest (log, info, debug) is the page's chatter. */
const keptConsoleTypes = new Set(['error', 'warning', 'assert']);

/** Entries kept at most; the oldest go first, so a long test file stays small in memory. */
const defaultLimit = 400;

function where(location) {
  return location?.url ? ` (${location.url}:${location.lineNumber + 1})` : '';
}

export class PageLog {
  /** @param {string} origin the harness's origin: its answers of 400 and more are kept */
  constructor(origin, limit = defaultLimit) {
    this.origin = origin;
    this.limit = limit;
    this.started = Date.now();
    /** @type {{ n: number, at: number, kind: string, text: string }[]} */
    this.entries = [];
    this.count = 0;
  }

  add(kind, text) {
    this.entries.push({ n: this.count++, at: Date.now() - this.started, kind, text });
    if (this.entries.length > this.limit) this.entries.shift();
  }

  /** Starts keeping what every page of the context (present and later ones) reports. */
  watch(context) {
    context.on('console', (message) => {
      if (keptConsoleTypes.has(message.type())) this.add(`console.${message.type()}`, message.text() + where(message.location()));
    });
    context.on('weberror', (webError) => this.add('page error', webError.error().stack || String(webError.error())));
    context.on('requestfailed', (request) => {
      this.add('request failed', `${request.method()} ${request.url()}: ${request.failure()?.errorText ?? 'no reason given'}`);
    });
    context.on('response', (response) => {
      if (response.status() < 400 || !response.url().startsWith(`${this.origin}/`)) return;
      this.add('response', `${response.status()} ${response.statusText()} for ${response.request().method()} ${response.url()}`);
    });
    // Listening to dialogs turns off Playwright's own answer, so a dialog nobody else handles gets
    // that answer here: dismissed, except that a page being left is let go.
    context.on('dialog', (dialog) => {
      const page = dialog.page();
      const handled = context.listenerCount('dialog') > 1 || (page && page.listenerCount('dialog') > 0);
      const answer = handled ? 'left to the test' : dialog.type() === 'beforeunload' ? 'accepted' : 'dismissed';
      this.add('dialog', `${dialog.type()} (${answer}): ${dialog.message()}`);
      if (handled) return;
      (dialog.type() === 'beforeunload' ? dialog.accept() : dialog.dismiss()).catch(() => {});
    });
  }

  /** A mark for `linesSince`: the entries added after this call. */
  mark() {
    return this.count;
  }

  /**
   * The kept entries as lines, "+12.345 s kind: text", with a line where `mark` was taken
   * (when it was taken after the oldest kept entry).
   */
  lines(mark, markLabel) {
    const lines = [];
    const dropped = this.count - this.entries.length;
    if (dropped > 0) lines.push(`(${dropped} earlier entries not kept)`);
    let marked = mark < dropped;
    for (const entry of this.entries) {
      if (!marked && entry.n >= mark) {
        lines.push(markLabel);
        marked = true;
      }
      lines.push(`+${(entry.at / 1000).toFixed(3)} s ${entry.kind}: ${entry.text}`);
    }
    if (!marked) lines.push(markLabel);
    return lines;
  }
}
