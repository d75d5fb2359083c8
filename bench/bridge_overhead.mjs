// node bench/bridge_overhead.mjs <win32|win64>   (in the Wine bed's environment)
//
// What the bridge costs a page, under Wine against the reader simulator on a COM port
// mapped to its pty:
//   - a Plover command's round trip through devicebridge.exe (a WebSocket client here,
//     timing each call from send to reply) minus the same command called in-process
//     (build/<arch>/bench/plover_call_bench.exe, which creates the control as the
//     container host does and calls it through IDispatch by name): median and p90 over
//     the same number of calls, the same pause between them; goal: median at most 2 ms;
//   - devicebridge.exe's memory (working set and private resident bytes of its Wine
//     process, from /proc) idle, with 50 connected pages, with each of them holding a
//     control of its own, and once those pages have gone.
// Exits 0 when the goal is met, 1 when it is missed, 2 when the bench cannot run.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";

const arch = process.argv[2];
if (arch !== "win32" && arch !== "win64") {
  console.error("usage: node bench/bridge_overhead.mjs win32|win64");
  process.exit(2);
}
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const build = process.env.TESTBED_BUILD_DIR || path.join(root, "build");
process.env.BRIDGE_ARCH = arch; // the bed helpers' bridge: build/bridge-<arch>/bridge/win/devicebridge.exe
const bed = await import("../bridge/tests/integration/bed.js");
const { wsConnect } = await import("../bridge/tests/integration/wire.js");

const OVERHEAD_GOAL_MS = 2;
const CALLS = Number(process.env.BENCH_CALLS || 200);
const PAUSE_MS = 20; // between two calls, on both sides, as a page between clicks
const PAGES = 50;
const COM = 231;
// The beep command: an 8-byte frame out, a 4-byte reply.
const METHOD = "FunBeepLED";
const ARGS = ["1", "1", "0", "1"];
const IN_PROCESS_EXE = path.join(build, arch, "bench/plover_call_bench.exe");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function summarise(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
  return { median: at(0.5), p90: at(0.9), low: sorted[0], high: sorted[sorted.length - 1] };
}
const ms = (v) => v.toFixed(3);
const line = (s) => `median ${ms(s.median)} ms, p90 ${ms(s.p90)}, range ${ms(s.low)} .. ${ms(s.high)}`;

async function withReader(body) {
  const sim = await bed.startSerialSim(COM, "plover_reader/plover-sim", "--max-time", "280", "--exit-on-eof");
  try {
    return await body(sim);
  } finally {
    await sim.stop();
  }
}

// The command called in-process: milliseconds of each call.
function inProcessCalls() {
  return withReader(() => new Promise((resolve, reject) => {
    const child = spawn("wine", [IN_PROCESS_EXE, String(COM), String(CALLS), String(PAUSE_MS), METHOD, ...ARGS],
      { stdio: ["ignore", "pipe", "pipe"] });
    const times = [];
    const output = [];
    let stderr = "";
    child.stderr.on("data", (d) => { stderr += d; });
    createInterface({ input: child.stdout }).on("line", (text) => {
      output.push(text);
      const m = /^call \d+ (\d+) (.*)$/.exec(text);
      if (m && m[2].startsWith("1 ")) times.push(Number(m[1]) / 1000);
      // A step of the embedding that failed, or an event: worth seeing beside the figures.
      if (!m && text !== "ready" && text !== "done") console.log(`  plover_call_bench: ${text}`);
    });
    child.once("error", reject);
    child.once("close", (code) => {
      if (code === 0 && times.length === CALLS) resolve(times);
      else reject(new Error(`plover_call_bench ended ${code} with ${times.length} good calls:\n${output.join("\n")}\n${stderr}`));
    });
  }));
}

async function page(bridge) {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  const hello = await peer.hello();
  if (hello.error) throw new Error(`hello refused: ${JSON.stringify(hello.error)}`);
  return peer;
}

async function expectResult(reply, what, check) {
  const answer = await reply;
  if (answer.error || !check(answer.result)) throw new Error(`${what}: ${JSON.stringify(answer)}`);
  return answer.result;
}

// The same command through the bridge: milliseconds of each round trip.
function bridgeCalls(bridge) {
  return withReader(async () => {
    const peer = await page(bridge);
    const reader = await peer.create("PloverOCX.Plover");
    await expectResult(peer.call(reader, "OpenPort2", String(COM), "9600"), "OpenPort2", (r) => r === true);
    const times = [];
    for (let i = 0; i < CALLS; i++) {
      const start = performance.now();
      const reply = await peer.call(reader, METHOD, ...ARGS);
      times.push(performance.now() - start);
      if (reply.error || typeof reply.result !== "string" || !reply.result.startsWith("1 ")) {
        throw new Error(`call ${i}: ${JSON.stringify(reply)}`);
      }
      await sleep(PAUSE_MS);
    }
    await peer.call(reader, "closePort");
    await peer.close();
    return times;
  });
}

// The bridge's Wine process: the one whose command line starts with the program and names
// its port. (A 64-bit program started by `wine` has a 32-bit start.exe before it, whose
// command line names the program further on.)
function bridgePid(port) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let cmdline;
    try {
      cmdline = readFileSync(`/proc/${entry}/cmdline`, "latin1").split("\0");
    } catch {
      continue;
    }
    const portAt = cmdline.indexOf("--port");
    if (/devicebridge\.exe$/i.test(cmdline[0]) && portAt > 0 && cmdline[portAt + 1] === String(port)) {
      return Number(entry);
    }
  }
  throw new Error(`no devicebridge.exe process with --port ${port} in /proc`);
}

// Working set (resident bytes) and private resident bytes, in KiB.
function memory(pid) {
  const field = (text, name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text) || [0, NaN])[1]);
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  return {
    rss: field(rollup, "Rss"),
    priv: field(rollup, "Private_Clean") + field(rollup, "Private_Dirty"),
  };
}
const mib = (kib) => (kib / 1024).toFixed(1);
const memoryLine = (m) => `working set ${mib(m.rss)} MiB, private ${mib(m.priv)} MiB`;

// Pages connected (each has said hello), then each has made a control and called it: every
// page's object answers its own calls.
async function connectPages(bridge, pid, figures) {
  const peers = await Promise.all(Array.from({ length: PAGES }, () => page(bridge)));
  figures.connected = await settledMemory(pid);
  const objects = await Promise.all(peers.map((p) => p.create("PloverOCX.Plover")));
  const answers = await Promise.all(peers.map((p, i) => p.call(objects[i], "HexToDec", "FF")));
  const wrong = answers.filter((a) => a.error || String(a.result) !== "255");
  if (wrong.length) throw new Error(`${wrong.length} pages' controls did not answer: ${JSON.stringify(wrong[0])}`);
  figures.pages = await settledMemory(pid);
  return peers;
}

async function settledMemory(pid) {
  await sleep(1000);
  return memory(pid);
}

async function main() {
  if (!existsSync(IN_PROCESS_EXE)) {
    console.error(`${IN_PROCESS_EXE} is not built`);
    return 2;
  }
  bed.register("plover/win/Plover.ocx");
  console.log(`Bridge overhead benchmark, ${arch} under Wine: ${METHOD} ${ARGS.join(" ")} (4-byte reply), ` +
    `${CALLS} calls ${PAUSE_MS} ms apart, against plover-sim on COM${COM}`);

  const local = summarise(await inProcessCalls());
  console.log(`  ${"in-process (plover_call_bench.exe):".padEnd(36)} ${line(local)}`);

  const bridge = await bed.startBridge(bed.workDir(`bench-${arch}`), "--examples");
  let through;
  const figures = {};
  try {
    const pid = bridgePid(bridge.port);
    figures.idle = await settledMemory(pid);
    through = summarise(await bridgeCalls(bridge));
    const peers = await connectPages(bridge, pid, figures);
    await Promise.all(peers.map((p) => p.close()));
    figures.gone = await settledMemory(pid);
  } finally {
    await bridge.stop();
  }
  console.log(`  ${"through the bridge (ws client):".padEnd(36)} ${line(through)}`);
  const overhead = { median: through.median - local.median, p90: through.p90 - local.p90 };
  console.log(`  ${"overhead (bridge minus in-process):".padEnd(36)} median ${ms(overhead.median)} ms, p90 ${ms(overhead.p90)} ms`);
  console.log(`devicebridge.exe (${arch}) memory, from /proc of its Wine process:`);
  const perPage = (m) => ` (${((m.rss - figures.idle.rss) / PAGES).toFixed(0)} KiB a page more than idle)`;
  const rows = [
    ["idle", figures.idle, ""],
    [`${PAGES} pages connected, no control yet`, figures.connected, perPage(figures.connected)],
    [`${PAGES} pages, each with a Plover control`, figures.pages, perPage(figures.pages)],
    [`the ${PAGES} pages gone`, figures.gone, ""],
  ];
  for (const [what, m, more] of rows) console.log(`  ${(what + ":").padEnd(40)} ${memoryLine(m)}${more}`);
  const met = overhead.median <= OVERHEAD_GOAL_MS;
  console.log(`goal: median overhead <= ${OVERHEAD_GOAL_MS} ms: ${met ? "met" : "MISSED"}`);
  return met ? 0 : 1;
}

main().then((code) => process.exit(code), (e) => {
  console.error(`bridge_overhead: ${e.stack || e}`);
  process.exit(2);
});
