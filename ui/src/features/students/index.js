// The students register: the school's pupils, searched and filtered by class and section.
export default {
  id: 'students',
  label: 'Students',
  icon: '👥',
  navId: 'navStudents',
  card: { id: 'neural_cohort', code: 'MOD_01', subtitle: 'Population & progress tracking' },
  routes: { students: () => import('./page.js') },
  syncsOnChange: true,
};
