// The route table: every page of the program, by route. A page joins with one line here, built
// from its template and attach function:
//   dashboard: { template: (a) => dashboardPage(a.schoolName, a.modules, a.sessionLabel), attach: attachDashboard },
//   schedule: { template: (a) => schedulePage(a.modules), attach: contextAttach(attachSchedule) },
//   settings: { template: (a) => settingsPage(a.modules, a.settings, a.syncSettings), attach: settingsAttach(attachSettings) },
//   sim_maths: { load: () => import('./simulations/simMathsPage.js'), template: (a, page) => page.simMathsPage(),
//                attach: async () => (await import('./simulations/runtime.js')).attachSimMaths(openRoute, wireNav) },
// The router passes every template the page arguments (see `PageArgs` in shell/router.js).

import { attachDashboard, dashboardPage } from './pages/dashboard.js';
import { attachLogin, loginPage } from './pages/login.js';
import { attachRegisterSchool, registerSchoolPage } from './pages/registerSchool.js';

/** @type {Record<string, import('./shell/router.js').RouteEntry>} */
export const routeTable = {
  login: { template: () => loginPage(), attach: attachLogin },
  register_school: { template: () => registerSchoolPage(), attach: attachRegisterSchool },
  dashboard: { template: (a) => dashboardPage(a.schoolName, a.modules, a.sessionLabel), attach: attachDashboard },
};
