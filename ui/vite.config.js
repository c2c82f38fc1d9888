import { defineConfig } from 'vite';

// The keys the program serves are absolute paths at the origin root; the built page must carry no
// inline script so it runs under the content-security policy.
export default defineConfig({
  base: '/',
  publicDir: 'public',
  build: {
    target: 'es2022',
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
