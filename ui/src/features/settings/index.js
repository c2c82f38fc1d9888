// The settings page: branding, theme, updates and the cloud sync panel.
export default {
  id: 'settings',
  label: 'Settings',
  icon: '⚙\u{FE0F}',
  navId: 'navSettings',
  card: { id: 'system_tune', code: 'MOD_14', subtitle: 'Logo & theme manager' },
  routes: { settings: () => import('./page.js') },
};
