// Every feature of the interface, in the order the sidebar and the dashboard show them. The module
// registry, the sidebar links, the dashboard cards and the routes are all derived from this list
// (see app/modules.js); nothing else in the interface names a page.
//
// A new page goes into its feature's folder, features/<id>/:
//   index.js     the manifest, the only file this list imports:
//                  id             the module id: the unit of permission, also its main route
//                  label          the module's label (the principal's permission list)
//                  icon, navId    the sidebar link's icon and element id
//                  navLabel       the sidebar link's and card's title, when not the label
//                  card           the dashboard card {id, code, subtitle}; none, no card
//                  routes         { <route>: () => import('./page.js') }; none yet, the card and
//                                 the link show and open nothing
//                  syncsOnChange  ctx.changed() schedules the school's sync
//                  signedOut      a page drawn before sign-in (no module, sidebar or branding)
//   page.js      exports load?(ctx) → data, template(data, ctx) → html``, attach?(root, data, ctx)
//   queries.js   the feature's SQL; model.js its pure rules; state.js its module-local state
//   <id>.css     its look, inside `@layer pages { … }`
// A feature imports its own folder, app/, native/, sync/index.js and update/, never another
// feature nor this list (scripts/check-layers.mjs checks it).

import dashboard from './dashboard/index.js';
import registration from './registration/index.js';
import signIn from './sign-in/index.js';
import students from './students/index.js';
import teachers from './teachers/index.js';
import principal from './principal/index.js';
import schedule from './schedule/index.js';
import simulations from './simulations/index.js';
import teacherHq from './teacher-hq/index.js';
import gate from './gate/index.js';
import library from './library/index.js';
import canteen from './canteen/index.js';
import transport from './transport/index.js';
import accountancy from './accountancy/index.js';
import lms from './lms/index.js';
import settings from './settings/index.js';

export const features = Object.freeze([
  signIn,
  registration,
  dashboard,
  students,
  teachers,
  schedule,
  simulations,
  teacherHq,
  principal,
  gate,
  library,
  canteen,
  transport,
  accountancy,
  lms,
  settings,
]);
