// Only http and https addresses leave the program, for the system browser; the host checks the
// same pattern again before it opens one.
const WEB_ADDRESS = /^https?:\/\//i;

/** True for a text that begins with "http://" or "https://", in any letter case. */
export function isWebAddress(text: string): boolean {
  return WEB_ADDRESS.test(text);
}
