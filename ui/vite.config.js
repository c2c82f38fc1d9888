import { defineConfig } from 'vite';

import { keepThreeLazy } from './build/lazy-three.js';

// The update site's addresses come from the program's build settings (see
// src/config/updateSite.js); a build started by hand gets the default host.
const updateHost = process.env.TESSARY_UPDATE_HOST || 'tessary-updates.example';
const updateSite = {
  __TESSARY_UPDATE_HOST__: updateHost,
  __TESSARY_MANIFEST_URL__: process.env.TESSARY_MANIFEST_URL || `https://www.${updateHost}/version.json`,
  __TESSARY_DEFAULT_DOWNLOAD_URL__:
    process.env.TESSARY_DEFAULT_DOWNLOAD_URL || `https://www.${updateHost}/downloads/Tessary-Demo.exe`,
};

// The keys the program serves are absolute paths at the origin root; the built page must carry no
// inline script so it runs under the content-security policy.
export default defineConfig({
  base: '/',
  define: Object.fromEntries(Object.entries(updateSite).map(([name, value]) => [name, JSON.stringify(value)])),
  publicDir: 'public',
  plugins: [keepThreeLazy()],
  build: {
    target: 'es2022',
    // The stylesheet keeps its cascade layers (WebKitGTK 2.50 and the test Chromium have them).
    cssTarget: ['chrome111', 'safari16'],
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    chunkSizeWarningLimit: 800,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        // One stylesheet, named after the page like the main script.
        assetFileNames: (info) =>
          (info.names ?? [info.name]).some((n) => n?.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
});
