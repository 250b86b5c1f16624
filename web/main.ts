// The page's entry: styles first (the stock code theme and the math library's rules under the
// book's own rules), then the bridge client, the render workers (warm before the first book) and the application.
import 'highlight.js/styles/atom-one-dark.css';
import 'temml/dist/Temml-Local.css';
import './styles/index.css';
import { createApp } from 'vue';
import App from './components/App.vue';
import { installBridge, usableProcessors } from './store';
import { warmRenderPool } from './render/workerPool';

installBridge();
void usableProcessors().then(warmRenderPool);
createApp(App).mount('#root');
