// Modules (the unit of permission and the name of a page), staff roles and their default modules.
// The modules, their sidebar links, dashboard cards and routes come from the feature list.
//
// Roles and grants come from the database and may hold any text, so every lookup goes through a Set
// or a Map: a role named "toString" or a grant of "__proto__" must never find anything on a prototype.

import { features } from '../features/index.js';

/** A Map whose contents cannot be changed after it is built. */
function readOnlyMap(entries) {
  const map = new Map(entries);
  for (const method of ['set', 'delete', 'clear']) {
    Object.defineProperty(map, method, {
      value() {
        throw new TypeError('This table cannot be changed');
      },
    });
  }
  return Object.freeze(map);
}

/** The feature manifests that are modules (every one but the signed-out pages), in list order. */
const moduleManifests = features.filter((feature) => feature.signedOut !== true);

/**
 * The modules in registry order: the list's order, except that a manifest with `registryBefore`
 * stands right before the module it names.
 */
function registryOrder(manifests) {
  const moved = manifests.filter((m) => m.registryBefore);
  const order = manifests.filter((m) => !m.registryBefore);
  for (const manifest of moved) {
    const at = order.findIndex((m) => m.id === manifest.registryBefore);
    order.splice(at === -1 ? order.length : at, 0, manifest);
  }
  return order;
}

const moduleTable = registryOrder(moduleManifests).map((m) => [m.id, m.label]);

/** Every module id in registry order; a module's id is also its route. */
export const moduleIds = Object.freeze(moduleTable.map(([id]) => id));

/** Module id → label (read-only Map). */
export const moduleLabels = readOnlyMap(moduleTable);

const moduleIdSet = new Set(moduleIds);

/**
 * The sidebar's links in sidebar order (the feature list's; Teacher HQ above Principal, unlike
 * the registry). `page` and `module` are the same id; `id` is the link's element id.
 */
export const sidebarEntries = Object.freeze(
  moduleManifests.map((m) => Object.freeze({ page: m.id, icon: m.icon, label: m.navLabel ?? m.label, id: m.navId, module: m.id })),
);

/** Sidebar element id → route (read-only Map, in sidebar order). */
export const navRoutes = readOnlyMap(sidebarEntries.map((entry) => [entry.id, entry.page]));

/**
 * @typedef {object} DashboardCard
 * @property {string} id the card's id (its `data-module-id`)
 * @property {string} code
 * @property {string} icon
 * @property {string} title
 * @property {string} subtitle
 * @property {string} status
 * @property {string} route the module the card opens, which is also its route
 */

/** @type {ReadonlyArray<Readonly<DashboardCard>>} every module card, in the order shown */
export const dashboardCards = Object.freeze(
  moduleManifests
    .filter((m) => m.card)
    .map((m) =>
      Object.freeze({
        id: m.card.id,
        code: m.card.code,
        icon: m.icon,
        title: m.navLabel ?? m.label,
        subtitle: m.card.subtitle,
        status: 'LIVE',
        route: m.id,
      }),
    ),
);

/**
 * Every route of the feature list with its page and options, for the router.
 * @type {Readonly<Record<string, {page: Function | object, options: {signedOut: boolean, syncsOnChange: boolean}}>>}
 */
export const routeTable = Object.freeze(
  Object.fromEntries(
    features.flatMap((feature) =>
      Object.entries(feature.routes ?? {}).map(([route, page]) => [
        route,
        { page, options: { signedOut: feature.signedOut === true, syncsOnChange: feature.syncsOnChange === true } },
      ]),
    ),
  ),
);

const roleTable = [
  ['principal', 'Principal', moduleIds],
  ['incharge', 'Incharge', ['dashboard', 'students', 'teachers', 'schedule', 'simulations', 'lms', 'gate', 'teacher_hq']],
  ['teacher', 'Teacher', ['dashboard', 'teacher_hq', 'schedule', 'simulations', 'lms']],
  ['accountant', 'Accountant', ['dashboard', 'accountancy', 'students']],
  ['gate', 'Gate Entry', ['dashboard', 'gate']],
  ['librarian', 'Librarian', ['dashboard', 'library']],
  ['canteen', 'Canteen', ['dashboard', 'canteen']],
  ['transport', 'Transport', ['dashboard', 'transport']],
  ['reception', 'Reception', ['dashboard', 'students', 'gate']],
  ['lab_assistant', 'Lab Assistant', ['dashboard', 'simulations', 'lms']],
];

/** The staff roles in display order, each {value, label}. */
export const staffRoles = Object.freeze(roleTable.map(([value, label]) => Object.freeze({ value, label })));

/** Role value → its default module ids (read-only Map of frozen lists). */
export const roleDefaultModules = readOnlyMap(
  roleTable.map(([value, , modules]) => [value, Object.freeze([...modules])]),
);

const roleLabels = new Map(roleTable.map(([value, label]) => [value, label]));

/**
 * A staff user's explicit grants from `permissions_json`: the registry ids of the stored JSON array,
 * in stored order, duplicates kept (the result may be empty). null when the text is missing, blank,
 * not JSON or not an array; other elements (unknown ids, non-texts) are dropped.
 */
export function parsePermissions(text) {
  if (typeof text !== 'string' || text.trim() === '') return null;
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(parsed)) return null;
  return parsed.filter((id) => typeof id === 'string' && moduleIdSet.has(id));
}

/**
 * The modules a staff row may open: its non-empty grants (which replace the role's defaults), else
 * the defaults of its role, else just "dashboard". Always a new, non-empty list.
 */
export function effectiveModules(row) {
  const grants = parsePermissions(row?.permissions_json);
  if (grants && grants.length > 0) return grants;
  const defaults = roleDefaultModules.get(row?.role);
  return defaults ? [...defaults] : ['dashboard'];
}

/** A new list of every module id in registry order. */
export function allModules() {
  return [...moduleIds];
}

/** Whether the module list contains the id; a missing list contains nothing. */
export function hasModule(list, moduleId) {
  return Array.isArray(list) && list.includes(moduleId);
}

/** The label of a role value, or the value itself when it names no role. */
export function roleLabel(value) {
  return roleLabels.has(value) ? roleLabels.get(value) : value;
}
