// The module gate: whether the signed-in user may open a module, with the refusal they are shown.

import { showMessage } from './dialog.js';
import { hasModule } from './modules.js';
import { session } from './session.js';

export const noAccessText = 'You do not have access to this module. Ask the Principal to grant permission.';

/**
 * Whether the user may open the module. When not, shows the refusal (without waiting for it to be
 * closed) and answers false.
 */
export function canOpenModule(moduleId) {
  if (hasModule(session.modules, moduleId)) return true;
  void showMessage(noAccessText, 'error');
  return false;
}
