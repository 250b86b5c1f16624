// One X display and one D-Bus session bus for a test file: Xvfb picks a free display number
// itself (-displayfd), the bus is a private dbus-daemon. Both are stopped by stopDisplay() and,
// failing that, when the test process exits.
import { startProcess, stopProcess } from './processes.mjs';
import { withTimeout } from './poll.mjs';

function firstLine(stream, what) {
  return withTimeout(new Promise((resolve, reject) => {
    let text = '';
    stream.on('data', (chunk) => {
      text += chunk.toString();
      const nl = text.indexOf('\n');
      if (nl >= 0) resolve(text.slice(0, nl).trim());
    });
    stream.on('end', () => reject(new Error(`${what} ended before it told its address`)));
  }), 15000, what);
}

/** Starts Xvfb and a session bus; answers {display, dbusAddress, stop}. */
export async function startDisplay({ width = 1600, height = 1000 } = {}) {
  const xvfb = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`,
    '-nolisten', 'tcp', '-noreset'], { extraStdio: ['pipe'] });
  const number = await firstLine(xvfb.stdio[3], 'Xvfb').catch((err) => {
    throw new Error(`${err.message}\n${xvfb.output}`);
  });
  const dbus = startProcess('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1']);
  const dbusAddress = await firstLine(dbus.stdout, 'dbus-daemon');
  return {
    display: `:${number}`,
    dbusAddress,
    async stop() {
      await stopProcess(dbus);
      await stopProcess(xvfb);
    },
  };
}
