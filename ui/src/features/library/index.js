// The library catalogue with its issues and returns.
export default {
  id: 'library',
  label: 'Library',
  icon: '📚',
  navId: 'navLibrary',
  card: { id: 'library', code: 'MOD_08', subtitle: 'Catalog + issue / return' },
  routes: { library: () => import('./page.js') },
};
