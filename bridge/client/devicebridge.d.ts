// Declarations of devicebridge.js: the suite's controls through the loopback bridge.

/** What a member's parameter or result can be on the wire. */
export type BridgeValue = string | number | boolean | null;

/** ws://127.0.0.1:8787/ */
export const DEFAULT_URL: string;
/** The protocol version the client speaks in hello. */
export const PROTOCOL_VERSION: 1;

/** Client-side failures ("no-bridge", "closed") and the bridge's refusals (bridge/PROTOCOL.md). */
export type DeviceBridgeErrorCode =
  | "no-bridge"
  | "closed"
  | "bad-json"
  | "bad-request"
  | "unknown-op"
  | "hello-first"
  | "version"
  | "not-allowed"
  | "unknown-object"
  | "unknown-member"
  | "bad-argument"
  | "limit"
  | "create-failed";

export interface DeviceBridgeErrorInit {
  number?: number;
  description?: string;
  source?: string;
  code?: DeviceBridgeErrorCode | string | null;
}

/** A control's run-time error, a refusal of the bridge, or the connection's failure. */
export class DeviceBridgeError extends Error {
  constructor(init?: DeviceBridgeErrorInit);
  readonly name: "DeviceBridgeError";
  /** As a script's e.number: a signed 32-bit HRESULT (0x800A0000 + n for a control's error n). */
  readonly number: number;
  readonly description: string;
  /** The control's source, "devicebridge" for the bridge's refusals, "devicebridge.js" for the client's own. */
  readonly source: string;
  /** null for a control's own run-time error. */
  readonly code: DeviceBridgeErrorCode | string | null;
}

/** One row of a created control's members; a property may have both a "get" and a "put" row. */
export interface MemberInfo {
  name: string;
  kind: "method" | "get" | "put";
}

/** A call's whole answer: its value and, by argument position, what the member left in its by-reference parameters. */
export interface CallReply {
  result: BridgeValue;
  byref?: Record<string, BridgeValue>;
}

/** A message box a control opened, answered by the bridge. */
export interface BridgeBox {
  /** The object whose call was running, or null. */
  object: number | null;
  text: string;
  caption: string;
  buttons: "OK" | "OKCancel" | "AbortRetryIgnore" | "YesNoCancel" | "YesNo" | "RetryCancel";
  /** The button the bridge pressed. */
  answer: string;
}

export interface ControlInfo {
  name: string;
  progid: string;
  clsid: string;
}

export type EventHandler = (...args: BridgeValue[]) => void;

/** The helpers every control's proxy has; the control's own methods stand beside them. */
export interface ControlHelpers {
  /** The object's number on its connection. */
  readonly object: number;
  readonly members: readonly MemberInfo[];
  readonly events: readonly string[];
  /** Calls a method by name; the way to its by-reference values, and to a member named like a helper. */
  call(method: string, ...args: BridgeValue[]): Promise<CallReply>;
  get(property: string): Promise<BridgeValue>;
  set(property: string, value: BridgeValue): Promise<void>;
  /** The event's name is matched without regard to case. */
  on(event: string, handler: EventHandler): this;
  /** Without a handler, removes every handler of the event. */
  off(event: string, handler?: EventHandler): this;
  /** Releases the control in the bridge: its port, socket or sound device is closed. */
  release(): Promise<void>;
}

/** One of the control's own methods: resolves to its result. */
export type ControlMethod = (...args: BridgeValue[]) => Promise<BridgeValue>;

/** A control: the helpers, and its methods by name (found without regard to case). */
export type BridgeControl = ControlHelpers & { readonly [method: string]: ControlMethod };

export interface ConnectOptions {
  /** The WebSocket class where the platform has none as a global (Node before 22). */
  WebSocket?: new (url: string) => WebSocket;
}

export class Connection {
  constructor(url?: string, options?: ConnectOptions);
  readonly url: string;
  /** Resolves to hello's answer; rejects with "no-bridge" when nothing answers. */
  readonly ready: Promise<{ version: number; controls: ControlInfo[] }>;
  /** One of the suite's controls, by ProgID or by CLSID in braces. */
  create(progidOrClsid: string): Promise<BridgeControl>;
  /** Replaces the default (window.alert(text)); null puts it back. */
  onBox(handler: ((box: BridgeBox) => void) | null): void;
  /** Closes the connection; the bridge releases every control of it, waiting calls reject with "closed". */
  close(): void;
  /** One request of bridge/PROTOCOL.md (id and hello are the client's). */
  request(fields: { op: string; [field: string]: unknown }): Promise<CallReply>;
}

export const DeviceBridge: {
  readonly DEFAULT_URL: string;
  /** Usable at once: requests made before the socket opens wait for it. */
  connect(url?: string, options?: ConnectOptions): Connection;
};
export default DeviceBridge;
