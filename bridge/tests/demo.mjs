// The bridge's part of the demo: devicebridge.exe under Wine with the reader
// simulators, headless Chromium running the example pages as an operator would, the
// results the pages decoded printed, and a screenshot of each page written.
//
//   node bridge/tests/demo.mjs <output folder>     (in the test bed's environment)
import path from "node:path";
import { mkdirSync } from "node:fs";
import { launchBrowser, openPage, register, setField, startBridge, startSerialSim, text, waitForText, workDir } from "./integration/bed.js";

const out = path.resolve(process.argv[2] || "build/demo");
mkdirSync(out, { recursive: true });
const COM = 231;

async function show(page, title, ids) {
  console.log(`  ${title}`);
  for (const id of ids) console.log(`    ${id.padEnd(8)} ${await text(page, id)}`);
}

register("plover/win/Plover.ocx");
register("wren/win/Wren.ocx");
const bridge = await startBridge(workDir("demo"), "--examples");
const browser = await launchBrowser();
let failed = false;
try {
  console.log(`devicebridge.exe listening at ${bridge.url}, pages at ${bridge.page("")}`);

  const reader = await startSerialSim(COM, "plover_reader/plover-sim", "--max-time", "60", "--exit-on-eof", "--uid", "1A2B3C4D");
  try {
    const page = await openPage(browser, bridge.page("plover.html", `?bridge=${encodeURIComponent(bridge.url)}`));
    await setField(page, "port", COM);
    await page.click("#session");
    await waitForText(page, "lcd", /^1 /);
    await waitForText(page, "status", "closed");
    await show(page, "Plover, card session (polling):", ["found", "beep", "lcd", "status"]);
    await page.screenshot({ path: path.join(out, "bridge-plover.png") });
  } finally {
    await reader.stop();
  }

  const wren = await startSerialSim(COM, "wren_reader/wren-sim", "--max-seconds", "60", "--exit-on-eof");
  try {
    const page = await openPage(browser, bridge.page("wren.html", `?bridge=${encodeURIComponent(bridge.url)}`));
    await setField(page, "port", COM);
    await page.click("#open");
    await waitForText(page, "status", `open on COM${COM}`);
    await wren.request("card 123456789A", /^sent /);
    await waitForText(page, "count", "1");
    await show(page, "Wren, a card presented:", ["cardNo", "cardNum", "count"]);
    await page.screenshot({ path: path.join(out, "bridge-wren.png") });
  } finally {
    await wren.stop();
  }
  console.log(`  screenshots: ${path.join(out, "bridge-plover.png")}, ${path.join(out, "bridge-wren.png")}`);
} catch (e) {
  failed = true;
  console.log(`bridge demo failed: ${e.message}`);
} finally {
  await browser.close();
  await bridge.stop();
}
process.exit(failed ? 1 : 0);
