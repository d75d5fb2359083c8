// Harkline's bridge page in headless Chromium against the telephony simulator: connect,
// listen to the channel once connected, and the server hanging up, each told by events.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openPage, register, setField, startBridge, startTelephonySim, waitForText, workDir } from "./bed.js";

let bridge;
let browser;
before(async () => {
  register("harkline/win/Harkline.ocx");
  bridge = await startBridge(workDir("pages-harkline"), "--examples");
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await bridge?.stop();
});

test("a call: connected, listening to channel 5, then the server hangs up", async () => {
  const server = await startTelephonySim("--max-time", "60", "--after-listen", "1000:close");
  try {
    const page = await openPage(browser, bridge.page("harkline.html", `?bridge=${encodeURIComponent(bridge.url)}`));
    await setField(page, "port", server.port);
    const states = [];
    await page.exposeFunction("recordState", (s) => states.push(s));
    await page.$eval("#state", (e) =>
      new MutationObserver(() => window.recordState(e.textContent)).observe(e, { childList: true, characterData: true, subtree: true }));
    await page.click("#connect");
    await waitForText(page, "state", "the server hung up");
    assert.deepEqual(states, ["connecting", "connected", "listening to channel 5", "the server hung up"]);
    // The control listened on the channel the page chose: the server saw the command and
    // streamed audio until it closed the connection.
    assert.ok(server.lines.some((l) => / cmd 1 .*ListenTele$/.test(l) && l.includes("|00050000|")), server.lines.join("\n"));
    assert.ok(server.lines.some((l) => / close 1 sent=[1-9]/.test(l)), server.lines.join("\n"));
  } finally {
    await server.stop();
  }
});
