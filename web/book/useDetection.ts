// Language detection over the shown book (passes/detectionPass.ts), started for each book the view
// shows. While the view is mounted, printing, however it starts, finishes the pass first, so every
// block goes on paper highlighted.
import { onBeforeUnmount, onMounted } from 'vue';
import { cancelDetection, finishDetection, startDetection } from '../passes/detectionPass';

export function useDetection() {
  onMounted(() => window.addEventListener('beforeprint', finishDetection));
  onBeforeUnmount(() => {
    window.removeEventListener('beforeprint', finishDetection);
    cancelDetection();
  });

  /** Starts the pass over an article just shown, in place of the previous book's. */
  function start(article: HTMLElement | null) {
    if (article) void startDetection(article);
  }

  return { start };
}
