// What the host's folder reader and manual reader answer: one book record of Markdown files.

export interface BookFile {
  name: string;
  path?: string;
  content?: string;
  truncated?: boolean;
  [field: string]: unknown;
}

export interface BookRecord {
  folder: string;
  files: BookFile[];
  warnings: string[];
}
