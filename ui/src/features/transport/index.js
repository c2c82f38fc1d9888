// Transport routes, vehicles and riders.
export default {
  id: 'transport',
  label: 'Transport',
  icon: '🚌',
  navId: 'navTransport',
  card: { id: 'transport', code: 'MOD_10', subtitle: 'Routes, vehicles, riders' },
  routes: { transport: () => import('./page.js') },
};
