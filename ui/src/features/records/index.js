// The school's records: students, faculty and the principal's console of staff and permissions.

export const students = {
  id: 'students',
  label: 'Students',
  icon: '👥',
  navId: 'navStudents',
  card: { id: 'neural_cohort', code: 'MOD_01', subtitle: 'Population & progress tracking' },
};

export const teachers = {
  id: 'teachers',
  label: 'Faculty',
  icon: '🎓',
  navId: 'navFaculty',
  card: { id: 'expert_nodes', code: 'MOD_02', subtitle: 'Teacher registry & analytics' },
};

export const principal = {
  id: 'principal',
  label: 'Principal Console',
  navLabel: 'Principal',
  icon: '👑',
  navId: 'navPrincipal',
  card: { id: 'principal', code: 'MOD_06', subtitle: 'Staff access & permissions' },
  // The registry (and so the console's permission list) names the console before Teacher HQ,
  // while the sidebar and the cards show Teacher HQ first.
  registryBefore: 'teacher_hq',
};
