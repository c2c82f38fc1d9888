// Fakes for the update check and its dialogs under node: a small document (enough for the
// dialogs, and refusing markup so a text put in as HTML fails the test), web storage, the native
// bridge, fetch, and helpers that find and press dialog buttons.

import { mock } from 'node:test';

class FakeElement {
  constructor(tagName, doc) {
    this.tagName = tagName.toUpperCase();
    this.ownerDocument = doc;
    this.parentNode = null;
    this.children = [];
    this.className = '';
    this.id = '';
    this.type = '';
    this.dataset = {};
    this.style = {};
    this.attributes = new Map();
    this.listeners = new Map();
    this.ownText = '';
  }

  get textContent() {
    return this.ownText + this.children.map((child) => child.textContent).join('');
  }

  set textContent(value) {
    this.ownText = String(value);
    this.children = [];
  }

  get innerHTML() {
    throw new Error('the update dialogs must not read markup');
  }

  set innerHTML(_value) {
    throw new Error('the update dialogs must not write markup');
  }

  insertAdjacentHTML() {
    throw new Error('the update dialogs must not write markup');
  }

  get classList() {
    const names = () => this.className.split(/\s+/).filter(Boolean);
    return { contains: (name) => names().includes(name), values: names };
  }

  get isConnected() {
    let node = this;
    while (node.parentNode) node = node.parentNode;
    return node === this.ownerDocument.documentElement;
  }

  append(...nodes) {
    for (const node of nodes) {
      node.remove();
      node.parentNode = this;
      this.children.push(node);
    }
  }

  remove() {
    if (!this.parentNode) return;
    this.parentNode.children = this.parentNode.children.filter((child) => child !== this);
    this.parentNode = null;
  }

  setAttribute(name, value) {
    this.attributes.set(name, String(value));
  }

  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }

  hasAttribute(name) {
    return this.attributes.has(name);
  }

  addEventListener(type, handler) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(handler);
  }

  /** A click that bubbles from this element up to the document, as a browser's does. */
  click() {
    const event = { type: 'click', target: this };
    for (let node = this; node; node = node.parentNode) {
      for (const handler of node.listeners.get('click') ?? []) handler(event);
    }
  }

  focus() {
    this.ownerDocument.activeElement = this;
  }

  /** Every element below this one, depth first. */
  descendants() {
    return this.children.flatMap((child) => [child, ...child.descendants()]);
  }
}

class FakeDocument {
  constructor() {
    this.documentElement = new FakeElement('html', this);
    this.body = new FakeElement('body', this);
    this.documentElement.append(this.body);
    this.activeElement = this.body;
  }

  createElement(tagName) {
    return new FakeElement(tagName, this);
  }

  getElementById(id) {
    return this.documentElement.descendants().find((node) => node.id === id) ?? null;
  }
}

export class MemoryStorage {
  constructor(items = {}) {
    this.items = new Map(Object.entries(items));
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    this.items.set(key, String(value));
  }
  removeItem(key) {
    this.items.delete(key);
  }
}

/**
 * Installs a fresh document, storage, bridge and fetch on globalThis for one test and removes
 * them afterwards. `commands` maps a command name to a function of its arguments (throw to
 * reject); calls are recorded in order. `fetchAnswer(url, init)` answers the page's fetch.
 * @returns the fakes, with `calls`, `fetches`, `opened` (window.open) and `warnings`
 */
export function installFakes(t, { commands = {}, fetchAnswer, bridge = true, storage } = {}) {
  const fakes = {
    document: new FakeDocument(),
    storage: storage ?? new MemoryStorage(),
    calls: [],
    fetches: [],
    opened: [],
    warnings: [],
    commands: { 'plugin:app|version': () => '1.3.4', ...commands },
  };
  const saved = {};
  const set = (name, value) => {
    saved[name] = Object.getOwnPropertyDescriptor(globalThis, name);
    Object.defineProperty(globalThis, name, { value, configurable: true, writable: true });
  };
  set('document', fakes.document);
  set('localStorage', fakes.storage);
  set('open', (...args) => {
    fakes.opened.push(args);
    return null;
  });
  set('fetch', async (url, init) => {
    fakes.fetches.push({ url: String(url), init });
    if (!fetchAnswer) throw new TypeError('Failed to fetch');
    return fetchAnswer(String(url), init);
  });
  if (bridge) {
    set('__TESSARY__', {
      invoke: async (cmd, args) => {
        fakes.calls.push({ cmd, args });
        const answer = fakes.commands[cmd];
        if (!answer) throw `Command ${cmd} not found`;
        return answer(args);
      },
    });
  } else {
    set('__TESSARY__', undefined);
  }
  const warn = mock.method(console, 'warn', (...args) => fakes.warnings.push(args));
  t.after(() => {
    warn.mock.restore();
    for (const [name, descriptor] of Object.entries(saved)) {
      if (descriptor) Object.defineProperty(globalThis, name, descriptor);
      else delete globalThis[name];
    }
  });
  return fakes;
}

/** A fetch answer with a status and a body text. */
export function response(status, body = '') {
  return { ok: status >= 200 && status < 300, status, text: async () => body };
}

/** Lets pending promise callbacks and I/O turns run. */
export function turn() {
  return new Promise((resolve) => setImmediate(resolve));
}

/** Waits (in event-loop turns, not time) until `find()` answers something; fails after many turns. */
export async function waitFor(find, what = 'the expected state') {
  for (let i = 0; i < 500; i += 1) {
    const found = find();
    if (found) return found;
    await turn();
  }
  throw new Error(`gave up waiting for ${what}`);
}

/** The overlays on the page body, oldest first. */
export function overlays(doc = globalThis.document) {
  return doc.body.children.filter((node) => node.classList.contains('tessary-modal-overlay'));
}

/** The first element below `root` with this class. */
export function byClass(root, className) {
  return root.descendants().find((node) => node.classList.contains(className)) ?? null;
}

/**
 * The topmost dialog as {overlay, title, message, buttons, press(label)}; null when none.
 */
export function topDialog(doc = globalThis.document) {
  const overlay = overlays(doc).at(-1);
  if (!overlay) return null;
  const buttons = overlay.descendants().filter((node) => node.tagName === 'BUTTON');
  return {
    overlay,
    title: byClass(overlay, 'tessary-modal-title')?.textContent,
    message: byClass(overlay, 'tessary-modal-message')?.textContent,
    buttons: buttons.map((button) => button.textContent),
    kind: ['error', 'success', 'info'].find((kind) => byClass(overlay, 'tessary-modal-title')?.classList.contains(kind)),
    press(label) {
      const button = buttons.find((node) => node.textContent === label);
      if (!button) throw new Error(`no button ${label} in ${JSON.stringify(this.buttons)}`);
      button.click();
    },
  };
}

/** Waits for a dialog whose message starts with `start` to be the topmost one. */
export function waitForDialog(start) {
  return waitFor(() => {
    const dialog = topDialog();
    return dialog && !dialog.overlay.dataset.tessaryUpdateBusy && (dialog.message ?? '').startsWith(start) ? dialog : null;
  }, `a dialog starting "${start}"`);
}
