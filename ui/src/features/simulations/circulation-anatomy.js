// The circulation lab's anatomy panel: the selected structure's card, the searchable structure list,
// the layer boxes, the viewer's mode buttons and the graphics preset. Each function takes the heart
// viewer, which may still be loading (null): the panel then shows its state without it.
import { byId } from '../../app/dom.js';
import { layerLabels, searchStructures } from './heart-anatomy.js';
import { structureById } from './heart-viewer.js';
import { setText } from './page-text.js';
import { wholeHeartView } from './viewer-rules.js';

/** The card for the structure with the id (the whole heart for an unknown id), marked in the list. */
export function showStructureCard(id) {
  const structure = structureById(id) ?? structureById('heart');
  setText('cvSelectedName', structure.name);
  setText('cvSelectedGeo', structure.geometry === 'modeled' ? 'Modeled geometry' : 'Schematic / coming soon');
  setText('cvSelectedFn', structure.function);
  setText('cvSelectedDesc', structure.description);
  setText('cvSelectedClinical', `Clinical: ${structure.clinical}`);
  for (const item of byId('cvHierTree')?.querySelectorAll('.cv-hier-item') ?? []) {
    item.classList.toggle('active', item.dataset.id === structure.id);
  }
}

/** The structure list filtered by the search text, keeping the selected one marked. */
export function renderStructureTree(query) {
  const tree = byId('cvHierTree');
  if (!tree) return;
  const selected = byId('cvSelectedName')?.textContent;
  tree.replaceChildren(...searchStructures(query).map((structure) => {
    const item = document.createElement('button');
    item.type = 'button';
    item.className = `cv-hier-item${structure.parent ? ' child' : ''}`;
    item.dataset.id = structure.id;
    item.setAttribute('role', 'treeitem');
    item.classList.toggle('active', structure.name === selected);
    const name = document.createElement('span');
    name.textContent = structure.shortName;
    const badge = document.createElement('span');
    const modeled = structure.geometry === 'modeled';
    badge.className = modeled ? 'cv-hier-badge modeled' : 'cv-hier-badge';
    badge.textContent = modeled ? 'MESH' : 'SCHEMATIC';
    item.append(name, badge);
    return item;
  }));
}

/** Selects a structure from the list: a modeled one is highlighted and framed, a schematic one only described. */
export function chooseStructure(viewer, id) {
  const structure = structureById(id);
  if (!structure) return;
  if (structure.geometry === 'modeled') {
    showStructureCard(id);
    viewer?.selectStructure(id);
    viewer?.focusStructure(id);
  } else {
    viewer?.selectStructure(null);
    showStructureCard(id);
  }
}

/**
 * The view, card and list back on the whole heart, whatever a scenario isolated, and the camera on
 * the opening view (as RESET CAM), wherever a closer look had taken it.
 */
export function showWholeHeart(viewer) {
  viewer?.setViewerState(wholeHeartView());
  viewer?.resetCamera();
  showStructureCard('heart');
  syncViewerControls(viewer);
}

/** One ticked box per anatomical layer. */
export function renderLayerToggles() {
  const box = byId('cvLayerToggles');
  if (!box) return;
  box.replaceChildren(...layerLabels.map(({ id, label }) => {
    const row = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.checked = true;
    input.dataset.layer = id;
    row.append(input, ` ${label}`);
    return row;
  }));
}

/** Mode buttons and layer boxes show the viewer's state after a scenario changed it. */
export function syncViewerControls(viewer) {
  const view = viewer?.getViewerState();
  if (!view) return;
  const modes = [['cvBtnExplode', 'exploded'], ['cvBtnClip', 'clipping'], ['cvBtnElectrical', 'electricalMode'], ['cvBtnMeasure', 'measureMode'], ['cvBtnXray', 'xray'], ['cvBtnWire', 'wireframe']];
  for (const [id, key] of modes) byId(id)?.classList.toggle('active', !!view[key]);
  for (const input of byId('cvLayerToggles')?.querySelectorAll('input[data-layer]') ?? []) input.checked = view.layers[input.dataset.layer] !== false;
}

/** The preset in its select and on the page root, whose stylesheet drops costly effects outside `quality`. */
export function showQuality(id) {
  const select = byId('cvGfxQuality');
  if (select) select.value = id;
  const shell = document.querySelector('.corvane-shell');
  if (shell) shell.dataset.gfx = id;
}
