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
 * The school's settings row (created when missing; signed out, the default row of no school); its
 * logo is cached and its accent applied while the render is current.
 */
async function readSettingsRow(ctx) {
  const row = ctx.schoolId ? await ensureSchoolSettings(ctx.schoolId) : defaultSettingsRow({ schoolId: 0, getLogo: () => null });
  if (ctx.isCurrent()) {
    session.logoDataUrl = logoOf(row);
    applyAccent(row.theme_accent || defaultAccent);
  }
  return row;
}

/**
 * The settings page's `load`: `{settings, syncSettings}`, the school's settings row and its sync
 * settings record. Signed out, or when a read fails, the page is built from the defaults (a
 * default row, no sync record); never rejects.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export async function loadSettings(ctx) {
  const data = { settings: defaultSettingsRow(ctx), syncSettings: null };
  if (!ctx.schoolId) return data;
  try {
    data.settings = await readSettingsRow(ctx);
    data.syncSettings = await loadSyncSettings(ctx.schoolId);
  } catch {
    // The page is built from what could be read.
  }
  return data;
}

/**
 * The settings page's `attach`, built around `attachSettings(ctx, row)`: without holding up the
 * router, the school's settings row is read again (created when missing), its logo cached and
 * its accent applied, and `attachSettings` is called with the context and the row. A failure
 * shows "Settings error: " and the error as JSON text, unless the user has moved on.
 * @param {(ctx: import('../../app/router.js').PageContext, row: object) => unknown} attachSettings
 */
export function attachWithSettings(attachSettings) {
  return (root, data, ctx) => {
    void (async () => {
      try {
        const row = await readSettingsRow(ctx);
        if (!ctx.isCurrent()) return;
        await attachSettings(ctx, row);
      } catch (error) {
        if (ctx.isCurrent()) void showMessage(`Settings error: ${JSON.stringify(error)}`, 'error');
      }
    })();
  };
}
