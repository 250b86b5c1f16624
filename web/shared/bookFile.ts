// A file of a book as the host's folder reader answers it; the renderer keeps every field and adds
// its own.

export interface BookFile {
  name: string;
  path?: string;
  content?: string;
  truncated?: boolean;
  [field: string]: unknown;
}
