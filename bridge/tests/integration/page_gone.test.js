// A page closed in the middle of a Plover command: the bridge releases its control, so
// its port is closed and the next page opens it and runs a card session.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openPage, register, startBridge, startSerialSim, workDir } from "./bed.js";

const COM = 213;
let bridge;
let browser;
before(async () => {
  register("plover/win/Plover.ocx");
  bridge = await startBridge(workDir("page-gone"), "--examples");
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await bridge?.stop();
});

// Runs in the page: the client from the bridge's own folder, one Plover.
const PAGE_SCRIPT = async (url, com, steps) => {
  const { DeviceBridge } = await import("/bridge/client/devicebridge.js");
  const reader = await DeviceBridge.connect(url).create("PloverOCX.Plover");
  const results = { open: await reader.OpenPort2(String(com), "9600") };
  if (steps === "wait") {
    window.waiting = reader.DelayTime(5000);
    return results;
  }
  results.found = await reader.FunFindCard("1");
  results.closed = await reader.closePort();
  return results;
};

test("a page closed during a command frees the port for the next page", async () => {
  const sim = await startSerialSim(COM, "plover_reader/plover-sim", "--max-time", "60", "--exit-on-eof", "--uid", "1A2B3C4D");
  try {
    const first = await openPage(browser, bridge.page("plover.html"));
    assert.deepEqual(await first.evaluate(PAGE_SCRIPT, bridge.url, COM, "wait"), { open: true });
    await new Promise((r) => setTimeout(r, 300));
    const closedAt = Date.now();
    await first.close();

    const next = await openPage(browser, bridge.page("plover.html"));
    const results = await next.evaluate(PAGE_SCRIPT, bridge.url, COM, "session");
    assert.deepEqual(results, { open: true, found: "1 BBFF701A2B3C4D74", closed: true });
    // At the latest when the running wait returned.
    assert.ok(Date.now() - closedAt < 15000);
    await next.close();
  } finally {
    await sim.stop();
  }
});
