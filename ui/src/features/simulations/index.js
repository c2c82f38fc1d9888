// The simulation catalogue and its labs.
export default {
  id: 'simulations',
  label: 'Simulations',
  icon: '🧪',
  navId: 'navSimulations',
  card: { id: 'curriculum_sim', code: 'MOD_04', subtitle: 'Interactive curriculum labs' },
};
