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

async function logLine(pattern, ms) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const line = bridge.log().split("\n").find((l) => pattern.test(l));
    if (line) return line;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`the bridge logged no ${pattern} in ${ms} ms:\n${bridge.log()}`);
}

test("a page closed during a command frees the port for the next page", async () => {
  const sim = await startSerialSim(COM, "plover_reader/plover-sim", "--max-time", "60", "--exit-on-eof", "--uid", "1A2B3C4D");
  try {
    const first = await openPage(browser, bridge.page("plover.html"));
    assert.deepEqual(await first.evaluate(PAGE_SCRIPT, bridge.url, COM, "wait"), { open: true });
    await new Promise((r) => setTimeout(r, 300));
    const closedAt = Date.now();
    await first.close();
    // Released at the latest when the running wait returns (5 s after it began).
    await logLine(/connection 1 closed/, 10000);
    await logLine(/connection 1 released object 1\b/, 10000);
    assert.ok(Date.now() - closedAt < 8000, `released ${Date.now() - closedAt} ms after the page closed`);

    // The next page has the port to itself: no reader thread of the first takes its bytes.
    const next = await openPage(browser, bridge.page("plover.html"));
    const results = await next.evaluate(PAGE_SCRIPT, bridge.url, COM, "session");
    assert.deepEqual(results, { open: true, found: "1 BBFF701A2B3C4D74", closed: true });
    await next.close();
    await logLine(/connection 2 released object 1\b/, 10000);
    // The log names connections and objects, never what a card said.
    assert.doesNotMatch(bridge.log(), /1A2B3C4D/);
  } finally {
    await sim.stop();
  }
});
