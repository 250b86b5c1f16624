// Folded blocks on paper. A closed <details> prints only its summary, and paper cannot be
// clicked open, so every closed one in the book is opened for printing and closed again after.

/** Opens the closed <details> blocks of the book; answers what closes them again. */
export function openDetailsForPaper(container: HTMLElement | null): () => void {
  const closed = Array.from(container?.querySelectorAll<HTMLDetailsElement>('details:not([open])') ?? []);
  for (const details of closed) details.open = true;
  return () => {
    for (const details of closed) details.open = false;
  };
}
