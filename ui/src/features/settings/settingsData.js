// What the settings page is built from and attached with: the school's settings row (created when
// missing) and its sync settings record, both read in `load`; attach caches the row's logo and
// applies its accent.

import { applyAccent, defaultAccent, defaultThemeVariant, ensureSchoolSettings, logoOf } from '../../app/branding.js';
import { showMessage } from '../../app/dialog.js';
import { session } from '../../app/session.js';
import { loadSyncSettings } from '../../sync/index.js';

/** The settings row the page shows when none could be read. */
function defaultSettingsRow(ctx) {
  return {
    school_id: ctx.schoolId,
    logo_data_url: ctx.getLogo(),
    theme_accent: defaultAccent,
    theme_variant: defaultThemeVariant,
  };
}

/**
 * The settings page's `load`: `{settings, syncSettings, failure}`, the school's settings row
 * (created when missing), its sync settings record and the error of a failed row read (else
 * null). Signed out, or when a read fails, the page is built from the defaults (a default row, no
 * sync record); never rejects, and never waits on the page being current, so a render the user
 * overtook still ends.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export async function loadSettings(ctx) {
  const data = { settings: defaultSettingsRow(ctx), syncSettings: null, failure: null };
  if (!ctx.schoolId) {
    // Signed out there is no school: its row is the default one without a logo.
    data.settings.logo_data_url = null;
    return data;
  }
  try {
    data.settings = await ensureSchoolSettings(ctx.schoolId);
  } catch (error) {
    // The page is built from the defaults; attach reports the failure.
    data.failure = error;
    return data;
  }
  try {
    data.syncSettings = await loadSyncSettings(ctx.schoolId);
  } catch {
    // The panel is built without a record.
  }
  return data;
}

/**
 * The settings page's `attach`, built around `attachSettings(ctx, row)`: caches the logo of the
 * row `load` read and applies its accent, then calls `attachSettings` with the context and the
 * row. A failure (of that read, or of `attachSettings`) shows "Settings error: " and the error as
 * JSON text; a failure `attachSettings` answers later is dropped once the user has moved on.
 * @param {(ctx: import('../../app/router.js').PageContext, row: object) => unknown} attachSettings
 */
export function attachWithSettings(attachSettings) {
  return (root, data, ctx) => {
    void (async () => {
      try {
        // Thrown here, not through `ctx.when`: attach runs on the page drawn, and the message
        // must not wait on a guard that never settles.
        if (data.failure) throw data.failure;
        session.logoDataUrl = logoOf(data.settings);
        applyAccent(data.settings.theme_accent || defaultAccent);
        await ctx.when(attachSettings(ctx, data.settings));
      } catch (error) {
        void showMessage(`Settings error: ${JSON.stringify(error)}`, 'error');
      }
    })();
  };
}
