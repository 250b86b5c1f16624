/** The text of a failure as the page shows it: a string as it is (the host's errors are plain
 *  strings), else the error's message when it has one, else the value's text form. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  const message = err && typeof err === 'object' && 'message' in err ? err.message : undefined;
  return message ? String(message) : String(err);
}
