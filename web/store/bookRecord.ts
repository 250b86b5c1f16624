// What the host's folder reader and manual reader answer: one book record of Markdown files.
import type { BookFile } from '../shared/bookFile';

export type { BookFile };

export interface BookRecord {
  folder: string;
  files: BookFile[];
  warnings: string[];
}
