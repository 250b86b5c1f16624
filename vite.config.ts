import { defineConfig } from 'vitest/config';
import type { Plugin } from 'vite';
import vue from '@vitejs/plugin-vue';
import { gemoji } from 'gemoji';
import { fileURLToPath } from 'node:url';

// The emoji short-code table (render/emoji.ts) reads each record's emoji and names only; gemoji's
// records also carry tags, descriptions and categories. The page and the render worker each hold
// the renderer (the page parses on its own thread where no worker can start), so the table is cut
// down to what is read, for both.
function compactEmojiTable(): Plugin {
  return {
    name: 'korvane-compact-emoji-table',
    enforce: 'pre',
    load(id) {
      if (!/[\\/]node_modules[\\/]gemoji[\\/]index\.js$/.test(id)) return null;
      return `export const gemoji = ${JSON.stringify(gemoji.map(({ emoji, names }) => ({ emoji, names })))};\n`;
    },
  };
}

// The page is built into assets-build/: index.html at its top, every script, stylesheet,
// picture and on-demand chunk under assets-build/assets-build/, so the shell refers to them as
// "assets-build/…" and the host serves them from the table it compiles in.
export default defineConfig({
  root: fileURLToPath(new URL('./web', import.meta.url)),
  base: './',
  plugins: [vue(), compactEmojiTable()],
  // Render workers are module workers, built apart from the page with plugins of their own.
  worker: { format: 'es', plugins: () => [compactEmojiTable()] },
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
