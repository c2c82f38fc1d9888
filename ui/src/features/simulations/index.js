// The simulation catalogue and its labs. Each page is its own chunk; three.js is reached only
// from the 3D labs, so it never loads with the rest of the interface.
export default {
  id: 'simulations',
  label: 'Simulations',
  icon: '🧪',
  navId: 'navSimulations',
  card: { id: 'curriculum_sim', code: 'MOD_04', subtitle: 'Interactive curriculum labs' },
  routes: {
    simulations: () => import('./catalogue.js'),
    sim_science: () => import('./drop-page.js'),
    sim_circulation: () => import('./circulation-page.js'),
    sim_maths: () => import('./quadratic-page.js'),
    sim_english: () => import('./poetry-page.js'),
  },
};
