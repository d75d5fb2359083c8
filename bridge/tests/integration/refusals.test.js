// What the bridge refuses, each time serving the next connection as before: origins
// off the allowlist, a Host that is not its loopback address, anything but the suite's
// controls, malformed JSON, an oversized frame, a frame the client did not mask. And the
// WebSocket features a client may use: fragmented messages, pings, the close handshake.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { register, startBridge, workDir } from "./bed.js";
import { frame, rawUpgrade, readUntilClosed, wsConnect } from "./wire.js";

const ALSO_ALLOWED = "https://counter.example.net";
let bridge;
before(async () => {
  register("plover/win/Plover.ocx");
  bridge = await startBridge(workDir("refusals"), "--examples", "--allow-origin", ALSO_ALLOWED);
});
after(async () => {
  await bridge?.stop();
});

// A connection from the bridge's own origin that makes a control and calls it: the
// bridge still serves after whatever came before.
async function stillServes() {
  assert.ok(!bridge.exited(), "devicebridge.exe is still running");
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  try {
    assert.equal((await peer.hello()).result.version, 1);
    const reader = await peer.create("PloverOCX.Plover");
    assert.deepEqual((await peer.call(reader, "HexToDec", "FF")).result, "255");
  } finally {
    await peer.close();
  }
}

test("hello names the suite's four controls", async () => {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  const hello = await peer.hello();
  assert.deepEqual(hello.result.controls.map((c) => c.progid).sort(),
    ["CARDLET.CardletCtrl.1", "HARKLINE.HarklineCtrl.1", "PWren.Wren", "PloverOCX.Plover"]);
  await peer.close();
});

test("origins off the allowlist are refused before the upgrade", async () => {
  for (const origin of [undefined, "http://evil.example", "null", `http://127.0.0.1:${bridge.port + 1}`, "http://localhost.evil.example"]) {
    await assert.rejects(wsConnect(bridge.url, { origin }), { status: 403 }, `origin ${origin}`);
  }
  assert.match(bridge.log(), /refused origin "http:\/\/evil\.example"/);
  const allowed = await wsConnect(bridge.url, { origin: ALSO_ALLOWED });
  assert.equal((await allowed.hello()).result.version, 1);
  await allowed.close();
  await stillServes();
});

test("a Host header that is not the bridge's loopback address is refused", async () => {
  const cases = [
    [`evil.example:${bridge.port}`, 403],
    [`127.0.0.1.evil.example:${bridge.port}`, 403],
    [`127.0.0.1:${bridge.port + 1}`, 403],
    [`127.0.0.1:${bridge.port}`, 101],
    [`localhost:${bridge.port}`, 101],
  ];
  for (const [host, status] of cases) {
    const { status: got, socket } = await rawUpgrade(bridge.port, { host, origin: bridge.origin });
    socket.destroy();
    assert.equal(got, status, `Host: ${host}`);
  }
  await stillServes();
});

test("only the suite's controls can be created, by ProgID or CLSID", async () => {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  await peer.hello();
  for (const progid of ["Shell.Application", "WScript.Shell", "{13709620-C279-11CE-A49E-444553540000}", "ploverocx.plover.2", ""]) {
    const reply = await peer.send({ op: "create", progid });
    assert.equal(reply.error?.code, "not-allowed", `create ${progid}`);
    assert.equal(reply.error.number, -2147024891);
    assert.equal(reply.error.source, "devicebridge");
  }
  const byClsid = await peer.create("{B56F7942-B054-416C-9BF8-C7339EB593D1}");
  assert.equal((await peer.call(byClsid, "HexToDec", "8000")).result, "-32768");
  await peer.close();
  await stillServes();
});

test("malformed requests get an error reply and the connection goes on", async () => {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  const beforeHello = await peer.send({ op: "create", progid: "PloverOCX.Plover" });
  assert.equal(beforeHello.error.code, "hello-first");
  await peer.hello();
  const cases = [
    ["{not json", null, "bad-json"],
    ["[1,2]", null, "bad-json"],
    ['{"op":"call","id":"7"}', null, "bad-request"],
    ['{"op":"frobnicate","id":8}', 8, "unknown-op"],
    ['{"op":"create","id":9,"progid":"PloverOCX.Plover","extra":1}', 9, "bad-request"],
    ['{"op":"call","id":10,"object":4242,"method":"HexToDec","args":["FF"]}', 10, "unknown-object"],
  ];
  for (const [text, id, code] of cases) {
    const reply = await peer.sendText(text, id);
    assert.equal(reply.error?.code, code, text);
  }
  const reader = await peer.create("PloverOCX.Plover");
  assert.equal((await peer.call(reader, "NoSuchMember")).error.code, "unknown-member");
  assert.equal((await peer.call(reader, "HexToDec", ["FF"])).error.code, "bad-argument");
  assert.equal((await peer.call(reader, "HexToDec", "FF")).result, "255");
  await peer.close();
  await stillServes();
});

// 65536 bytes a message: one of exactly that is read and answered (its unknown field is
// refused as a bad request), one byte more closes the connection.
test("a message at the limit is served, one byte over it closes with 1009", async () => {
  const LIMIT = 65536;
  const padded = (id, bytes) => {
    const base = JSON.stringify({ op: "hello", id, version: 1, pad: "" });
    return JSON.stringify({ op: "hello", id, version: 1, pad: "x".repeat(bytes - base.length) });
  };
  const peer = await wsConnect(bridge.url, { origin: bridge.origin, maxPayload: 0 });
  const atLimit = padded(2, LIMIT);
  assert.equal(Buffer.byteLength(atLimit), LIMIT);
  const served = await peer.sendText(atLimit, 2);
  assert.equal(served.error?.code, "bad-request", JSON.stringify(served));
  peer.ws.send(padded(3, LIMIT + 1));
  const { code } = await peer.closed;
  assert.equal(code, 1009);
  await stillServes();
});

test("a 1 MB frame closes that connection only", async () => {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin, maxPayload: 0 });
  await peer.hello();
  peer.ws.send(JSON.stringify({ op: "hello", id: 2, version: 1, pad: "x".repeat(1 << 20) }));
  const { code } = await peer.closed;
  assert.equal(code, 1009);
  await stillServes();
});

test("a frame the client did not mask, or a binary one, closes that connection only", async () => {
  const hello = JSON.stringify({ op: "hello", id: 1, version: 1 });
  for (const [name, bytes] of [
    ["unmasked", frame(1, hello, { mask: false })],
    ["binary", frame(2, hello)],
  ]) {
    const { status, socket, rest } = await rawUpgrade(bridge.port, { origin: bridge.origin });
    assert.equal(status, 101);
    socket.write(bytes);
    const seen = await readUntilClosed(socket, rest);
    assert.ok(seen.ended, `${name}: the bridge closed the socket`);
    assert.ok(!seen.frames.some((f) => f.opcode === 1), `${name}: no reply`);
    assert.equal(seen.closeCode, 1002, name);
    await stillServes();
  }
});

test("a message in fragments, a ping and the close handshake work", async () => {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  const hello = JSON.stringify({ op: "hello", id: 1, version: 1 });
  const reply = peer.reply(1);
  peer.ws.send(hello.slice(0, 5), { fin: false });
  peer.ws.send(hello.slice(5, 12), { fin: false });
  peer.ws.send(hello.slice(12), { fin: true });
  assert.equal((await reply).result.version, 1);

  const pong = new Promise((resolve) => peer.ws.once("pong", (data) => resolve(data.toString())));
  peer.ws.ping("are you there");
  assert.equal(await pong, "are you there");

  // A fragmented message with a ping between its fragments.
  const create = JSON.stringify({ op: "create", id: 2, progid: "PloverOCX.Plover" });
  const created = peer.reply(2);
  peer.ws.send(create.slice(0, 10), { fin: false });
  peer.ws.ping();
  peer.ws.send(create.slice(10), { fin: true });
  assert.equal(typeof (await created).result.object, "number");

  const { code } = await peer.close(1000);
  assert.equal(code, 1000);
  await stillServes();
});

test("a page's limits: 16 objects, 32 calls waiting; the page serves on within them", async () => {
  const peer = await wsConnect(bridge.url, { origin: bridge.origin });
  await peer.hello();
  const objects = [];
  for (let i = 0; i < 16; i++) objects.push(await peer.create("PloverOCX.Plover"));
  const seventeenth = await peer.send({ op: "create", progid: "PloverOCX.Plover" });
  assert.equal(seventeenth.error?.code, "limit");
  assert.equal(seventeenth.error.number, -2147024882);
  // A released object makes room again.
  assert.equal((await peer.send({ op: "release", object: objects.pop() })).result, null);
  objects.push(await peer.create("PloverOCX.Plover"));

  // One wait runs while 40 more queue up behind it: past 32 the calls are refused at once.
  const calls = Array.from({ length: 41 }, () => peer.call(objects[0], "DelayTime", 50));
  const replies = await Promise.all(calls);
  const refused = replies.filter((r) => r.error?.code === "limit").length;
  const served = replies.filter((r) => !r.error).length;
  assert.equal(refused + served, 41, JSON.stringify(replies.find((r) => r.error && r.error.code !== "limit")));
  assert.ok(refused >= 41 - 33 && served >= 32, `${served} served, ${refused} refused`);
  assert.equal((await peer.call(objects[0], "HexToDec", "FF")).result, "255");
  await peer.close();
  await stillServes();
});
