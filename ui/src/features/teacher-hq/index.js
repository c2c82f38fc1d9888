// Teacher HQ: a teacher's classes and attendance.
export default {
  id: 'teacher_hq',
  label: 'Teacher HQ',
  icon: '\u{1F9D1}\u{1F3EB}',
  navId: 'navTeacherHq',
  card: { id: 'teacher_hq', code: 'MOD_05', subtitle: 'Classes, attendance, LMS' },
  routes: { teacher_hq: () => import('./page.js') },
};
