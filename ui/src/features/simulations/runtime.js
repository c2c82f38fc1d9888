// The lifecycle every simulation page shares. At most one simulation page is live at a time; each
// visit is a "generation", and leaving it (by any route, sign-out included) ends its frame chain,
// its document and window listeners and its 3D viewer, with the viewer's WebGL context.
//
// API — this is all a simulation page needs:
//
//   const page = beginSimPage(navigate, wireNav, { threeD })
//       The attach protocol: ends the previous page (`stopActiveSim`), starts this generation,
//       runs `wireNav` (wiring twice is harmless), and wires the back link `backToSims` (stops,
//       then `navigate('simulations')`).
//       With `threeD`, the LOGOUT button stops the simulation before the sign-out goes on.
//     page.generation    this visit's generation number
//     page.signal        an AbortSignal aborted on leaving: add every document/window listener
//                        with `{ signal: page.signal }`
//     page.isCurrent()   false once the user has left the page
//     page.frame(fn)     requests the next animation frame, cancelling any pending one, so a page
//                        never runs two frame chains; fn(timeMs) runs only while the page is current
//     page.adopt(viewer) makes a viewer that finished loading the active viewer; when the page is
//                        no longer current it is disposed instead and false comes back
//   stopActiveSim()      cancels the frame, raises the generation, aborts the listeners, disposes
//                        the active viewer. Export it as your page's `leave`: the router calls a
//                        page's leave whenever it replaces the page, whatever route comes next.
//   simLoopState         { frameId, activeViewer, generation }, read only
//   frameStep(previousMs, nowMs, min, max)   the clamped frame step in seconds
//   releaseRenderer(renderer)   `dispose()` and then `forceContextLoss()`: dispose alone keeps
//                               the WebGL context alive, and browsers cap live contexts at ~16
//   hasWebGL(), ensureWebGL(), warmWebGL(), fitRenderer(...), escapeText(text), renderScienceBehind(panel, explanation)
//
// A viewer is any object with `dispose()`; its dispose must call `releaseRenderer`.

import { showMessage } from '../../app/dialog.js';

const state = {
  frameId: 0,
  activeViewer: null,
  generation: 0,
  controller: new AbortController(),
};

/** The runtime's state, for reading: the pending frame id, the active viewer and the generation. */
export const simLoopState = {
  get frameId() {
    return state.frameId;
  },
  get activeViewer() {
    return state.activeViewer;
  },
  get generation() {
    return state.generation;
  },
};

function disposeQuietly(viewer) {
  try {
    viewer.dispose();
  } catch (error) {
    // Disposal is the viewer's own business; a failing one must not keep the next page from starting.
    console.error('a simulation viewer failed to dispose', error);
  }
}

/**
 * Ends the running simulation: cancels the pending animation frame, raises the generation,
 * aborts the generation's listeners and disposes the active viewer. Safe to call at any time.
 */
export function stopActiveSim() {
  if (state.frameId) cancelAnimationFrame(state.frameId);
  state.frameId = 0;
  state.generation += 1;
  state.controller.abort();
  state.controller = new AbortController();
  const viewer = state.activeViewer;
  state.activeViewer = null;
  if (viewer) disposeQuietly(viewer);
}

function requestFrame(generation, callback) {
  if (generation !== state.generation) return;
  if (state.frameId) cancelAnimationFrame(state.frameId);
  state.frameId = requestAnimationFrame((time) => {
    state.frameId = 0;
    if (generation === state.generation) callback(time);
  });
}

function adoptViewer(generation, viewer) {
  if (!viewer) return false;
  if (generation !== state.generation) {
    disposeQuietly(viewer);
    return false;
  }
  if (state.activeViewer && state.activeViewer !== viewer) disposeQuietly(state.activeViewer);
  state.activeViewer = viewer;
  return true;
}

/**
 * Starts a simulation page's generation (first ending the previous one) and answers its handle.
 * The DOM wiring of the attach protocol is done by `beginSimPage`; this part needs no page.
 */
export function startSimGeneration() {
  stopActiveSim();
  const generation = state.generation;
  const { signal } = state.controller;
  return {
    generation,
    signal,
    isCurrent: () => generation === state.generation,
    frame: (callback) => requestFrame(generation, callback),
    adopt: (viewer) => adoptViewer(generation, viewer),
  };
}

/**
 * The attach protocol of every simulation page (see the API above). The back link is not followed
 * as a link. Answers the page's handle.
 */
export function beginSimPage(navigate, wireNav, { threeD = false } = {}) {
  const page = startSimGeneration();
  if (threeD) {
    // In the capture phase, so the loop stops before the sign-out that wireNav wired goes on.
    document.getElementById('logout-btn')?.addEventListener('click', stopActiveSim, { capture: true, signal: page.signal });
  }
  wireNav();
  document.getElementById('backToSims')?.addEventListener(
    'click',
    (event) => {
      event.preventDefault();
      if (threeD) stopActiveSim();
      navigate('simulations');
    },
    { signal: page.signal },
  );
  return page;
}

/**
 * The step between two animation-frame times (milliseconds) in seconds, kept between `min` and
 * `max`: a stalled frame never jumps a model forward, and a backwards or missing timestamp never
 * runs it in reverse.
 */
export function frameStep(previousMs, nowMs, min, max) {
  const dt = (nowMs - previousMs) / 1000;
  if (!Number.isFinite(dt)) return min;
  return Math.min(max, Math.max(min, dt));
}

/**
 * Frees a three.js renderer and its WebGL context. `dispose()` alone leaves the context alive;
 * the context loss still works after it. Either step failing is logged, not thrown.
 */
export function releaseRenderer(renderer) {
  if (!renderer) return;
  try {
    renderer.dispose();
  } finally {
    try {
      renderer.forceContextLoss();
    } catch (error) {
      console.error('the WebGL context could not be released', error);
    }
  }
}

/**
 * Whether this display can give a WebGL context. The probe's own context is released at once, so
 * probing on every visit leaves nothing behind. Any exception answers false.
 */
export function hasWebGL() {
  try {
    const canvas = document.createElement('canvas');
    const context = canvas.getContext('webgl2') || canvas.getContext('webgl');
    if (!context) return false;
    context.getExtension('WEBGL_lose_context')?.loseContext();
    return true;
  } catch {
    return false;
  }
}

const warmShaders = [
  '#version 300 es\nin vec2 corner;\nvoid main() { gl_Position = vec4(corner, 0.0, 1.0); }',
  '#version 300 es\nprecision mediump float;\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }',
];

/**
 * Draws one triangle on a throwaway WebGL2 context, reads a pixel back and releases the context.
 * The first drawing of a run starts the graphics driver's shader compiler, which takes seconds
 * with software GL; done while the catalogue is read, it is not paid when a lab opens. Any
 * failure is ignored: a lab checks WebGL itself when it opens.
 */
export function warmWebGL() {
  let gl = null;
  try {
    const canvas = document.createElement('canvas');
    canvas.width = 16;
    canvas.height = 16;
    gl = canvas.getContext('webgl2');
    if (!gl) return;
    const program = gl.createProgram();
    [gl.VERTEX_SHADER, gl.FRAGMENT_SHADER].forEach((kind, i) => {
      const shader = gl.createShader(kind);
      gl.shaderSource(shader, warmShaders[i]);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    });
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  } catch {
    // nothing to warm
  } finally {
    gl?.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

export const noWebGLText =
  '3D engine unavailable: WebGL is not supported on this device. Simulations need a GPU-capable display.';

/** True when WebGL is available; otherwise shows why not and answers false once the message is closed. */
export async function ensureWebGL() {
  if (hasWebGL()) return true;
  await showMessage(noWebGLText, 'error');
  return false;
}

/**
 * Sizes a renderer (and an optional label renderer) to the canvas's parent, keeping the canvas's
 * CSS size at 100 %, and fits the camera's aspect. Works with any renderer- and camera-like object.
 */
export function fitRenderer(renderer, canvas, camera, labelRenderer, maxPixelRatio = 2) {
  const parent = canvas.parentElement;
  const width = Math.max(320, parent?.clientWidth || canvas.clientWidth || 720);
  const height = Math.max(280, parent?.clientHeight || canvas.clientHeight || 440);
  const ratio = Math.min(globalThis.devicePixelRatio || 1, maxPixelRatio);
  renderer.setPixelRatio(ratio);
  renderer.setSize(width, height, false);
  canvas.style.width = '100%';
  canvas.style.height = '100%';
  camera.aspect = width / height;
  camera.updateProjectionMatrix();
  if (labelRenderer) {
    labelRenderer.setSize(width, height);
    labelRenderer.domElement.style.width = '100%';
    labelRenderer.domElement.style.height = '100%';
  }
}

const textEscapes = [
  [/&/g, '&amp;'], // first, so the entities below are not escaped again
  [/</g, '&lt;'],
  [/>/g, '&gt;'],
  [/"/g, '&quot;'],
  [/'/g, '&#39;'],
];

/** Text made safe for markup and quoted attribute values. */
export function escapeText(text) {
  let result = String(text ?? '');
  for (const [pattern, entity] of textEscapes) result = result.replace(pattern, entity);
  return result;
}

function textElement(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  node.textContent = text;
  return node;
}

function labelledParagraph(className, label, text) {
  const paragraph = textElement('p', className, '');
  paragraph.append(textElement('strong', '', label), ` ${text}`);
  return paragraph;
}

/**
 * Replaces the panel's content with an explanation {title, steps, whyItMatters, quickCheck?},
 * built as text nodes. Does nothing without a panel.
 */
export function renderScienceBehind(panel, { title, steps, whyItMatters, quickCheck }) {
  if (!panel) return;
  const list = textElement('ol', 'cv-science-steps', '');
  list.append(...steps.map((step) => textElement('li', '', step)));
  const parts = [textElement('div', 'cv-science-heading', title), list, labelledParagraph('cv-science-why', 'Why it matters:', whyItMatters)];
  if (quickCheck) parts.push(labelledParagraph('cv-science-check', 'Quick check:', quickCheck));
  panel.replaceChildren(...parts);
}
