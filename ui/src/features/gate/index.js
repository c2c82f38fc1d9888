// The gate log of visitors and students coming and going.
export default {
  id: 'gate',
  label: 'Gate Entry',
  icon: '🚪',
  navId: 'navGate',
  card: { id: 'gate', code: 'MOD_07', subtitle: 'Visitor / student in-out log' },
  routes: { gate: () => import('./page.js') },
};
