// The update site's addresses, fixed when the program is built: the build passes its settings
// (TESSARY_UPDATE_HOST, TESSARY_MANIFEST_URL, TESSARY_DEFAULT_DOWNLOAD_URL) to the interface
// build, which writes them in place of the names below. Code run straight from the sources (unit
// tests) gets the build's default host.

/* global __TESSARY_UPDATE_HOST__, __TESSARY_MANIFEST_URL__, __TESSARY_DEFAULT_DOWNLOAD_URL__ */

const defaultHost = 'tessary-updates.example';

/** The update site's host, without "www.". */
export const updateSiteHost = typeof __TESSARY_UPDATE_HOST__ === 'string' ? __TESSARY_UPDATE_HOST__ : defaultHost;

/** The update manifest, `https://www.<host>/version.json` unless the build says otherwise. */
export const manifestUrl =
  typeof __TESSARY_MANIFEST_URL__ === 'string' ? __TESSARY_MANIFEST_URL__ : `https://www.${updateSiteHost}/version.json`;

/** The installer offered when a manifest names none. */
export const defaultDownloadUrl =
  typeof __TESSARY_DEFAULT_DOWNLOAD_URL__ === 'string'
    ? __TESSARY_DEFAULT_DOWNLOAD_URL__
    : `https://www.${updateSiteHost}/downloads/Tessary-Demo.exe`;
