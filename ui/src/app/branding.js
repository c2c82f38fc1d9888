// The school's look: its settings row (logo and accent), the accent on the theme tokens, and the
// sidebar logo. Settings rows may come from a restore or a pull and hold any text, so an accent
// that is not a colour and a logo that is not an image data URL are never put on the page.

import { insertDefaultSchoolSettings, schoolSettingsRow } from '../native/schoolQueries.js';
import { currentEpoch, isCurrentEpoch, session } from './session.js';
import { byId } from './dom.js';

export const defaultAccent = '#00f2ff';
export const defaultThemeVariant = 'cyber_cyan';

/**
 * Whether the text is an accent the theme can take: "#" and six hex digits. The short form is
 * refused too, since the translucent border token appends two digits to the accent.
 */
export function isAccentColour(value) {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value);
}

/** Whether the value is a logo the page may show: an image carried in a data URL. */
export function isLogoDataUrl(value) {
  return typeof value === 'string' && /^data:image\/[a-z0-9.+-]+[;,]/i.test(value);
}

/**
 * The school's settings row, created with the default accent and variant when it has none.
 * Two callers may find the row missing at once (branding and the settings page); the one whose
 * insert loses reads the winner's row. Rejects when the database fails.
 */
export async function ensureSchoolSettings(schoolId) {
  const existing = await schoolSettingsRow(schoolId);
  if (existing) return existing;
  try {
    await insertDefaultSchoolSettings(schoolId);
  } catch (error) {
    const inserted = await schoolSettingsRow(schoolId);
    if (inserted) return inserted;
    throw error;
  }
  return { school_id: schoolId, logo_data_url: null, theme_accent: defaultAccent, theme_variant: defaultThemeVariant };
}

/**
 * Puts the accent on the whole interface: `--primary-container` takes it and `--glass-border`
 * takes it at 20% opacity. Anything but "#" and six hex digits applies the default accent instead,
 * since an invalid token value would blank every colour written with it.
 */
export function applyAccent(accent) {
  const colour = isAccentColour(accent) ? accent : defaultAccent;
  const root = document.documentElement.style;
  root.setProperty('--primary-container', colour);
  root.setProperty('--glass-border', `${colour}33`);
}

/** The logo to cache from a settings row: its logo when it is an image data URL, else null. */
export function logoOf(row) {
  return isLogoDataUrl(row?.logo_data_url) ? row.logo_data_url : null;
}

/** Replaces the sidebar's default logo with the school's, when the page has a sidebar. */
function showSidebarLogo(logo) {
  const slot = byId('sidebarLogoSlot');
  if (!slot || !logo) return;
  const image = document.createElement('img');
  // Set as a property, never written into markup.
  image.src = logo;
  image.alt = '';
  Object.assign(image.style, { width: '100%', height: '100%', objectFit: 'contain', borderRadius: '6px' });
  slot.replaceChildren(image);
}

/**
 * Brings the page in line with the signed-in school's settings: caches its logo, applies its
 * accent and shows its logo in the sidebar. Does nothing when signed out, and nothing after its
 * read when the user signed out or in meanwhile. Never rejects: failures leave the page as it is.
 * @returns {Promise<void>}
 */
export async function applySchoolBranding() {
  const epoch = currentEpoch();
  const schoolId = session.schoolId;
  if (!schoolId) return;
  try {
    const row = await ensureSchoolSettings(schoolId);
    if (!isCurrentEpoch(epoch)) return;
    const logo = logoOf(row);
    session.logoDataUrl = logo;
    applyAccent(row.theme_accent || defaultAccent);
    showSidebarLogo(logo);
  } catch {
    // Branding is background work; the page stays usable with what it has.
  }
}
