// Plover's bridge page in headless Chromium against the reader simulator: the card
// session in polling mode, the reader's own data and a find card in event mode, and a
// beep count that does not fit a byte, whose message box reaches the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openPage, register, setField, startBridge, startSerialSim, waitForText, text, workDir } from "./bed.js";

const COM = 211;
let bridge;
let browser;
before(async () => {
  register("plover/win/Plover.ocx");
  bridge = await startBridge(workDir("pages-plover"), "--examples");
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await bridge?.stop();
});

async function ploverPage(fields = {}) {
  const page = await openPage(browser, bridge.page("plover.html", `?bridge=${encodeURIComponent(bridge.url)}`));
  await setField(page, "port", COM);
  for (const [id, value] of Object.entries(fields)) await setField(page, id, value);
  return page;
}

async function withReader(session) {
  const sim = await startSerialSim(COM, "plover_reader/plover-sim", "--max-time", "60", "--exit-on-eof", "--uid", "1A2B3C4D");
  try {
    await session(sim);
  } finally {
    await sim.stop();
  }
}

test("card session in polling mode: find, beep, display, halt, close", () =>
  withReader(async (sim) => {
    const page = await ploverPage();
    await page.click("#session");
    await waitForText(page, "lcd", /^1 /);
    await waitForText(page, "status", "closed");
    assert.equal(await text(page, "found"), "1 BBFF701A2B3C4D74");
    assert.equal(await text(page, "beep"), "1  BBFFB0F4");
    assert.equal(await text(page, "lcd"), "1 BBFFC08400");
    assert.ok(sim.lines.some((l) => l === 'lcd "Welcome"'), sim.lines.join("\n"));
    assert.deepEqual(page.dialogs, []);
    await page.close();
  }));

test("event mode: the reader's data arrives as cardEvent, and so does the find card's answer", () =>
  withReader(async (sim) => {
    const page = await ploverPage();
    const data = [];
    await page.exposeFunction("recordData", (d) => data.push(d));
    await page.$eval("#data", (e) =>
      new MutationObserver(() => window.recordData(e.textContent)).observe(e, { childList: true, characterData: true, subtree: true }));
    await page.click("#listen");
    await waitForText(page, "status", "open, waiting for the reader");
    await sim.request("unasked BBFF01020304050607");
    await waitForText(page, "found", /^[01] /);
    await waitForText(page, "status", "closed");
    // The reader's own message, through the event and FunGetEveData.
    assert.equal(data[0], "BBFF01020304050607");
    // The find card's answer is taken by the event when the port's notification is
    // dispatched before the command looks at the port, as it is but on a loaded machine;
    // then the command returns "0 ". Either way the answer reaches the page once.
    const found = await text(page, "found");
    if (found === "0 ") {
      await waitForText(page, "data", "BBFF701A2B3C4D74");
      assert.deepEqual(data, ["BBFF01020304050607", "BBFF701A2B3C4D74"]);
    } else {
      assert.equal(found, "1 BBFF701A2B3C4D74");
      assert.deepEqual(data, ["BBFF01020304050607"]);
    }
    await page.close();
  }));

test("a beep count past a byte: the control's box reaches the page, the session goes on", () =>
  withReader(async () => {
    const page = await ploverPage({ beeps: "256" });
    await page.click("#session");
    // The port reads "closed" before the session too: the display's answer comes first.
    await waitForText(page, "lcd", /^1 /);
    await waitForText(page, "status", "closed");
    assert.equal(await text(page, "box"), "Overflow");
    assert.deepEqual(page.dialogs, ["Overflow"]);
    assert.equal(await text(page, "found"), "1 BBFF701A2B3C4D74");
    assert.equal(await text(page, "beep"), "0 ");
    assert.equal(await text(page, "lcd"), "1 BBFFC08400");
    await page.close();
  }));
