// School registration, reached from the sign-in page before anyone signs in.
export default {
  id: 'registration',
  signedOut: true,
  routes: { register_school: () => import('./page.js') },
};
