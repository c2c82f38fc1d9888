import './styles/main.css';
import './featureStyles.js';

import { showMessage } from './app/dialog.js';
import { reportDownloadFailures } from './app/downloadFailures.js';
import { watchEmptyDates } from './app/emptyDates.js';
import { routeTable } from './app/modules.js';
import { offerStartupRestore } from './app/restoreOffer.js';
import { pauseAnimationsAtRest } from './app/restState.js';
import { wireNav } from './app/nav.js';
import { openRoute, registerRoutes, setFrameWiring } from './app/router.js';
import { getDatabase } from './native/database.js';
import { checkForUpdatesQuietly } from './update/updateCheck.js';

registerRoutes(routeTable);
setFrameWiring(wireNav);
reportDownloadFailures();
pauseAnimationsAtRest();
watchEmptyDates(document);

// ---- Interface start-up ----
// Three things start at once, none waiting for another: the quiet update check, the database
// (then the restore offer when this computer holds no school yet), and the sign-in page. The
// restore offer and an update prompt may show over the sign-in page.
void checkForUpdatesQuietly();
getDatabase().then(
  () => offerStartupRestore().catch((error) => console.error('the restore offer failed', error)),
  (error) => showMessage(`Database error: ${JSON.stringify(error instanceof Error ? error.message : error)}`, 'error'),
);
openRoute('login');

document.getElementById('app')?.setAttribute('data-ready', '1');
