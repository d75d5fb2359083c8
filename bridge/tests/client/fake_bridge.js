// A stand-in for devicebridge.exe that the client's unit tests script: it speaks the
// protocol's framing and hello, makes objects on create, and leaves every call to the
// test's answer function.
import { WebSocketServer } from "ws";

export const PLOVER_MEMBERS = [
  { name: "OpenPort1", kind: "method" },
  { name: "FunGetEveData", kind: "method" },
  { name: "FunFindCard", kind: "method" },
  { name: "ReadBlock", kind: "method" },
  { name: "CommPort", kind: "get" },
  { name: "CommPort", kind: "put" },
];

// answer(request, peer) handles a call or release; peer.reply(result, byref),
// peer.fail(error), peer.send(message) and peer.drop() answer it. Returns the server,
// its url and every request received, in order. options.speaks: the protocol version
// the stand-in accepts in hello (1); options.create(request, peer): answers a create
// in place of the stand-in's made object.
export async function startFakeBridge(answer = () => {}, { speaks = 1, create } = {}) {
  const server = new WebSocketServer({ host: "127.0.0.1", port: 0 });
  await new Promise((resolve) => server.once("listening", resolve));
  const requests = [];
  let nextObject = 1;
  server.on("connection", (socket) => {
    socket.on("message", (data) => {
      const request = JSON.parse(data.toString());
      requests.push(request);
      const send = (message) => socket.send(JSON.stringify(message));
      const peer = {
        send,
        reply: (result, byref) => send({ type: "reply", id: request.id, result, ...(byref ? { byref } : {}) }),
        fail: (error) => send({ type: "reply", id: request.id, error }),
        drop: () => socket.terminate(),
      };
      if (request.op === "hello") {
        if (request.version === speaks) peer.reply({ version: speaks, controls: [] });
        else peer.fail({ number: -2147418113, description: "version", source: "devicebridge", code: "version" });
      } else if (request.op === "create") {
        if (create) create(request, peer);
        else peer.reply({ object: nextObject++, members: PLOVER_MEMBERS, events: ["cardEvent"] });
      } else {
        answer(request, peer);
      }
    });
  });
  const url = `ws://127.0.0.1:${server.address().port}/`;
  return {
    url,
    requests,
    close: () => new Promise((resolve) => {
      for (const client of server.clients) client.terminate();
      server.close(resolve);
    }),
  };
}
