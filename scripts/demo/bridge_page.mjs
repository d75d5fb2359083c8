// node scripts/demo/bridge_page.mjs <screenshot.png>   (in the Wine bed's environment)
//
// Plover's bridge page (examples/bridge/plover.html) in headless Chromium, as an operator
// uses it: devicebridge.exe under Wine with its example pages, the reader simulator on
// COM7; a card session in polling mode, one in event mode, and a session with a beep
// count that does not fit a byte, whose message box reaches the page. Prints what the page showed,
// decoded, what the reader saw and what the bridge logged; writes a screenshot of the
// page after the first session.
import path from "node:path";

const screenshot = process.argv[2];
if (!screenshot) {
  console.error("usage: node scripts/demo/bridge_page.mjs <screenshot.png>");
  process.exit(2);
}
const arch = (process.env.BRIDGE_ARCH ||= "win32");
const build = process.env.TESTBED_BUILD_DIR || path.resolve(path.dirname(new URL(import.meta.url).pathname), "../../build");
process.env.BRIDGE_EXE ||= path.join(build, `bridge-${arch}`, "bridge/win/devicebridge.exe");
const bed = await import("../../bridge/tests/integration/bed.js");

const COM = 7;
const FIELDS = ["status", "found", "beep", "lcd", "data", "box"];
// The browser asks every page's server for /favicon.ico, which the bridge does not serve.
const FAVICON_MISS = /^error: Failed to load resource: the server responded with a status of 404/;

// A result is a code, a blank and the reply's bytes in hexadecimal: BB FF, the status,
// the data and a check byte (see docs/plover.md).
const MEANINGS = {
  found: { 1: (hex) => `card ${hex.slice(6, -2)} answered (status ${hex.slice(4, 6)})`, 0: () => "no reply (the event took it)" },
  beep: { 1: (hex) => `the reader beeped (status ${hex.slice(4, 6)})`, 0: () => "not sent" },
  lcd: { 1: (hex) => `the display shows the text (the reader confirmed ${hex.slice(4, 8)})` },
  data: { "": (hex) => `the reader's own message, then the find card's answer: card ${hex.slice(6, -2)}` },
};

function decode(id, value) {
  const table = MEANINGS[id];
  if (!table || value === "-") return "";
  const split = value.indexOf(" ");
  const code = split < 0 ? "" : value.slice(0, split);
  const hex = (split < 0 ? value : value.slice(split)).trim();
  const meaning = table[code] || table[""];
  return meaning ? meaning(hex) : `code ${code}`;
}

async function show(page) {
  for (const id of FIELDS) {
    const value = await bed.text(page, id);
    const meaning = decode(id, value);
    console.log(`  page    ${id.padEnd(6)} ${JSON.stringify(value)}${meaning ? `  -> ${meaning}` : ""}`);
  }
  for (const d of page.dialogs) console.log(`  alert   ${JSON.stringify(d)}`);
  for (const m of page.messages.filter((m) => !FAVICON_MISS.test(m))) console.log(`  console ${m}`);
}

async function openPlover(browser, bridge, beeps) {
  const page = await bed.openPage(browser, bridge.page("plover.html", `?bridge=${encodeURIComponent(bridge.url)}`));
  await bed.setField(page, "port", COM);
  await bed.setField(page, "beeps", beeps);
  return page;
}

// Polling mode: the page's card session button, to the port's close.
async function pollingSession(browser, bridge, beeps) {
  const page = await openPlover(browser, bridge, beeps);
  await page.click("#session");
  await bed.waitForText(page, "lcd", /^\d/);
  await bed.waitForText(page, "status", "closed");
  await show(page);
  return page;
}

// Event mode: the reader speaks first; the page answers with a find card, whose answer
// comes as an event too.
async function eventSession(browser, bridge, sim) {
  const page = await openPlover(browser, bridge, "1");
  await page.click("#listen");
  await bed.waitForText(page, "status", "open, waiting for the reader");
  await sim.request("unasked BBFF01020304050607");
  await bed.waitForText(page, "status", "closed");
  await bed.waitForText(page, "data", /^BBFF70/);
  await show(page);
  return page;
}

// This bridge's lines of the log (the prefix keeps the lines of earlier runs before them).
function bridgeLines(port) {
  const lines = bed.bridgeLog().split(/\r?\n/).filter(Boolean);
  const start = lines.findLastIndex((l) => l.endsWith(`listening on 127.0.0.1:${port}`));
  return lines.slice(Math.max(start, 0));
}

async function main() {
  bed.register("plover/win/Plover.ocx");
  const sim = await bed.startSerialSim(COM, "plover_reader/plover-sim", "--max-time", "120", "--exit-on-eof",
    "--uid", "1A2B3C4D");
  const bridge = await bed.startBridge(bed.workDir("demo"), "--examples");
  let browser;
  try {
    browser = await bed.launchBrowser();
    console.log(`-- ${bridge.page("plover.html")} in headless Chromium, bridge ${bridge.url} (${arch}), reader on COM${COM}`);
    console.log("-- card session (polling): find card, beep, display, halt, close");
    const first = await pollingSession(browser, bridge, "1");
    await first.screenshot({ path: screenshot, fullPage: true });
    await first.close();
    console.log("-- event mode: the reader's own message and the find card's answer arrive as cardEvent");
    await (await eventSession(browser, bridge, sim)).close();
    console.log("-- card session with 256 beeps: the control's message box reaches the page");
    await (await pollingSession(browser, bridge, "256")).close();
  } finally {
    await browser?.close();
    await bridge.stop();
    await sim.stop();
  }
  console.log("  reader log:");
  for (const l of sim.lines.filter((l) => /^(beep|lcd) /.test(l))) console.log(`    ${l}`);
  console.log("  bridge log:");
  for (const l of bridgeLines(bridge.port)) console.log(`    ${l}`);
  console.log(`  screenshot: ${screenshot}`);
}

main().then(() => process.exit(0), (e) => {
  console.error(`bridge demo: ${e.stack || e}`);
  process.exit(1);
});
