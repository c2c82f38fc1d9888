// The last school code used on this computer (registered or signed in with), so the sign-in page
// offers it again. Only the code is kept: never a user name or a password.

const storageKey = 'tessary.lastSchoolCode';

function storage() {
  return globalThis.localStorage;
}

/** Remembers the code. Storage failures are ignored: the user types the code instead. */
export function rememberSchoolCode(code) {
  const text = String(code ?? '').trim();
  if (!text) return;
  try {
    storage().setItem(storageKey, text);
  } catch {
    // Nothing remembered.
  }
}

/** The remembered code, or '' when there is none. */
export function rememberedSchoolCode() {
  try {
    return storage().getItem(storageKey) ?? '';
  } catch {
    return '';
  }
}
