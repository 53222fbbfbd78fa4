// Load client for relay servers: N 1v1 pairs, each player sending a lane state of thirteen short
// strings plus its send time to the other player four times a second. It measures the one-way
// latency (send to the other player's receive; both players of a pair live in one process, so
// they share a clock), the messages delivered, and the server process's CPU time and memory.
//
// Our relay is spoken directly (binary frames, see docs/protocol.md Part 2). Another server is
// spoken through an adapter module (--adapter FILE) that exports
//   connect({host, port, match, seat, onReady, onLane}) -> Promise<{send(strings), close()}>
// so both servers get the same schedule, the same payload and the same measuring.
//
//   node relay_load.mjs --tools DIR --port P --server-pid PID --matches N [--adapter FILE]
//                       [--workers W] [--warmup S] [--seconds S] [--label NAME]
// DIR is where bench/server/install-compare-tools put the npm packages (ws, for our relay).
// Prints one JSON line with the figures.
import { fork } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => {
    if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1]?.startsWith('--') ? true : all[i + 1]]);
    return pairs;
  }, []));
const kIntervalMs = 250;
const kBucketUs = 10;                 // histogram resolution
const kBuckets = 100000;              // up to 1 s; slower ones land in the last bucket
const kLane = ['Orc', '12', '1450', '4/20', '35', '1450/2000', '50 + 10', '2/Second', '3', '240',
  '77', '5', 'Alive'];

// ---- the measuring side ----------------------------------------------------------------------

function serverCpuNs(pid) {
  // Every thread's run time, in nanoseconds (schedstat is finer than the clock ticks of stat).
  let total = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      total += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch { /* a thread that ended meanwhile */ }
  }
  return total;
}

function serverMemoryKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))?.[1] ?? 0);
  return { rss: field('VmRSS'), peak: field('VmHWM') };
}

async function runMaster() {
  const matches = Number(args.matches);
  const workers = Number(args.workers ?? 8);
  const warmup = Number(args.warmup ?? 3);
  const seconds = Number(args.seconds ?? 10);
  const pid = Number(args['server-pid']);
  const memoryBefore = serverMemoryKiB(pid);
  const children = [];
  const per = Math.ceil(matches / workers);
  for (let w = 0; w < workers && w * per < matches; ++w) {
    const child = fork(fileURLToPath(import.meta.url), [
      '--worker', '1', '--first', String(w * per), '--last', String(Math.min(matches, (w + 1) * per)),
      '--port', String(args.port), '--host', args.host ?? '127.0.0.1', '--tools', args.tools,
      ...(args.adapter ? ['--adapter', args.adapter] : [])]);
    children.push(child);
  }
  const ask = (child, type) => new Promise((resolve) => {
    const on = (m) => { if (m.type === type) { child.off('message', on); resolve(m); } };
    child.on('message', on);
  });
  const started = Date.now();
  const ready = await Promise.race([
    Promise.all(children.map((c) => ask(c, 'ready'))),
    new Promise((resolve) => setTimeout(() => resolve(null), 180000))]);
  const result = { label: args.label ?? (args.adapter ? 'adapter' : 'kingsward'), matches };
  if (!ready) {
    result.error = 'not every pair became ready in 180 s';
  } else {
    result.connectSeconds = (Date.now() - started) / 1000;
    await new Promise((r) => setTimeout(r, warmup * 1000));
    const cpu0 = serverCpuNs(pid);
    const t0 = process.hrtime.bigint();
    children.forEach((c) => c.send({ type: 'measure' }));
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const done = Promise.all(children.map((c) => ask(c, 'figures')));
    children.forEach((c) => c.send({ type: 'report' }));
    const cpu1 = serverCpuNs(pid);
    const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
    const memory = serverMemoryKiB(pid);
    const figures = await done;
    const histogram = new Float64Array(kBuckets);
    let sent = 0, received = 0, errors = 0;
    for (const f of figures) {
      sent += f.sent; received += f.received; errors += f.errors;
      f.histogram.forEach((n, i) => { histogram[i] += n; });
    }
    const percentile = (q) => {
      const target = q * received;
      let seen = 0;
      for (let i = 0; i < kBuckets; ++i) {
        seen += histogram[i];
        if (seen >= target && seen > 0) return ((i + 1) * kBucketUs) / 1000;
      }
      return Infinity;
    };
    const expected = matches * 2 * (seconds * 1000 / kIntervalMs);
    Object.assign(result, {
      seconds: Number(elapsed.toFixed(2)),
      sent, received, expected, errors,
      delivered: Number((received / expected).toFixed(4)),
      messagesPerSecond: Math.round(received / elapsed),
      p50Ms: percentile(0.5), p99Ms: percentile(0.99),
      serverCpuPercent: Number((100 * (cpu1 - cpu0) / 1e9 / elapsed).toFixed(1)),
      cpuUsPerMessage: received ? Number(((cpu1 - cpu0) / 1e3 / received).toFixed(2)) : null,
      serverRssMiB: Number((memory.rss / 1024).toFixed(1)),
      serverPeakMiB: Number((memory.peak / 1024).toFixed(1)),
      serverRssMiBBefore: Number((memoryBefore.rss / 1024).toFixed(1)),
    });
  }
  console.log(JSON.stringify(result));
  children.forEach((c) => c.kill('SIGKILL'));
  process.exit(0);
}

// ---- the players -----------------------------------------------------------------------------

async function runWorker() {
  const first = Number(args.first), last = Number(args.last);
  const host = args.host, port = Number(args.port);
  const adapter = args.adapter ? await import(args.adapter) : ourRelay;
  let measuring = false, sent = 0, received = 0, errors = 0;
  const histogram = new Float64Array(kBuckets);
  let readyPlayers = 0;
  const players = 2 * (last - first);
  const timers = [];

  const onLane = (strings) => {
    if (!measuring) return;
    const latencyUs = (performance.now() - Number(strings[13])) * 1000;
    histogram[Math.min(kBuckets - 1, Math.floor(latencyUs / kBucketUs))] += 1;
    ++received;
  };
  const startSending = (link) => {
    // Spread the players' ticks over the interval, as real matches are.
    const offset = Math.random() * kIntervalMs;
    timers.push(setTimeout(() => {
      const tick = () => {
        link.send([...kLane, performance.now().toFixed(3)]);
        if (measuring) ++sent;
      };
      tick();
      timers.push(setInterval(tick, kIntervalMs));
    }, offset));
  };
  // A few hundred handshakes at a time, so that connecting does not time out under its own load.
  const pending = [];
  for (let m = first; m < last; ++m) pending.push(m);
  const connectPair = async (match) => {
    const links = [];
    for (const seat of [0, 1]) {
      const link = await adapter.connect({
        host, port, match, seat, onLane,
        onReady: () => { ++readyPlayers; startSending(links[seat]); checkReady(); },
      });
      links[seat] = link;
    }
  };
  let announced = false;
  const checkReady = () => {
    if (!announced && readyPlayers === players) { announced = true; process.send({ type: 'ready' }); }
  };
  const lanes = Array.from({ length: 64 }, async () => {
    while (pending.length) {
      try { await connectPair(pending.shift()); } catch { ++errors; }
    }
  });
  await Promise.all(lanes);
  process.on('message', (m) => {
    if (m.type === 'measure') { measuring = true; sent = 0; received = 0; histogram.fill(0); }
    if (m.type === 'report') {
      measuring = false;
      process.send({ type: 'figures', sent, received, errors, histogram: Array.from(histogram) });
    }
  });
}

// Our relay: join with the seat's token, then "send" frames of op 2 to the other peer.
const ourRelay = {
  async connect({ host, port, match, seat, onReady, onLane }) {
    const WebSocket = createRequire(`${args.tools}/package.json`)('ws');
    const ws = new WebSocket(`ws://${host}:${port}/`, { perMessageDeflate: false });
    ws.binaryType = 'nodebuffer';
    await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
    ws._socket.setNoDelay(true);
    ws.send(Buffer.concat([Buffer.from([0x01]), Buffer.from(`bench-${match}-${seat}`)]));
    const target = seat === 0 ? 2 : 1;
    ws.on('message', (data) => {
      if (data[0] === 0x84) onReady();
      else if (data[0] === 0x85) onLane(decodeStrings(data, 6));
    });
    return {
      send(strings) {
        const parts = [Buffer.from([0x02, 2, 0, 0, 0, 0, 1, target, strings.length])];
        strings.forEach((s, i) => {
          const text = Buffer.from(s);
          const head = Buffer.from([i + 1, 1, text.length & 0xff, text.length >> 8]);
          parts.push(head, text);
        });
        ws.send(Buffer.concat(parts));
      },
      close() { ws.close(); },
    };
  },
};

// The string values of a relay record, in key order (keys 1.. as the sender wrote them).
function decodeStrings(data, at) {
  const count = data[at++];
  const out = new Array(count);
  for (let i = 0; i < count; ++i) {
    const key = data[at], type = data[at + 1];
    at += 2;
    if (type === 0) { out[key - 1] = String(data.readInt32LE(at)); at += 4; continue; }
    const length = data.readUInt16LE(at);
    out[key - 1] = data.toString('utf8', at + 2, at + 2 + length);
    at += 2 + length;
  }
  return out;
}

if (args.worker) await runWorker(); else await runMaster();
