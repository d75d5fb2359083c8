// What the bridge's integration tests need from the Wine test bed: the controls
// registered in the bed's prefix, the simulators on their ptys and loopback ports,
// devicebridge.exe started under Wine with the example pages beside it, and Debian's
// headless Chromium. Run inside the bed's environment (tools/wine/run.sh, as ctest does).
import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const BUILD = process.env.TESTBED_BUILD_DIR || path.join(ROOT, "build");
export const ARCH = process.env.BRIDGE_ARCH || "win32";
const NATIVE = path.join(BUILD, "native");
const TESTBED_CLI = path.join(NATIVE, "tools/testbed/testbed-cli");
export const SIMS = path.join(NATIVE, "tools/sim");
const BRIDGE_EXE = process.env.BRIDGE_EXE || path.join(BUILD, `bridge-${ARCH}`, "bridge/win/devicebridge.exe");

// The bed's own folder for this test's files (the beds run side by side).
export function workDir(name) {
  const dir = path.join(BUILD, "wine-beds", process.env.TESTBED_BED || "0", "bridge-tests", name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  return dir;
}

function cli(...args) {
  const run = spawnSync(TESTBED_CLI, args, { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`testbed-cli ${args.join(" ")}: ${run.stderr}${run.stdout}`);
  return run.stdout.trim();
}

export const windowsPath = (file) => cli("windows-path", file);

// regsvr32 of the bed's arch, for a DLL below that arch's build tree.
export function register(dll) {
  cli("register", ARCH, dll);
}

// Lines of a child's stdout, with a way to wait for one.
function lineReader(stream) {
  const lines = [];
  const waiters = [];
  createInterface({ input: stream }).on("line", (line) => {
    lines.push(line);
    for (const w of [...waiters]) if (w.pattern.test(line)) w.resolve(line);
  });
  return {
    lines,
    waitFor(pattern, ms = 10000) {
      const seen = lines.find((l) => pattern.test(l));
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { pattern, resolve: (l) => { clearTimeout(timer); waiters.splice(waiters.indexOf(w), 1); resolve(l); } };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`no line ${pattern} in ${ms} ms; had:\n${lines.join("\n")}`));
        }, ms);
        waiters.push(w);
      });
    },
  };
}

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
    child.once("exit", () => { clearTimeout(timer); resolve(); });
    child.kill("SIGTERM");
  });
}

// A reader simulator on a pty mapped to COM<port> of the prefix; request(line, answer)
// writes one of its requests and resolves to the first line after it that matches answer
// (plover-sim answers "ok ..." or "error ...", wren-sim logs "sent ...").
export async function startSerialSim(port, program, ...args) {
  const child = spawn(TESTBED_CLI, ["start-sim", String(port), path.join(SIMS, program), ...args],
    { stdio: ["pipe", "pipe", "inherit"] });
  const out = lineReader(child.stdout);
  await out.waitFor(/^pty /);
  return {
    lines: out.lines,
    waitFor: out.waitFor,
    async request(line, answer = /^(ok|error) /) {
      const before = out.lines.length;
      child.stdin.write(line + "\n");
      for (let i = 0; i < 200; i++) {
        const seen = out.lines.slice(before).find((l) => answer.test(l));
        if (seen) return seen;
        await new Promise((r) => setTimeout(r, 25));
      }
      throw new Error(`no answer to ${line}; had:\n${out.lines.join("\n")}`);
    },
    stop() {
      child.stdin.end();
      return stopChild(child);
    },
  };
}

// The telephony server simulator on a loopback port of its own.
export async function startTelephonySim(...args) {
  const child = spawn(path.join(SIMS, "telephony/telephony-sim"), ["--port", "0", "--no-stdin", ...args],
    { stdio: ["ignore", "pipe", "inherit"] });
  const out = lineReader(child.stdout);
  const port = Number((await out.waitFor(/^listening /)).split(" ")[1]);
  return { port, lines: out.lines, stop: () => stopChild(child) };
}

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function accepts(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.once("connect", () => { socket.destroy(); resolve(true); });
    socket.once("error", () => resolve(false));
  });
}

// devicebridge.exe under Wine, in a folder of its own with the example pages and the
// client beside it (the folders it serves with --examples). Resolves once it accepts
// connections; url is its WebSocket address, origin its own (allowed with --examples).
export async function startBridge(dir, ...args) {
  if (!existsSync(BRIDGE_EXE)) throw new Error(`${BRIDGE_EXE} is not built`);
  const home = path.join(dir, "bridge");
  mkdirSync(home, { recursive: true });
  cpSync(BRIDGE_EXE, path.join(home, path.basename(BRIDGE_EXE)));
  cpSync(path.join(ROOT, "examples/bridge"), path.join(home, "examples/bridge"), { recursive: true });
  cpSync(path.join(ROOT, "bridge/client"), path.join(home, "bridge/client"), { recursive: true });
  const port = await freePort();
  const exe = path.join(home, path.basename(BRIDGE_EXE));
  // The log is the user's, appended to by every bridge of the bed: this one's lines are
  // those after its start.
  const logFile = path.join(process.env.WINEPREFIX, "drive_c/users", os.userInfo().username,
    "AppData/Local/DeviceBridge/devicebridge.log");
  const logStart = existsSync(logFile) ? statSync(logFile).size : 0;
  const child = spawn("wine", [exe, "--port", String(port), ...args], { stdio: ["ignore", "pipe", "pipe"] });
  const out = lineReader(child.stdout);
  const err = lineReader(child.stderr);
  for (let i = 0; i < 300 && !(await accepts(port)); i++) {
    if (child.exitCode !== null) throw new Error(`devicebridge.exe ended (${child.exitCode}): ${err.lines.join("\n")}`);
    await new Promise((r) => setTimeout(r, 100));
  }
  const origin = `http://127.0.0.1:${port}`;
  return {
    port,
    origin,
    url: `ws://127.0.0.1:${port}/`,
    page: (name, query = "") => `${origin}/examples/bridge/${name}${query}`,
    log: () => (existsSync(logFile) ? readFileSync(logFile).subarray(logStart).toString("utf8") : ""),
    stdout: out.lines,
    stderr: err.lines,
    exited: () => child.exitCode !== null || child.signalCode !== null,
    stop: () => stopChild(child),
  };
}

// Debian's Chromium, headless, with a profile of its own.
export async function launchBrowser() {
  const { default: puppeteer } = await import("puppeteer-core");
  const profile = mkdtempSync(path.join(os.tmpdir(), "bridge-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
      "--disable-extensions", "--disable-sync", "--disable-background-networking", "--disable-component-update"],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of the bridge: what its console, its uncaught errors and its dialogs said, kept
// for the assertions.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.messages = [];
  page.errors = [];
  page.dialogs = [];
  page.on("console", (m) => page.messages.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => {
    page.errors.push(e.message);
    page.messages.push(`pageerror: ${e.message}`);
  });
  page.on("dialog", async (d) => {
    page.dialogs.push(d.message());
    await d.accept();
  });
  await page.goto(url, { waitUntil: "load" });
  return page;
}

export const text = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);

// Waits until the element's text passes the test (a string to equal or a RegExp).
export async function waitForText(page, id, want, ms = 20000) {
  const matches = (t) => (want instanceof RegExp ? want.test(t) : t === want);
  const until = Date.now() + ms;
  let last;
  while (Date.now() < until) {
    last = await text(page, id);
    if (matches(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`#${id} is "${last}", not ${want}; console:\n${page.messages.join("\n")}`);
}

export async function setField(page, id, value) {
  await page.$eval(`#${id}`, (e, v) => { e.value = v; }, String(value));
}
