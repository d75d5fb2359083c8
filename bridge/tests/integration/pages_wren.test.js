// Wren's bridge page in headless Chromium against the reader simulator: a card
// presented, a broken frame that raises nothing, another card.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openPage, register, setField, startBridge, startSerialSim, waitForText, text, workDir } from "./bed.js";

const COM = 212;
let bridge;
let browser;
before(async () => {
  register("wren/win/Wren.ocx");
  bridge = await startBridge(workDir("pages-wren"), "--examples");
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await bridge?.stop();
});

test("cards presented to the reader reach the page in both notations", async () => {
  const sim = await startSerialSim(COM, "wren_reader/wren-sim", "--max-seconds", "60", "--exit-on-eof");
  try {
    const page = await openPage(browser, bridge.page("wren.html", `?bridge=${encodeURIComponent(bridge.url)}`));
    await setField(page, "port", COM);
    await page.click("#open");
    await waitForText(page, "status", `open on COM${COM}`);
    await sim.request("card 123456789A", /^sent /);
    await waitForText(page, "count", "1");
    assert.equal(await text(page, "cardNo"), "123456789A");
    assert.equal(await text(page, "cardNum"), "0878082202");
    // Frames apart, as a reader sends them (the control resynchronises on a pause).
    await sim.request("broken FFFFFFFFFF", /^sent /);
    await new Promise((r) => setTimeout(r, 500));
    await sim.request("card FFFFFFFFFF", /^sent /);
    await waitForText(page, "count", "2");
    assert.equal(await text(page, "cardNo"), "FFFFFFFFFF");
    assert.equal(await text(page, "cardNum"), "4294967295");
    await page.click("#close");
    await waitForText(page, "status", "closed");
    assert.deepEqual(page.errors, []);
  } finally {
    await sim.stop();
  }
});
