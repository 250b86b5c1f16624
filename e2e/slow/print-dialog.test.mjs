// The printed page through the real print dialog, the program started as a person starts it
// (under WebDriver the page's window.print() is switched off). Slow: the dialog is pressed for
// until the page listens, and the book printed until it was shown.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor } from '../lib/poll.mjs';
import { flatText, pageTexts, pdfTitle, waitForPdf } from '../lib/pdf.mjs';
import { PAPER_BOOK, assertPaper } from '../lib/paper-book.mjs';
import { useDisplay, useKorvane } from '../lib/session.mjs';

const screen = useDisplay();

describe('printing through the print dialog', () => {
  const session = useKorvane(screen, {
    desktop: true,
    book: { name: 'paper', files: PAPER_BOOK },
    settings: { bodyFontSize: 18 },
    // Only GTK's file printer, so that the dialog lists exactly one printer whatever the machine has.
    prepare: ({ profile }) => {
      mkdirSync(join(profile.configHome, 'gtk-3.0'), { recursive: true });
      writeFileSync(join(profile.configHome, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-print-backends=file\n');
    },
  });

  it('prints the same page as the PDF path', async () => {
    // The file printer writes output.pdf into the home folder.
    const pdf = join(session.profile.home, 'output.pdf');
    const { program } = session;
    const main = await program.mainWindow();
    // A press before the page has subscribed to the menu is lost (as it is for a person):
    // press again until the dialog is there. Printing a book not yet shown prints nothing of
    // it; then print again.
    const printOnce = async () => {
      rmSync(pdf, { force: true });
      const dialog = await waitFor(async () => {
        await program.keys(main, 'ctrl+p');
        return program.findWindow('^Print$', { timeout: 5000 }).catch(() => undefined);
      }, { timeout: 60000, interval: 0, what: 'the print dialog' });
      // The one printer, then print.
      await program.keys(dialog, 'Down', 'Return');
      await waitForPdf(pdf);
      return flatText((await pageTexts(pdf)).join('')).includes('Scalemark');
    };
    await waitFor(printOnce, { timeout: 120000, interval: 0, what: 'the book printed from the dialog' });
    assert.ok(existsSync(pdf));
    assert.equal(await pdfTitle(pdf), 'paper', 'the print job is named after the book');
    await assertPaper(pdf);
  });
});
