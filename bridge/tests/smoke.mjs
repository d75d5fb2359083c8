// One page's session with each of the suite's controls through devicebridge.exe, as a
// raw WebSocket client: hello, create, calls, events, a box, release. Run by smoke.sh,
// which starts the bridge and the simulators and passes where they are:
//   node smoke.mjs <bridge port> <plover COM> <plover sim fifo> <wren COM> <wren sim fifo>
//                  <telephony port> <the bridge's log file> <the bridge's process ID>
import { appendFileSync, readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import http from 'node:http';
import WebSocket from 'ws';

const [bridgePort, ploverCom, ploverFifo, wrenCom, wrenFifo, telephonyPort, bridgeLog, bridgePid] =
  process.argv.slice(2);
const origin = `http://127.0.0.1:${bridgePort}`;

// A connection whose every incoming message is kept in order, so a test can say what
// came before what.
class Page {
  static open(url, pageOrigin = origin) {
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(url, { origin: pageOrigin });
      ws.once('open', () => resolve(new Page(ws)));
      ws.once('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)));
      ws.once('error', reject);
    });
  }
  constructor(ws) {
    this.ws = ws;
    this.messages = [];
    this.waiters = [];
    this.nextId = 1;
    ws.on('message', (data, binary) => {
      assert.equal(binary, false, 'the bridge sends text frames only');
      this.messages.push(JSON.parse(String(data)));
      for (const w of this.waiters.splice(0)) w();
    });
    this.closed = new Promise((resolve) => ws.once('close', (code) => resolve(code)));
  }
  // The first message from `from` on that `match` accepts, waiting up to `ms`.
  async until(match, what, ms = 15000, from = 0) {
    const deadline = Date.now() + ms;
    for (;;) {
      const found = this.messages.findIndex((m, i) => i >= from && match(m));
      if (found >= 0) return found;
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`timed out waiting for ${what}; got ${JSON.stringify(this.messages)}`);
      await new Promise((resolve) => {
        this.waiters.push(resolve);
        setTimeout(resolve, left);
      });
    }
  }
  async request(body) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ ...body, id }));
    const at = await this.until((m) => m.type === 'reply' && m.id === id, `reply ${id}`);
    return { reply: this.messages[at], at };
  }
  async ok(body) {
    const { reply } = await this.request(body);
    assert.equal(reply.error, undefined, `${JSON.stringify(body)}: ${JSON.stringify(reply.error)}`);
    return reply.result;
  }
  call(object, method, ...args) {
    return this.ok({ op: 'call', object, method, args });
  }
  event(object, name, from = 0, ms) {
    return this.until((m) => m.type === 'event' && m.object === object && m.name === name,
      `event ${name}`, ms, from);
  }
}

const sim = (fifo, line) => appendFileSync(fifo, line + '\n');

async function create(page, progid, members, events) {
  const created = await page.ok({ op: 'create', progid });
  assert.equal(typeof created.object, 'number');
  const methods = created.members.filter((m) => m.kind === 'method').map((m) => m.name);
  for (const name of members) assert.ok(methods.includes(name), `${progid} has ${name}: ${methods}`);
  for (const name of events) assert.ok(created.events.includes(name), `${progid} fires ${name}: ${created.events}`);
  return { object: created.object, events: created.events };
}

const cases = {
  async plover(page) {
    const { object: reader } = await create(page, 'PloverOCX.Plover', ['OpenPort1', 'FunGetEveData', 'FunFindCard'], ['cardEvent']);
    // A command on the closed port: the control's box reaches the page, answered as OK,
    // before the call's own reply, and no box is left on the desktop to block the thread.
    const box = page.messages.length;
    const { reply: closedReply, at: closedAt } = await page.request({ op: 'call', object: reader, method: 'FunBeepLED', args: ['1', '10', '0', '10'] });
    const boxAt = await page.until((m) => m.type === 'box', 'box', 1000, box);
    assert.ok(boxAt < closedAt, 'the box comes before the reply');
    const shown = page.messages[boxAt];
    assert.equal(shown.object, reader);
    assert.equal(shown.buttons, 'OK');
    assert.equal(shown.answer, 'OK');
    assert.ok(shown.text.length > 0, 'the box has its text');
    assert.equal(closedReply.error, undefined);

    // A control's own run-time error, as a script sees it: 0x800A0000 + its code.
    const { reply: refused } = await page.request({ op: 'call', object: reader, method: 'FunFindCard', args: ['1'] });
    assert.deepEqual(refused.error, { number: 0x800A1F52 | 0, description: 'Operation valid only when the port is open', source: '' });
    assert.equal(refused.result, undefined);

    assert.equal(await page.call(reader, 'OpenPort1', ploverCom, '9600'), true);
    const waitFrom = page.messages.length;
    sim(ploverFifo, 'unasked BBFF01020304050607');
    await page.event(reader, 'cardEvent', waitFrom);
    assert.equal(await page.call(reader, 'FunGetEveData'), 'BBFF01020304050607');
    // The card found during the command: its event is sent while the call runs, so it
    // arrives before the call's reply.
    const before = page.messages.length;
    const { reply, at } = await page.request({ op: 'call', object: reader, method: 'FunFindCard', args: ['1'] });
    const eventAt = await page.event(reader, 'cardEvent', before, 1000);
    assert.ok(eventAt < at, 'the event comes before the reply');
    assert.equal(reply.result, '0 ');
    assert.equal(await page.call(reader, 'FunGetEveData'), 'BBFF701A2B3C4D74');
    await page.call(reader, 'closePort');
    assert.equal(await page.ok({ op: 'release', object: reader }), null);
  },

  async wren(page) {
    const { object: wren } = await create(page, 'PWren.Wren', ['OpenPort', 'GetCardNo', 'GetCardNum', 'ClosePort'], ['cardevent']);
    assert.equal(await page.call(wren, 'OpenPort', Number(wrenCom)), true);
    const from = page.messages.length;
    sim(wrenFifo, 'card 123456789A');
    await page.event(wren, 'cardevent', from);
    assert.equal(await page.call(wren, 'GetCardNo'), '123456789A');
    assert.equal(await page.call(wren, 'GetCardNum'), '0878082202');
    await page.call(wren, 'ClosePort');
    assert.equal(await page.ok({ op: 'release', object: wren }), null);
  },

  async harkline(page) {
    const { object: phone } = await create(page, 'HARKLINE.HarklineCtrl.1', ['ConnectSvr', 'ListenTele'],
      ['OnConnectSvr', 'OnSvrClose']);
    const from = page.messages.length;
    assert.equal(await page.call(phone, 'ConnectSvr', '127.0.0.1', Number(telephonyPort)), null);
    const connected = page.messages[await page.event(phone, 'OnConnectSvr', from)];
    assert.deepEqual(connected.args, [0]);
    const listening = page.messages.length;
    await page.call(phone, 'ListenTele', 5);
    await page.event(phone, 'OnSvrClose', listening);
    assert.equal(await page.ok({ op: 'release', object: phone }), null);
  },

  async cardlet(page) {
    const { object: card, events } = await create(page, 'CARDLET.CardletCtrl.1', ['ReadCardID'], []);
    assert.deepEqual(events, []);
    assert.equal(await page.call(card, 'ReadCardID'), '305419896');
    assert.equal(await page.call(card, 'ReadCardID'), '\u8BFB\u5361\u5931\u8D25\uFF0C\u539F\u56E0=3');
    assert.equal(await page.ok({ op: 'release', object: card }), null);
  },
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A page that goes away in the middle of a command (no close handshake) leaves nothing
// behind: once the command returns its controls are released, and the next page opens
// the same port.
async function releasedWhenThePageGoes() {
  const gone = await Page.open(`ws://127.0.0.1:${bridgePort}/`);
  await gone.ok({ op: 'hello', version: 1 });
  const { object: first } = await create(gone, 'PloverOCX.Plover', ['DelayTime'], []);
  assert.equal(await gone.call(first, 'OpenPort1', ploverCom, '9600'), true);
  gone.ws.send(JSON.stringify({ op: 'call', id: 99, object: first, method: 'DelayTime', args: [1500] }));
  await sleep(200);
  gone.ws.terminate();
  // The bridge's log: the connection closes at once, its object goes once the command
  // has returned (not before: the control is still inside its call).
  const stamp = (line) => Date.parse(line.slice(0, line.indexOf(' ')));
  let closed;
  let released;
  for (const deadline = Date.now() + 10000; !released && Date.now() < deadline; await sleep(100)) {
    const lines = readFileSync(bridgeLog, 'utf8').split(/\r?\n/);
    closed = lines.find((l) => / connection 2 closed/.test(l));
    released = lines.find((l) => / connection 2 released object 1$/.test(l));
  }
  assert.ok(closed && released, `the gone page's connection closed and released: ${closed} / ${released}`);
  const waited = stamp(released) - stamp(closed);
  assert.ok(waited >= 1000, `released when the command returned, ${waited} ms after the close`);
  console.log(`  released ${waited} ms after the page went, when its command returned`);

  const next = await Page.open(`ws://127.0.0.1:${bridgePort}/`);
  await next.ok({ op: 'hello', version: 1 });
  const { object: reader } = await create(next, 'PloverOCX.Plover', ['OpenPort1'], []);
  const started = Date.now();
  let opened = false;
  let refused = 0;
  while (!opened && Date.now() - started < 10000) {
    opened = await next.call(reader, 'OpenPort1', ploverCom, '9600');
    if (!opened) {
      refused++;
      await sleep(200);
    }
  }
  assert.ok(opened, 'the next page opens the port the gone page held');
  console.log(`  port opened again by the next page (${refused} refused first)`);
  await next.call(reader, 'closePort');
  assert.equal(await next.ok({ op: 'release', object: reader }), null);
  next.ws.close(1000);
  await next.closed;
}
cases.released = releasedWhenThePageGoes;

// Quit (here the close message Windows sends to the program's windows, as the tray's
// menu and the end of the session do): a page still connected is told the bridge goes
// away (1001); smoke.sh then sees the program end well and the log release its object.
async function quitWithAPageConnected() {
  const page = await Page.open(`ws://127.0.0.1:${bridgePort}/`);
  await page.ok({ op: 'hello', version: 1 });
  await create(page, 'PWren.Wren', ['OpenPort'], []);
  await new Promise((resolve, reject) => execFile('wine', ['taskkill', '/pid', bridgePid],
    (error) => (error ? reject(error) : resolve())));
  const code = await Promise.race([page.closed, sleep(15000).then(() => 'no close')]);
  assert.equal(code, 1001);
}

async function main() {
  const page = await Page.open(`ws://127.0.0.1:${bridgePort}/`);
  const hello = await page.ok({ op: 'hello', version: 1 });
  assert.equal(hello.version, 1);
  assert.deepEqual(hello.controls.map((c) => c.name), ['Harkline', 'Plover', 'Wren', 'Cardlet']);
  let failed = 0;
  for (const [name, run] of Object.entries(cases)) {
    try {
      await (run === releasedWhenThePageGoes ? run() : run(page));
      console.log(`ok ${name}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.stack}`);
    }
  }
  // --examples serves its two folders only, and only under the bridge's own name.
  const get = (path, host) => new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: bridgePort, path, headers: host ? { Host: host } : {} },
      (res) => { res.resume(); resolve(res.statusCode); }).on('error', reject);
  });
  assert.equal(await get('/devicebridge.exe'), 404);
  assert.equal(await get('/examples/bridge/../../devicebridge.exe'), 404);
  assert.equal(await get('/examples/bridge/plover.html', `rebound.example:${bridgePort}`), 403);

  // The administrator's origins are let in; any other is refused at the upgrade, and
  // the bridge goes on.
  for (const allowed of ['https://desk.example', 'http://ward.example:8080', 'https://third.example']) {
    const other = await Page.open(`ws://127.0.0.1:${bridgePort}/`, allowed);
    other.ws.close(1000);
    await other.closed;
  }
  await assert.rejects(() => Page.open(`ws://127.0.0.1:${bridgePort}/`, 'http://elsewhere.example'),
    /HTTP 403/);
  page.ws.close(1000);
  assert.equal(await page.closed, 1000);
  try {
    await quitWithAPageConnected();
    console.log('ok quit');
  } catch (e) {
    failed++;
    console.log(`FAIL quit: ${e.stack}`);
  }
  console.log(failed ? `${failed} failed` : 'all passed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL ${e.stack}`);
  process.exit(1);
});
