// A page's use of the client, checked against devicebridge.d.ts by the compiler: what a
// page writes must compile, and the misuses marked below must not.
import { DeviceBridge, DeviceBridgeError, type BridgeBox, type CallReply } from "../../client/devicebridge.js";

async function page(show: (text: string) => void): Promise<void> {
  const bridge = DeviceBridge.connect("ws://127.0.0.1:8787/");
  const hello = await bridge.ready;
  const names: string[] = hello.controls.map((c) => c.progid);
  show(names.join(" "));

  const reader = await DeviceBridge.connect().create("PloverOCX.Plover");
  const opened = await reader.OpenPort1("7", "9600");
  if (opened === true) show("open");
  reader.on("cardEvent", async () => show(String(await reader.FunGetEveData())));
  reader.off("cardEvent");
  const reply: CallReply = await reader.call("ReadBlock", "1", 4, null);
  show(String(reply.result) + JSON.stringify(reply.byref ?? {}));
  const object: number = reader.object;
  show(String(object) + reader.members.map((m) => m.kind).join());
  await reader.set("Name", "x");
  show(String(await reader.get("Name")));
  bridge.onBox((box: BridgeBox) => show(box.text + box.caption + box.buttons));
  bridge.onBox(null);
  try {
    await reader.FunFindCard("1");
  } catch (e) {
    if (e instanceof DeviceBridgeError) show(`${e.number} ${e.description} ${e.source} ${e.code ?? "control"}`);
  }
  await reader.release();
  bridge.close();

  // @ts-expect-error arrays are no argument of a control's method
  await reader.OpenPort1(["7"]);
  // @ts-expect-error an object is no argument either
  await reader.call("OpenPort1", { port: 7 });
  // @ts-expect-error a handler is no box answer
  bridge.onBox("alert");
  // @ts-expect-error create takes one name
  await bridge.create();
}

export { page };
