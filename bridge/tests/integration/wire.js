// Talking to the bridge below the page's client: the npm ws client with the headers a
// test chooses, and a raw TCP socket that makes its own upgrade and frames.
import crypto from "node:crypto";
import net from "node:net";
import { WebSocket } from "ws";

// A ws connection; resolves once open, or rejects with the HTTP status of the refusal.
export function wsConnect(url, { origin, ...options } = {}) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url, { ...(origin ? { origin } : {}), ...options });
    ws.once("open", () => resolve(new Peer(ws)));
    ws.once("unexpected-response", (req, res) => {
      reject(Object.assign(new Error(`refused: ${res.statusCode}`), { status: res.statusCode }));
      req.destroy();
    });
    ws.once("error", reject);
  });
}

// Requests with ids of our own, their replies by id, events and boxes as they come.
export class Peer {
  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.waiting = new Map();
    this.messages = [];
    this.closed = new Promise((resolve) => ws.once("close", (code, reason) => resolve({ code, reason: reason.toString() })));
    ws.on("message", (data) => {
      const message = JSON.parse(data.toString());
      this.messages.push(message);
      const key = message.type === "reply" ? message.id : undefined;
      if (this.waiting.has(key)) {
        this.waiting.get(key)(message);
        this.waiting.delete(key);
      }
    });
  }

  // The reply to the next message with this id (null for a reply to what had none).
  reply(id, ms = 15000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no reply ${id} in ${ms} ms`)), ms);
      this.waiting.set(id, (m) => { clearTimeout(timer); resolve(m); });
    });
  }

  send(fields) {
    const id = fields.id ?? this.nextId++;
    const answer = this.reply(id);
    this.ws.send(JSON.stringify({ ...fields, id }));
    return answer;
  }

  sendText(text, id = null) {
    const answer = this.reply(id);
    this.ws.send(text);
    return answer;
  }

  hello() {
    return this.send({ op: "hello", version: 1 });
  }

  async create(progid) {
    const reply = await this.send({ op: "create", progid });
    if (reply.error) throw Object.assign(new Error(`${reply.error.description} (${reply.error.number})`), reply.error);
    return reply.result.object;
  }

  call(object, method, ...args) {
    return this.send({ op: "call", object, method, args });
  }

  close(code = 1000) {
    this.ws.close(code);
    return this.closed;
  }
}

// A hand-made upgrade on a plain socket. Resolves to { status, socket, rest }: the HTTP
// status the bridge answered, and the socket with the bytes that came after the head.
export function rawUpgrade(port, { host = `127.0.0.1:${port}`, origin } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    const key = crypto.randomBytes(16).toString("base64");
    let head = Buffer.alloc(0);
    socket.once("error", reject);
    socket.on("data", function onData(chunk) {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf("\r\n\r\n");
      if (end < 0) return;
      socket.off("data", onData);
      const status = Number(head.toString("latin1", 0, end).split(" ")[1]);
      resolve({ status, socket, rest: head.subarray(end + 4) });
    });
    socket.once("end", () => resolve({ status: head.length ? Number(head.toString("latin1").split(" ")[1]) : 0, socket, rest: Buffer.alloc(0) }));
    socket.write(
      "GET / HTTP/1.1\r\n" +
      `Host: ${host}\r\n` +
      "Upgrade: websocket\r\nConnection: Upgrade\r\n" +
      `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n` +
      (origin ? `Origin: ${origin}\r\n` : "") +
      "\r\n");
  });
}

// One frame as RFC 6455 lays it out; masked unless told otherwise.
export function frame(opcode, payload, { fin = true, mask = true } = {}) {
  const data = Buffer.from(payload);
  const head = [(fin ? 0x80 : 0) | opcode];
  const maskBit = mask ? 0x80 : 0;
  if (data.length < 126) head.push(maskBit | data.length);
  else if (data.length < 65536) head.push(maskBit | 126, data.length >> 8, data.length & 0xff);
  else {
    head.push(maskBit | 127, 0, 0, 0, 0);
    for (let shift = 24; shift >= 0; shift -= 8) head.push((data.length >>> shift) & 0xff);
  }
  if (!mask) return Buffer.concat([Buffer.from(head), data]);
  const key = crypto.randomBytes(4);
  const masked = Buffer.from(data.map((b, i) => b ^ key[i % 4]));
  return Buffer.concat([Buffer.from(head), key, masked]);
}

// What the bridge sent on a raw socket until it closed it: its frames' opcodes and
// payloads (a close frame's code in closeCode). A close frame is answered, as a client
// completes the close handshake.
export function readUntilClosed(socket, rest, ms = 10000) {
  return new Promise((resolve) => {
    let bytes = rest;
    let ended = false;
    let answered = false;
    const done = () => {
      clearTimeout(timer);
      resolve({ ...parseFrames(bytes), ended });
    };
    const timer = setTimeout(() => { socket.destroy(); done(); }, ms);
    const look = () => {
      const { closeCode } = parseFrames(bytes);
      if (closeCode !== null && !answered) {
        answered = true;
        const code = Buffer.alloc(2);
        code.writeUInt16BE(closeCode);
        socket.write(frame(8, code));
      }
    };
    socket.on("data", (chunk) => { bytes = Buffer.concat([bytes, chunk]); look(); });
    socket.once("close", () => { ended = true; done(); });
    look();
  });
}

function parseFrames(bytes) {
  const frames = [];
  let closeCode = null;
  let at = 0;
  while (at + 2 <= bytes.length) {
    const opcode = bytes[at] & 0x0f;
    let length = bytes[at + 1] & 0x7f;
    let start = at + 2;
    if (length === 126) { length = bytes.readUInt16BE(start); start += 2; }
    else if (length === 127) { length = Number(bytes.readBigUInt64BE(start)); start += 8; }
    const payload = bytes.subarray(start, start + length);
    frames.push({ opcode, payload: payload.toString() });
    if (opcode === 8 && payload.length >= 2) closeCode = payload.readUInt16BE(0);
    at = start + length;
  }
  return { frames, closeCode };
}
