// What a page in Chromium sees when the bridge will not serve it: a page of an origin
// the bridge does not allow, and a page whose bridge address has nobody listening. Each
// page tells its user in words; the bridge logs the refused origin and serves its own
// pages on.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { ROOT, freePort, launchBrowser, openPage, register, startBridge, waitForText, workDir } from "./bed.js";

let bridge;
let browser;
let elsewhere; // the tree's pages served from another origin than the bridge's
before(async () => {
  register("cardlet/win/Cardlet.ocx");
  bridge = await startBridge(workDir("pages-refused"), "--examples");
  browser = await launchBrowser();
  elsewhere = http.createServer(async (request, response) => {
    const file = path.join(ROOT, new URL(request.url, "http://x").pathname);
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": file.endsWith(".js") ? "text/javascript" : "text/html" });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => elsewhere.listen(0, "127.0.0.1", resolve));
});
after(async () => {
  elsewhere?.close();
  await browser?.close();
  await bridge?.stop();
});

const noBridge = (url) => `No device bridge answers at ${url}: is devicebridge.exe running, and does it allow this page's origin?`;

test("a page of an origin the bridge does not allow is told so, and the refusal is logged", async () => {
  const origin = `http://127.0.0.1:${elsewhere.address().port}`;
  const page = await openPage(browser, `${origin}/examples/bridge/cardlet.html?bridge=${encodeURIComponent(bridge.url)}`);
  await page.click("#read");
  await waitForText(page, "status", noBridge(bridge.url));
  assert.match(bridge.log(), new RegExp(`refused origin "${origin}" with host "127\\.0\\.0\\.1:${bridge.port}": origin`));
  await page.close();

  // The bridge's own page, next, is served.
  const own = await openPage(browser, bridge.page("cardlet.html", `?bridge=${encodeURIComponent(bridge.url)}`));
  await own.click("#read");
  await waitForText(own, "status", "read");
  await own.close();
});

test("a page whose bridge address has nobody listening is told so", async () => {
  const url = `ws://127.0.0.1:${await freePort()}/`;
  const page = await openPage(browser, bridge.page("cardlet.html", `?bridge=${encodeURIComponent(url)}`));
  await page.click("#read");
  await waitForText(page, "status", noBridge(url));
  assert.deepEqual(page.errors, []);
  await page.close();
});
