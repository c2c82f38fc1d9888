// The update check when only the page's own fetch can reach the update site (answered by the
// fixture's routes): the quiet check's single failure report, the manual check's report, and a
// plain browser preview without the desktop shell.
import assert from 'node:assert/strict';

import { openUpdatePage, runEnded, startInPage, topMessage, useUpdateApp } from './update-support.js';

// No stand-in and no test CA: the native command never gets the manifest here.
const app = useUpdateApp();
const button = (label) => app.page.locator('.tessary-modal-overlay').last().getByRole('button', { name: label, exact: true });

app.test('the quiet check reports only its first failure; the manual check reports every one', async () => {
  app.updateSite.status = 503;
  const first = await startInPage(app, 'checkForUpdatesQuietly');
  await app.page.locator('.tessary-modal-title.error').waitFor();
  assert.equal(
    await topMessage(app),
    'Update check failed.\n\nHTTP 503\n\nYou can retry from Settings \u2192 CHECK FOR UPDATES.',
  );
  await button('ACKNOWLEDGE').click();
  assert.equal(await runEnded(app, first), null);

  const second = await startInPage(app, 'checkForUpdatesQuietly');
  assert.equal(await runEnded(app, second), null);
  assert.equal(await app.page.locator('.tessary-modal-overlay').count(), 0, 'a second quiet failure is silent');

  const manual = await startInPage(app, 'checkForUpdates');
  await app.page.locator('.tessary-modal-title.error').waitFor();
  assert.equal(await topMessage(app), `Could not check for updates.\n\nYour version: ${app.config.version}\n\nHTTP 503`);
  await button('ACKNOWLEDGE').click();
  assert.equal(await runEnded(app, manual), null);
});

app.test('a browser preview reads the manifest but offers nothing', async () => {
  app.updateSite.status = 200;
  app.updateSite.manifest = {
    version: '9.9.9',
    downloadUrl: app.config.updateSite.defaultDownloadUrl,
    sha256: 'PLACEHOLDER',
    mandatory: true,
    message: 'Update to 9.9.9',
  };
  await openUpdatePage(app, { bridge: false });
  assert.equal(await app.page.evaluate(() => typeof window.__TESSARY__), 'undefined');

  const quiet = await startInPage(app, 'checkForUpdatesQuietly');
  assert.equal(await runEnded(app, quiet), null);
  assert.equal(await app.page.locator('.tessary-modal-overlay').count(), 0, 'no prompt outside the desktop shell');

  const manual = await startInPage(app, 'checkForUpdates');
  await app.page.locator('.tessary-modal-title.info').waitFor();
  assert.equal(
    await topMessage(app),
    'You have unknown (browser preview)\nLatest is 9.9.9\n\nOpen the installed desktop app to download updates.',
  );
  await button('ACKNOWLEDGE').click();
  assert.equal(await runEnded(app, manual), null);
});
