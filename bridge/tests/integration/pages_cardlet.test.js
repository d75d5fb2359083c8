// Cardlet's bridge page in headless Chromium, through the reader maker's stand-ins: a
// card read, then a failed read in the reader's own words.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { launchBrowser, openPage, register, startBridge, waitForText, text, windowsPath, workDir } from "./bed.js";

let bridge;
let browser;
before(async () => {
  register("cardlet/win/Cardlet.ocx");
  const dir = workDir("pages-cardlet");
  // The first read finds the stand-in's card (78 56 34 12), the second answers 3, the
  // third (from the page for both kinds of browser) finds the card again.
  const script = path.join(dir, "reader.txt");
  writeFileSync(script, "read 0\nread 3\nread 0\n");
  process.env.READER_STANDIN_SCRIPT = windowsPath(script);
  bridge = await startBridge(dir, "--examples");
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await bridge?.stop();
});

test("a card read, then a read the reader fails", async () => {
  const page = await openPage(browser, bridge.page("cardlet.html", `?bridge=${encodeURIComponent(bridge.url)}`));
  await page.click("#read");
  await waitForText(page, "status", "read");
  assert.equal(await text(page, "cardId"), "305419896");
  await page.click("#read");
  await waitForText(page, "status", "\u8BFB\u5361\u5931\u8D25\uFF0C\u539F\u56E0=3");
  assert.equal(await text(page, "cardId"), "-");
});

test("the page for both kinds of browser reads through the bridge where no control was created", async () => {
  const page = await openPage(browser, bridge.page("cardlet-either.html", `?bridge=${encodeURIComponent(bridge.url)}`));
  await page.click("#read");
  await waitForText(page, "status", "read");
  assert.equal(await text(page, "cardId"), "305419896");
  assert.equal(await text(page, "through"), "the device bridge");
});
