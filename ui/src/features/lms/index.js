// LMS Lite: learning materials and assignments.
export default {
  id: 'lms',
  label: 'LMS Lite',
  icon: '📖',
  navId: 'navLms',
  card: { id: 'lms', code: 'MOD_12', subtitle: 'Materials & assignments' },
  routes: { lms: () => import('./page.js') },
};
