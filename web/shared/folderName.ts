/** The last piece of a folder path, split at "/" and "\\"; a path of separators only shows
 *  itself, and an empty one nothing. */
export function folderDisplayName(folder: string): string {
  if (!folder) return '';
  const pieces = folder.split(/[\\/]/).filter((piece) => piece.length > 0);
  return pieces.length > 0 ? pieces[pieces.length - 1] : folder;
}
