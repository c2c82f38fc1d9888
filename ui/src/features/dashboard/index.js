// The dashboard: the first page after sign-in. It has no card of its own.
export default {
  id: 'dashboard',
  label: 'Dashboard',
  icon: '🏠',
  navId: 'navDashboard',
  routes: { dashboard: () => import('./page.js') },
};
