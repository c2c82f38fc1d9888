// The principal's console: staff sign-in accounts with their module grants, and teacher-class
// assignments. Only assignment changes call ctx.changed(); staff accounts travel with the next sync.
export default {
  id: 'principal',
  label: 'Principal Console',
  navLabel: 'Principal',
  icon: '👑',
  navId: 'navPrincipal',
  card: { id: 'principal', code: 'MOD_06', subtitle: 'Staff access & permissions' },
  // The registry (and so the console's permission list) names the console before Teacher HQ,
  // while the sidebar and the cards show Teacher HQ first.
  registryBefore: 'teacher_hq',
  routes: { principal: () => import('./page.js') },
  syncsOnChange: true,
};
