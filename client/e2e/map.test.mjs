// The map picker in the real client: tiles from a local tile server, clicks, and the note
// shown when the tile server cannot be reached.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { startServer, launchBrowser, uiTestExe } from "./harness.mjs";

// A 1x1 grey PNG, served for every tile.
const TILE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGO4e/fufwAIqAOtJ/EN5gAAAABJRU5ErkJggg==", "base64");

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function tileServer() {
  let requests = 0;
  const srv = createServer((req, res) => {
    requests++;
    if (!/^\/\d+\/\d+\/\d+\.png$/.test(req.url)) { res.writeHead(404).end(); return; }
    res.writeHead(200, { "Content-Type": "image/png" }).end(TILE);
  });
  await new Promise((r) => srv.listen(0, "127.0.0.1", r));
  return { port: srv.address().port, requests: () => requests, close: () => new Promise((r) => srv.close(r)) };
}

async function withMap(tileUrl, body) {
  const server = await startServer(`[Map]\r\nTileUrl=${tileUrl}\r\nAttribution=<b>Local</b> tiles\r\n`, uiTestExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    const response = await page.goto(server.url);
    await page.waitForSelector('[data-name="UiTestForm"]');
    await page.click('[data-name="btnMap"] button');
    await page.waitForSelector('[data-name="UniMap1"] .leaflet-container');
    await body(page, response);
  } finally {
    await page.close();
    await server.stop();
  }
}

const labelText = (page, name) => page.locator(`[data-name="${name}"]`).textContent();
// Waits until the label's whole text matches the pattern.
const waitLabel = (page, name, pattern) =>
  page.waitForFunction(([n, src]) => new RegExp(src).test(document.querySelector(`[data-name="${n}"]`)?.textContent ?? ""),
    [name, pattern.source]);
const exactly = (text) => new RegExp("^" + text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "$");

test("tiles come from the configured address; a click and OK return its point", async () => {
  const tiles = await tileServer();
  try {
    await withMap(`http://127.0.0.1:${tiles.port}/{z}/{x}/{y}.png`, async (page, response) => {
      assert.ok(response.headers()["content-security-policy"].includes(`img-src 'self' data: blob: http://127.0.0.1:${tiles.port}`));
      await page.waitForSelector('[data-name="UniMap1"] img.leaflet-tile-loaded');
      assert.ok(tiles.requests() > 0);
      assert.equal(await page.locator('[data-name="UniMap1"] .t-mapnote').isHidden(), true);
      // The attribution is text, not markup.
      assert.equal(await page.locator('[data-name="UniMap1"] .leaflet-control-attribution b').count(), 0);
      assert.equal(await labelText(page, "UniLabel1"), "Latitude: 24.7743,  Longitude: 46.7386");
      const box = await page.locator('[data-name="UniMap1"]').boundingBox();
      await page.mouse.click(box.x + box.width / 2 + 60, box.y + box.height / 2 + 40);
      await waitLabel(page, "UniLabel1", /^Latitude: (?!24\.7743,)\S+,  Longitude: \S+$/);
      const shown = await labelText(page, "UniLabel1");
      const [, lat, lng] = shown.match(/^Latitude: (\S+),  Longitude: (\S+)$/);
      assert.ok(Number(lat) < 24.7743 && Number(lng) > 46.7386, shown);   // below and right of Riyadh
      // The zoom slider and the spin box follow each other.
      await page.locator('[data-name="UniTrackBar1"] input').fill("5");
      await page.waitForFunction(() => document.querySelector('[data-name="UniSpinEdit1"] input')?.value === "5");
      if (process.env.TALLYRA_SHOTS) await page.screenshot({ path: process.env.TALLYRA_SHOTS + "/map.png" });
      await page.click('[data-name="btnOk"] button');
      await waitLabel(page, "lblMap", exactly(`${lat}, ${lng}`));
    });
  } finally {
    await tiles.close();
  }
});

test("an unreachable tile server is named over the map; the cities and OK still work", async () => {
  await withMap("http://127.0.0.1:1/{z}/{x}/{y}.png", async (page) => {
    const note = page.locator('[data-name="UniMap1"] .t-mapnote');
    await note.waitFor({ state: "visible" });
    assert.equal(await note.textContent(), "The map cannot be loaded: check the network connection.");
    await page.click('[data-name="btnOk"] button');
    await waitLabel(page, "lblMap", exactly("24.7743, 46.7386"));
  });
});
