// node scripts/demo/bridge_pages.mjs <output folder>   (in the Wine bed's environment)
//
// The bridge's example pages in headless Chromium, as an operator uses them:
// devicebridge.exe under Wine with its example pages, the reader simulators on COM7.
// Plover's page (examples/bridge/plover.html): a card session in polling mode, one in
// event mode, and one with a beep count that does not fit a byte, whose message box
// reaches the page. Wren's page (examples/bridge/wren.html): a card presented. Prints
// what the pages showed, decoded, what the readers saw and what the bridge logged; writes
// bridge-plover.png (after the first session) and bridge-wren.png to the folder.
import { mkdirSync } from "node:fs";
import path from "node:path";

const out = process.argv[2];
if (!out) {
  console.error("usage: node scripts/demo/bridge_pages.mjs <output folder>");
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const arch = (process.env.BRIDGE_ARCH ||= "win32");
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
  data: {
    "": (hex) => (hex.slice(4, 6) === "70" ? `the find card's answer, after the reader's own message: card ${hex.slice(6, -2)}`
      : `the reader's own message (status ${hex.slice(4, 6)})`),
  },
  // Wren: the card's five bytes in hexadecimal, and its last four as a 10-digit number.
  cardNum: { "": (digits) => `${Number(digits).toString(16).toUpperCase().padStart(8, "0")} in decimal: the card's last four bytes` },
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

async function show(page, fields = FIELDS) {
  for (const id of fields) {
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
// comes as an event too, as a rule; now and then (seen on a busy machine) the command
// returns the answer itself instead. The page shows it either way, and the demo says
// which happened. Once the page says "closed", both fields are final (the event's data
// was asked for before the port's close).
async function eventSession(browser, bridge, sim) {
  const page = await openPlover(browser, bridge, "1");
  await page.click("#listen");
  await bed.waitForText(page, "status", "open, waiting for the reader");
  await sim.request("unasked BBFF01020304050607");
  await bed.waitForText(page, "status", "closed");
  await show(page);
  const asEvent = (await bed.text(page, "data")).startsWith("BBFF70");
  const asResult = (await bed.text(page, "found")).startsWith("1 BBFF70");
  if (!asEvent && !asResult) throw new Error("the find card's answer reached the page neither as an event nor as a result");
  if (!asEvent) console.log("  (this time the find card's answer came as the command's result, not as cardEvent)");
  return page;
}

// Wren's page: the port opened, a card presented to the reader, the port closed.
async function wrenCard(browser, bridge, sim) {
  const page = await bed.openPage(browser, bridge.page("wren.html", `?bridge=${encodeURIComponent(bridge.url)}`));
  await bed.setField(page, "port", COM);
  await page.click("#open");
  await bed.waitForText(page, "status", `open on COM${COM}`);
  await sim.request("card 123456789A", /^sent /);
  await bed.waitForText(page, "count", "1");
  await page.click("#close");
  await bed.waitForText(page, "status", "closed");
  await show(page, ["status", "cardNo", "cardNum", "count"]);
  return page;
}

async function withReader(program, args, body) {
  const sim = await bed.startSerialSim(COM, program, ...args);
  try {
    await body(sim);
  } finally {
    await sim.stop();
  }
  return sim;
}

async function main() {
  bed.register("plover/win/Plover.ocx");
  bed.register("wren/win/Wren.ocx");
  const bridge = await bed.startBridge(bed.workDir("demo"), "--examples");
  let browser;
  const sims = [];
  try {
    browser = await bed.launchBrowser();
    console.log(`-- devicebridge.exe (${arch}) at ${bridge.url}, its pages at ${bridge.page("")}, readers on COM${COM}`);
    sims.push(await withReader("plover_reader/plover-sim", ["--max-time", "120", "--exit-on-eof", "--uid", "1A2B3C4D"],
      async (sim) => {
        console.log("-- plover.html, card session (polling): find card, beep, display, halt, close");
        const first = await pollingSession(browser, bridge, "1");
        await first.screenshot({ path: path.join(out, "bridge-plover.png"), fullPage: true });
        await first.close();
        console.log("-- plover.html, event mode: the reader's own message, then the find card's answer, arrive as cardEvent");
        await (await eventSession(browser, bridge, sim)).close();
        console.log("-- plover.html, card session with 256 beeps: the control's message box reaches the page");
        await (await pollingSession(browser, bridge, "256")).close();
      }));
    sims.push(await withReader("wren_reader/wren-sim", ["--max-seconds", "60", "--exit-on-eof"], async (sim) => {
      console.log("-- wren.html, a card presented to the reader");
      const page = await wrenCard(browser, bridge, sim);
      await page.screenshot({ path: path.join(out, "bridge-wren.png"), fullPage: true });
      await page.close();
    }));
  } finally {
    await browser?.close();
    await bridge.stop();
  }
  console.log("  readers' logs:");
  for (const l of sims.flatMap((s) => s.lines).filter((l) => /^(beep|lcd|sent) /.test(l))) console.log(`    ${l}`);
  console.log("  bridge log (no arguments or results in it):");
  for (const l of bridge.log().split(/\r?\n/).filter(Boolean)) console.log(`    ${l}`);
  console.log(`  screenshots: ${path.join(out, "bridge-plover.png")}, ${path.join(out, "bridge-wren.png")}`);
}

main().then(() => process.exit(0), (e) => {
  console.error(`bridge demo: ${e.stack || e}`);
  process.exit(1);
});
