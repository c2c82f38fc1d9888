// The little of a document the label builder needs, so three.js scenes can be built in Node.
class FakeElement {
  constructor(tag) {
    this.tagName = tag.toUpperCase();
    this.children = [];
    this.attributes = new Map();
    this.className = '';
    this.textContent = '';
    this.parentNode = null;
    const props = new Map();
    this.style = { setProperty: (name, value) => props.set(name, value), getPropertyValue: (name) => props.get(name) ?? '' };
  }

  setAttribute(name, value) { this.attributes.set(name, String(value)); }

  getAttribute(name) { return this.attributes.get(name) ?? null; }

  appendChild(child) {
    this.children.push(child);
    child.parentNode = this;
    return child;
  }
}

export const fakeDocument = { createElement: (tag) => new FakeElement(tag) };

/** A repeatable random source. */
export function seededRandom(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}
