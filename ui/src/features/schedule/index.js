// The timetable (module `schedule`).
export default {
  id: 'schedule',
  label: 'Schedule',
  icon: '📅',
  navId: 'navSchedule',
  card: { id: 'temporal_grid', code: 'MOD_03', subtitle: 'Dynamic timetable grid' },
  routes: { schedule: () => import('./page.js') },
  syncsOnChange: true,
};
