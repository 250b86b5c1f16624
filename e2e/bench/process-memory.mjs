// The program's processes as /proc shows them: their resident memory, and the allocator the web
// process was started with.
import { readFileSync, readdirSync } from 'node:fs';

function vmRssKiB(pid) {
  try {
    return Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return 0;
  }
}

function commOf(pid) {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return ''; }
}

/** Every process below `root` (the web processes run a few levels down, under the sandbox). */
function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const out = [];
  const walk = (pid) => { for (const c of children.get(pid) ?? []) { out.push(c); walk(c); } };
  walk(root);
  return out;
}

const webProcesses = (hostPid) => descendants(hostPid).filter((p) => commOf(p).startsWith('WebKitWebProces'));

/** VmRSS in MB of the host process, its web processes and its network processes. */
export function memory(hostPid) {
  const web = webProcesses(hostPid);
  const network = descendants(hostPid).filter((p) => commOf(p).startsWith('WebKitNetworkPr'));
  const sum = (pids) => pids.reduce((s, p) => s + vmRssKiB(p), 0) / 1024;
  return { host: vmRssKiB(hostPid) / 1024, web: sum(web), network: sum(network), webCount: web.length };
}

/** The value of the variable `name` in each web process's environment ('' where it is unset,
 *  null where the environment could not be read). */
export function webProcessVariable(hostPid, name) {
  return webProcesses(hostPid).map((pid) => {
    try {
      const entry = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').find((e) => e.startsWith(`${name}=`));
      return entry ? entry.slice(name.length + 1) : '';
    } catch {
      return null;
    }
  });
}

/** The value of Malloc in the web processes' environment ('' for each where it is unset): which
 *  allocator the engine runs with (any value is the C library's). */
export const engineMallocOf = (hostPid) => webProcessVariable(hostPid, 'Malloc');
