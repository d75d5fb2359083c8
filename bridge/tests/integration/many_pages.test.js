// Fifty connections at once, each with its own controls on its own thread: every call
// is answered to the connection that made it, one connection's object numbers mean
// nothing to another, their waits run side by side, the 65th connection is refused, and
// those that go away leave the others serving.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { register, startBridge, workDir } from "./bed.js";
import { wsConnect } from "./wire.js";

const PAGES = 50;
let bridge;
before(async () => {
  register("plover/win/Plover.ocx");
  register("wren/win/Wren.ocx");
  bridge = await startBridge(workDir("many-pages"), "--examples");
});
after(async () => {
  await bridge?.stop();
});

test("50 connections at once each keep their own controls", async () => {
  const pages = await Promise.all(Array.from({ length: PAGES }, () => wsConnect(bridge.url, { origin: bridge.origin })));
  await Promise.all(pages.map((p) => p.hello()));
  // Page i makes one Plover, or a Plover and a Wren when i is odd.
  const owned = await Promise.all(pages.map(async (p, i) => {
    const objects = [await p.create("PloverOCX.Plover")];
    if (i % 2) objects.push(await p.create("PWren.Wren"));
    return objects;
  }));

  // Each page's own value comes back to that page.
  const values = await Promise.all(pages.map((p, i) => p.call(owned[i][0], "HexToDec", (i + 1).toString(16))));
  assert.deepEqual(values.map((v) => v.result), Array.from({ length: PAGES }, (_, i) => String(i + 1)));

  // A number another page owns names nothing here.
  let tried = 0;
  for (let i = 0; i < PAGES; i++) {
    const mine = new Set(owned[i]);
    const foreign = owned.flat().find((n) => !mine.has(n));
    if (foreign === undefined) continue;
    tried++;
    const reply = await pages[i].call(foreign, "HexToDec", "FF");
    assert.equal(reply.error?.code, "unknown-object", `page ${i} calling object ${foreign}`);
  }
  assert.ok(tried >= PAGES / 2, `${tried} pages had another page's object number to try`);

  // Every page waits a second at once: the waits run side by side, not one after another.
  const started = Date.now();
  const waits = await Promise.all(pages.map((p, i) => p.call(owned[i][0], "DelayTime", 1000)));
  const took = Date.now() - started;
  assert.ok(waits.every((w) => !w.error), JSON.stringify(waits.find((w) => w.error)));
  assert.ok(took < 15000, `50 waits of a second took ${took} ms`);

  // 64 pages at most: 14 more fit, the next is refused before the upgrade.
  const more = await Promise.all(Array.from({ length: 14 }, () => wsConnect(bridge.url, { origin: bridge.origin })));
  await assert.rejects(wsConnect(bridge.url, { origin: bridge.origin }), { status: 503 });
  await Promise.all(more.map((p) => p.close()));

  // Half go away; the others serve on.
  await Promise.all(pages.slice(0, PAGES / 2).map((p) => p.close()));
  const rest = await Promise.all(pages.slice(PAGES / 2).map((p, j) => p.call(owned[PAGES / 2 + j][0], "HexToDec", "10")));
  assert.ok(rest.every((r) => r.result === "16"));
  await Promise.all(pages.slice(PAGES / 2).map((p) => p.close()));
});
