// The faculty register: the school's teachers, searched and filtered by subject.
export default {
  id: 'teachers',
  label: 'Faculty',
  icon: '🎓',
  navId: 'navFaculty',
  card: { id: 'expert_nodes', code: 'MOD_02', subtitle: 'Teacher registry & analytics' },
  routes: { teachers: () => import('./page.js') },
  syncsOnChange: true,
};
