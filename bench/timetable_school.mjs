// A generated school for the timetable benchmarks: assignment rows as the generator query answers
// them, the same on every run.

/** A small seeded generator, so every run plans the same school. */
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Assignment rows in ascending id, as the generator query answers them. */
export function schoolRows(classes, assignments, teachers, seed = 1) {
  const next = random(seed);
  const rows = [];
  for (let c = 0; c < classes; c += 1) {
    for (let a = 0; a < assignments; a += 1) {
      const teacher = 1 + Math.floor(next() * teachers);
      rows.push({
        id: rows.length + 1, school_id: 1, teacher_id: teacher,
        class_label: String(1 + (c % 12)), section: `S${Math.floor(c / 12)}`,
        subject: a % 3 === 0 ? '' : `Subject ${a}`, created_at: '2026-12-17 08:00:00',
        teacher_name: `Teacher ${teacher}`, teacher_subject: `Subject ${teacher % 9}`,
      });
    }
  }
  return rows;
}
