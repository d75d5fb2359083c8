// The client against a scripted stand-in bridge: a Promise per call, by-reference
// results, events in their order, errors as a script sees them, no bridge, and a
// connection that goes away with calls still waiting.
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { WebSocket } from "ws";
import { DeviceBridge, DeviceBridgeError } from "../../client/devicebridge.js";
import { startFakeBridge } from "./fake_bridge.js";

let bridge;
let connection;
afterEach(async () => {
  connection?.close();
  connection = undefined;
  await bridge?.close();
  bridge = undefined;
});

function connect(url = bridge.url) {
  connection = DeviceBridge.connect(url, { WebSocket });
  return connection;
}

// A loopback port nobody listens on.
async function closedPort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

test("create works on a connection whose socket has not opened yet, after hello", async () => {
  bridge = await startFakeBridge();
  const reader = await connect().create("PloverOCX.Plover");
  assert.equal(reader.object, 1);
  assert.deepEqual(bridge.requests.map((r) => r.op), ["hello", "create"]);
  assert.equal(bridge.requests[0].version, 1);
  assert.equal(bridge.requests[1].progid, "PloverOCX.Plover");
  // The proxy is not a thenable: awaiting it gave the proxy, not a call named "then".
  assert.equal(reader.then, undefined);
  assert.equal(bridge.requests.length, 2);
});

test("a method resolves to its result; call() also carries by-reference values", async () => {
  bridge = await startFakeBridge((request, peer) => {
    if (request.method === "OpenPort1") peer.reply(true);
    if (request.method === "ReadBlock") peer.reply("1 00", { 2: "A0A1A2A3A4A5" });
  });
  const reader = await connect().create("PloverOCX.Plover");
  assert.equal(await reader.OpenPort1("7", "9600"), true);
  assert.deepEqual(await reader.call("ReadBlock", "1", 4, null), { result: "1 00", byref: { 2: "A0A1A2A3A4A5" } });
  assert.deepEqual(await reader.call("OpenPort1", "7", "9600"), { result: true });
  const calls = bridge.requests.filter((r) => r.op === "call");
  assert.deepEqual(calls[0].args, ["7", "9600"]);
  assert.equal(calls[0].object, reader.object);
  assert.deepEqual(calls[1].args, ["1", 4, null]);
  // Request ids are the client's own and never repeat on a connection.
  const ids = bridge.requests.map((r) => r.id);
  assert.equal(new Set(ids).size, ids.length);
});

test("members are found without regard to case; names that are no method are undefined", async () => {
  bridge = await startFakeBridge((request, peer) => peer.reply(request.method));
  const reader = await connect().create("PloverOCX.Plover");
  assert.equal(await reader.openport1("1", "9600"), "OpenPort1");
  assert.equal(reader.NoSuchMethod, undefined);
  assert.equal(reader.CommPort, undefined, "a property is read through get()");
  assert.ok("FunFindCard" in reader);
  assert.ok(!("NoSuchMethod" in reader));
});

test("properties are read and written through get and set", async () => {
  let port = 3;
  bridge = await startFakeBridge((request, peer) => {
    if (request.kind === "get") peer.reply(port);
    if (request.kind === "put") {
      port = request.args[0];
      peer.reply(null);
    }
  });
  const reader = await connect().create("PloverOCX.Plover");
  assert.equal(await reader.get("CommPort"), 3);
  assert.equal(await reader.set("CommPort", 9), undefined);
  assert.equal(await reader.get("CommPort"), 9);
  const calls = bridge.requests.filter((r) => r.op === "call");
  assert.deepEqual(calls.map((r) => [r.method, r.kind, r.args]), [
    ["CommPort", "get", undefined],
    ["CommPort", "put", [9]],
    ["CommPort", "get", undefined],
  ]);
});

test("an event fired during a call reaches its handlers before the call's result", async () => {
  bridge = await startFakeBridge((request, peer) => {
    if (request.method !== "FunFindCard") return;
    peer.send({ type: "event", object: request.object, name: "cardEvent", args: ["BBFF", 7] });
    peer.send({ type: "event", object: 99, name: "cardEvent", args: ["someone else's"] });
    peer.reply("0 ");
  });
  const reader = await connect().create("PloverOCX.Plover");
  const seen = [];
  const handler = (...args) => seen.push(["handler", ...args]);
  reader.on("cardevent", handler);
  reader.on("cardEvent", () => seen.push(["second"]));
  seen.push(["result", await reader.FunFindCard("1")]);
  assert.deepEqual(seen, [["handler", "BBFF", 7], ["second"], ["result", "0 "]]);

  seen.length = 0;
  reader.off("CARDEVENT", handler);
  await reader.FunFindCard("1");
  assert.deepEqual(seen, [["second"]]);
  reader.off("cardEvent");
  await reader.FunFindCard("1");
  assert.deepEqual(seen, [["second"]]);
});

test("a handler that throws does not keep the others or the reply from the page", async () => {
  bridge = await startFakeBridge((request, peer) => {
    peer.send({ type: "event", object: request.object, name: "cardEvent", args: [] });
    peer.reply("done");
  });
  const reader = await connect().create("PloverOCX.Plover");
  const reported = [];
  const original = globalThis.reportError;
  globalThis.reportError = (e) => reported.push(e.message);
  try {
    let later = 0;
    reader.on("cardEvent", () => {
      throw new Error("page bug");
    });
    reader.on("cardEvent", () => later++);
    assert.equal(await reader.FunFindCard("1"), "done");
    assert.equal(later, 1);
    assert.deepEqual(reported, ["page bug"]);
  } finally {
    globalThis.reportError = original;
  }
});

const errorCases = [
  {
    name: "a control's run-time error",
    error: { number: -2146828282, description: "Overflow", source: "PloverOCX.Plover" },
    code: null,
  },
  {
    name: "a refusal of the bridge",
    error: { number: -2147352570, description: "Unknown name.", source: "devicebridge", code: "unknown-member" },
    code: "unknown-member",
  },
];
for (const { name, error, code } of errorCases) {
  test(`${name} rejects the call with a DeviceBridgeError`, async () => {
    bridge = await startFakeBridge((request, peer) => peer.fail(error));
    const reader = await connect().create("PloverOCX.Plover");
    const rejected = await reader.FunFindCard("1").catch((e) => e);
    assert.ok(rejected instanceof DeviceBridgeError);
    assert.ok(rejected instanceof Error);
    assert.equal(rejected.number, error.number);
    assert.equal(rejected.description, error.description);
    assert.equal(rejected.message, error.description);
    assert.equal(rejected.source, error.source);
    assert.equal(rejected.code, code);
    // The connection serves on.
    bridge.requests.length = 0;
    await assert.rejects(reader.FunFindCard("1"), DeviceBridgeError);
    assert.equal(bridge.requests.length, 1);
  });
}

test("a create the bridge refuses rejects with its code", async () => {
  const refusal = { number: -2147024891, description: "not one of the suite's controls", source: "devicebridge", code: "not-allowed" };
  bridge = await startFakeBridge(() => {}, { create: (request, peer) => peer.fail(refusal) });
  await assert.rejects(connect().create("Shell.Application"), { code: "not-allowed", number: -2147024891 });
});

test("no bridge listening: every request rejects with a clear error", async () => {
  const url = `ws://127.0.0.1:${await closedPort()}/`;
  const c = connect(url);
  const [created, ready] = await Promise.all([c.create("PWren.Wren").catch((e) => e), c.ready.catch((e) => e)]);
  for (const error of [created, ready]) {
    assert.ok(error instanceof DeviceBridgeError);
    assert.equal(error.code, "no-bridge");
    assert.equal(error.description, `No device bridge answers at ${url}: is devicebridge.exe running, and does it allow this page's origin?`);
  }
  // Later requests are refused at once, with the same words.
  await assert.rejects(c.create("PWren.Wren"), { code: "no-bridge" });
});

test("the bridge going away rejects every waiting call, and later ones at once", async () => {
  let peerOfCall;
  bridge = await startFakeBridge((request, peer) => {
    if (request.op === "call") peerOfCall = peer;
  });
  const reader = await connect().create("PloverOCX.Plover");
  const waiting = [reader.FunFindCard("1"), reader.OpenPort1("1", "9600")].map((p) => p.catch((e) => e));
  while (bridge.requests.filter((r) => r.op === "call").length < 2) await new Promise((r) => setTimeout(r, 5));
  peerOfCall.drop();
  for (const error of await Promise.all(waiting)) {
    assert.ok(error instanceof DeviceBridgeError);
    assert.equal(error.code, "closed");
    assert.match(error.description, /closed the connection/);
  }
  await assert.rejects(reader.FunFindCard("1"), { code: "closed" });
});

test("close() rejects the calls still waiting", async () => {
  bridge = await startFakeBridge(() => {});
  const reader = await connect().create("PloverOCX.Plover");
  const waiting = reader.FunFindCard("1").catch((e) => e);
  connection.close();
  assert.equal((await waiting).code, "closed");
  await assert.rejects(reader.FunFindCard("1"), { code: "closed" });
});

test("a hello the bridge refuses fails the connection with its error", async () => {
  bridge = await startFakeBridge(() => {}, { speaks: 2 });
  const c = connect();
  const error = await c.create("PloverOCX.Plover").catch((e) => e);
  assert.equal(error.code, "version");
  await assert.rejects(c.ready, { code: "version" });
  assert.deepEqual(bridge.requests.map((r) => r.op), ["hello"], "create waited for hello and was never sent");
});

test("boxes: window.alert shows the text by default; a page's handler replaces it", async () => {
  const box = { type: "box", object: 1, text: "Overflow", caption: "Plover", buttons: "OK", answer: "OK" };
  bridge = await startFakeBridge((request, peer) => {
    peer.send(box);
    peer.reply("0 ");
  });
  const reader = await connect().create("PloverOCX.Plover");
  const alerts = [];
  globalThis.alert = (text) => alerts.push(text);
  try {
    assert.equal(await reader.FunFindCard("256"), "0 ");
    assert.deepEqual(alerts, ["Overflow"]);
    const boxes = [];
    connection.onBox((b) => boxes.push(b));
    await reader.FunFindCard("256");
    assert.deepEqual(boxes, [{ object: 1, text: "Overflow", caption: "Plover", buttons: "OK", answer: "OK" }]);
    assert.deepEqual(alerts, ["Overflow"]);
    connection.onBox(null);
    await reader.FunFindCard("256");
    assert.deepEqual(alerts, ["Overflow", "Overflow"]);
  } finally {
    delete globalThis.alert;
  }
});

test("release asks the bridge to release the object and stops its events", async () => {
  bridge = await startFakeBridge((request, peer) => {
    if (request.op === "release") {
      peer.send({ type: "event", object: request.object, name: "cardEvent", args: [] });
      peer.reply(null);
    }
  });
  const reader = await connect().create("PloverOCX.Plover");
  let events = 0;
  reader.on("cardEvent", () => events++);
  await reader.release();
  const last = bridge.requests.at(-1);
  assert.deepEqual([last.op, last.object], ["release", reader.object]);
  assert.equal(events, 0);
});
