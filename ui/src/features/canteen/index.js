// The canteen's items and sales.
export default {
  id: 'canteen',
  label: 'Canteen',
  icon: '🍱',
  navId: 'navCanteen',
  card: { id: 'canteen', code: 'MOD_09', subtitle: 'Items & sales stub' },
  routes: { canteen: () => import('./page.js') },
};
