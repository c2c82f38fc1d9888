// The sign-in page: the program's first page, drawn before anyone signs in.
export default {
  id: 'sign-in',
  signedOut: true,
  routes: { login: () => import('./page.js') },
};
