// Accountancy: fee bills and payments, fee types and structures, the ledger.
export default {
  id: 'accountancy',
  label: 'Accountancy',
  icon: '🧾',
  navId: 'navAccountancy',
  card: { id: 'accountancy', code: 'MOD_11', subtitle: 'Fee bills + printable invoice' },
  routes: { accountancy: () => import('./page.js') },
  syncsOnChange: true,
};
