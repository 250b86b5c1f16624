import { defineConfig } from 'vitest/config';
import vue from '@vitejs/plugin-vue';
import { fileURLToPath } from 'node:url';

// The page is built into assets-build/: index.html at its top, every script, stylesheet,
// picture and on-demand chunk under assets-build/assets-build/, so the shell refers to them as
// "assets-build/…" and the host serves them from the table it compiles in.
export default defineConfig({
  root: fileURLToPath(new URL('./web', import.meta.url)),
  base: './',
  plugins: [vue()],
  // Render workers are module workers, so they may share chunks with the page.
  worker: { format: 'es' },
  build: {
    outDir: fileURLToPath(new URL('./assets-build', import.meta.url)),
    assetsDir: 'assets-build',
    emptyOutDir: true,
    // The polyfill would be an inline script, which the page's content policy forbids.
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
    reportCompressedSize: false,
  },
  test: {
    root: fileURLToPath(new URL('./web', import.meta.url)),
    environment: 'happy-dom',
    include: ['tests/**/*.test.ts'],
    // No test measures time; the bound only catches a hang, and a busy machine is slow.
    testTimeout: 60_000,
  },
});
