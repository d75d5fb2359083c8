// The page's side of the device bridge: the suite's controls, hosted by devicebridge.exe
// on the operator's workstation, reached over a loopback WebSocket with the same member
// names, results, errors and events as the <object> would give. No dependencies.
//
//   import { DeviceBridge } from "./devicebridge.js";
//   const reader = await DeviceBridge.connect().create("PloverOCX.Plover");
//   await reader.OpenPort1("7", "9600");
//   reader.on("cardEvent", async () => show(await reader.FunGetEveData()));
//
// The wire format is bridge/PROTOCOL.md.

export const DEFAULT_URL = "ws://127.0.0.1:8787/";
export const PROTOCOL_VERSION = 1;

// E_FAIL, as a script sees it: the number of the client's own errors (no bridge, closed).
const E_FAIL = -2147467259;
const CLIENT_SOURCE = "devicebridge.js";

// A run-time error of a control, a refusal of the bridge, or the connection's failure:
// number and description as a script's catch (e) would see them from the <object>.
export class DeviceBridgeError extends Error {
  constructor({ number, description, source, code } = {}) {
    super(description || "device bridge error");
    this.name = "DeviceBridgeError";
    this.number = typeof number === "number" ? number : E_FAIL;
    this.description = description || "";
    this.source = source || "";
    // The bridge's own refusals (bridge/PROTOCOL.md), or "no-bridge" / "closed" from here;
    // null for a control's own run-time error.
    this.code = code || null;
  }
}

function clientError(code, description) {
  return new DeviceBridgeError({ number: E_FAIL, description, source: CLIENT_SOURCE, code });
}

// The page's default for a box a control opened: what the <object> would have shown.
function alertBox(box) {
  if (typeof globalThis.alert === "function") globalThis.alert(box.text);
}

// A handler's exception must not stop the messages behind it; the page still sees it.
function reportHandlerError(error) {
  if (typeof globalThis.reportError === "function") globalThis.reportError(error);
  else console.error(error);
}

// Names of members and events are looked up as COM does: without regard to case.
function findName(names, wanted) {
  if (names.includes(wanted)) return wanted;
  const lower = wanted.toLowerCase();
  return names.find((name) => name.toLowerCase() === lower);
}

// How a control tells its connection that it is gone; not part of the page's interface.
const FORGET = Symbol("forget");

export class Connection {
  #url;
  #socket;
  #nextId = 1;
  #pending = new Map(); // id -> { resolve, reject }
  #queued = []; // requests written before the bridge said hello
  #objects = new Map(); // object number -> Control
  #failure = null; // set once the connection is gone: every later request gets it
  #opened = false;
  #boxHandler = alertBox;

  constructor(url = DEFAULT_URL, options = {}) {
    this.#url = url;
    const Socket = options.WebSocket || globalThis.WebSocket;
    this.ready = new Promise((resolve, reject) => {
      this.#pending.set(0, { resolve, reject });
    });
    // A page that only creates controls need not wait for ready: keep its rejection quiet.
    this.ready.catch(() => {});
    try {
      this.#socket = new Socket(url);
    } catch (e) {
      this.#fail(clientError("no-bridge", `No device bridge answers at ${url}: ${e.message}`));
      return;
    }
    this.#socket.onopen = () => this.#onOpen();
    this.#socket.onmessage = (message) => this.#onMessage(message.data);
    this.#socket.onerror = () => {}; // the close that follows says what happened
    this.#socket.onclose = () => this.#onClose();
  }

  get url() {
    return this.#url;
  }

  // Creates one of the suite's controls by ProgID or CLSID ("{...}").
  async create(progidOrClsid) {
    const reply = await this.#request({ op: "create", progid: progidOrClsid });
    const control = new Control(this, reply.result);
    this.#objects.set(control.object, control);
    return control.proxy;
  }

  // What the bridge does when a control opens a message box: the handler gets
  // { object, text, caption, buttons, answer }; the default shows window.alert(text).
  // null puts the default back.
  onBox(handler) {
    this.#boxHandler = handler || alertBox;
  }

  // Closes the connection: the bridge releases every control of this page.
  close() {
    this.#fail(clientError("closed", `The connection to the device bridge at ${this.#url} was closed`));
    if (this.#socket) this.#socket.close();
  }

  // Sends one request; resolves to the whole reply ({ result, byref? }) or rejects with
  // a DeviceBridgeError.
  request(fields) {
    return this.#request(fields);
  }

  [FORGET](object) {
    this.#objects.delete(object);
  }

  #request(fields) {
    if (this.#failure) return Promise.reject(this.#failure);
    const id = this.#nextId;
    this.#nextId = id >= 0x7fffffff ? 1 : id + 1;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      const text = JSON.stringify({ op: fields.op, id, ...fields });
      if (this.#opened) this.#socket.send(text);
      else this.#queued.push(text);
    });
  }

  #onOpen() {
    // hello goes first; the bridge refuses everything else until it has answered it.
    this.#socket.send(JSON.stringify({ op: "hello", id: 0, version: PROTOCOL_VERSION }));
  }

  #onMessage(data) {
    let message;
    try {
      message = JSON.parse(data);
    } catch {
      return; // the bridge writes JSON only; anything else is not ours to act on
    }
    if (message.type === "reply") this.#onReply(message);
    else if (message.type === "event") this.#objects.get(message.object)?.dispatch(message);
    else if (message.type === "box") this.#onBox(message);
  }

  #onReply(message) {
    const waiting = this.#pending.get(message.id);
    if (!waiting) return;
    this.#pending.delete(message.id);
    if (message.error) {
      const error = new DeviceBridgeError(message.error);
      waiting.reject(error);
      // A bridge that refuses our hello (another version) serves nothing on this connection.
      if (message.id === 0) {
        this.#fail(error);
        this.#socket.close();
      }
      return;
    }
    const reply = { result: message.result === undefined ? null : message.result };
    if (message.byref) reply.byref = message.byref;
    waiting.resolve(message.id === 0 ? reply.result : reply);
    if (message.id === 0) {
      this.#opened = true;
      for (const text of this.#queued.splice(0)) this.#socket.send(text);
    }
  }

  #onBox(message) {
    const { object = null, text = "", caption = "", buttons = "OK", answer = "OK" } = message;
    try {
      this.#boxHandler({ object, text, caption, buttons, answer });
    } catch (e) {
      reportHandlerError(e);
    }
  }

  // A browser does not tell a page why its WebSocket never opened: nothing listening and
  // an origin the bridge refused look the same here.
  #onClose() {
    const error = this.#opened
      ? clientError("closed", `The device bridge at ${this.#url} closed the connection`)
      : clientError("no-bridge", `No device bridge answers at ${this.#url}: is devicebridge.exe running, and does it allow this page's origin?`);
    this.#fail(error);
  }

  // Rejects everything still waiting; from now on every request is rejected at once.
  #fail(error) {
    if (this.#failure) return;
    this.#failure = error;
    this.#queued = [];
    const waiting = [...this.#pending.values()];
    this.#pending.clear();
    for (const { reject } of waiting) reject(error);
    this.#objects.clear();
  }
}

// The names a control's proxy keeps for itself; a member of the same name is reached
// through call(name, ...args).
const HELPERS = new Set(["object", "members", "events", "call", "get", "set", "on", "off", "release"]);

class Control {
  #connection;
  #handlers = new Map(); // lower-case event name -> Set of handlers

  constructor(connection, created) {
    this.#connection = connection;
    this.object = created.object;
    this.members = created.members || [];
    this.events = created.events || [];
    this.methods = this.members.filter((m) => m.kind === "method").map((m) => m.name);
    this.proxy = new Proxy(this, {
      get: (target, name) => {
        if (typeof name !== "string") return undefined;
        if (HELPERS.has(name)) {
          const value = target[name];
          return typeof value === "function" ? value.bind(target) : value;
        }
        // Only the control's own methods: anything else (then, toJSON...) is undefined,
        // so awaiting the proxy or printing it does not call the bridge.
        const method = findName(target.methods, name);
        if (method === undefined) return undefined;
        return (...args) => target.call(method, ...args).then((reply) => reply.result);
      },
      has: (target, name) =>
        typeof name === "string" && (HELPERS.has(name) || findName(target.methods, name) !== undefined),
      set: () => false,
    });
  }

  // Calls a method; resolves to { result, byref }, byref holding by argument position
  // the values the method left in its by-reference parameters (absent when it has none).
  call(method, ...args) {
    return this.#connection.request({ op: "call", object: this.object, method, args });
  }

  async get(property) {
    const reply = await this.#connection.request({ op: "call", object: this.object, method: property, kind: "get" });
    return reply.result;
  }

  async set(property, value) {
    await this.#connection.request({ op: "call", object: this.object, method: property, kind: "put", args: [value] });
  }

  // handler(...args) runs when the control fires the event; the name is matched
  // without regard to case, as the <object>'s handlers are.
  on(event, handler) {
    const key = event.toLowerCase();
    if (!this.#handlers.has(key)) this.#handlers.set(key, new Set());
    this.#handlers.get(key).add(handler);
    return this.proxy;
  }

  off(event, handler) {
    const handlers = this.#handlers.get(event.toLowerCase());
    if (!handlers) return this.proxy;
    if (handler) handlers.delete(handler);
    else handlers.clear();
    return this.proxy;
  }

  // Releases the control in the bridge (its port, socket or sound device is closed).
  async release() {
    this.#handlers.clear();
    this.#connection[FORGET](this.object);
    await this.#connection.request({ op: "release", object: this.object });
  }

  dispatch(message) {
    const handlers = this.#handlers.get(String(message.name).toLowerCase());
    if (!handlers) return;
    for (const handler of [...handlers]) {
      try {
        handler(...(message.args || []));
      } catch (e) {
        reportHandlerError(e);
      }
    }
  }
}

export const DeviceBridge = {
  DEFAULT_URL,
  // A connection usable at once: requests made before the socket opens wait for it.
  // options.WebSocket: the WebSocket class where the platform has none (Node).
  connect(url = DEFAULT_URL, options = {}) {
    return new Connection(url, options);
  },
};

export default DeviceBridge;
