// Records the renderer reads and writes. A book file comes from the host's folder reader; the
// renderer keeps every field of it and adds the rendered HTML, its place ids and its headings.

import type { BookFile } from '../shared/bookFile';

export type { BookFile };

export interface HeadingEntry {
  id: string;
  /** The heading as a reader sees it (no inline markup); its id comes from the source text. */
  text: string;
  level: number;
}

export interface RenderedFile extends BookFile {
  slug: string;
  fileId: string;
  html: string;
  headings: HeadingEntry[];
  /** Present when the Markdown could not be rendered and the text is shown as it is. */
  renderFailed?: true;
  /** Present until the file is rendered: its HTML is its anchor alone, its headings none yet. */
  pending?: true;
}

export interface NavEntry {
  id: string;
  name: string;
  headings: HeadingEntry[];
}
