// What the settings page is built from and attached with: the school's settings row (created when
// missing, its logo cached and its accent applied) and its sync settings record.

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
 * The school's settings row (created when missing); its logo is cached and its accent applied.
 * Answers only while the render is current (through `ctx.when`); rejects when the read fails.
 */
async function readSettingsRow(ctx) {
  const row = await ctx.when(ensureSchoolSettings(ctx.schoolId));
  session.logoDataUrl = logoOf(row);
  applyAccent(row.theme_accent || defaultAccent);
  return row;
}

/**
 * The settings page's `load`: `{settings, syncSettings, failure}`, the school's settings row, its
 * sync settings record and the error of a failed row read (else null). Signed out, or when a read
 * fails, the page is built from the defaults (a default row, no sync record); never rejects.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export async function loadSettings(ctx) {
  const data = { settings: defaultSettingsRow(ctx), syncSettings: null, failure: null };
  if (!ctx.schoolId) return data;
  try {
    data.settings = await readSettingsRow(ctx);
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
 * The settings page's `attach`, built around `attachSettings(ctx, row)`: called with the context
 * and the settings row `load` read. A failure (of that read, or of `attachSettings`) shows
 * "Settings error: " and the error as JSON text, unless the user has moved on.
 * @param {(ctx: import('../../app/router.js').PageContext, row: object) => unknown} attachSettings
 */
export function attachWithSettings(attachSettings) {
  return (root, data, ctx) => {
    void (async () => {
      try {
        if (data.failure) throw data.failure;
        await ctx.when(attachSettings(ctx, data.settings));
      } catch (error) {
        void showMessage(`Settings error: ${JSON.stringify(error)}`, 'error');
      }
    })();
  };
}
