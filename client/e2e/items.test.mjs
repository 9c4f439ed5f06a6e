// The items screen in an Arabic session, in the real client: an item with two units, a
// barcode and a photo is created, then a scan of that barcode lists it in the item picker.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, input, button, masterDataTestExe } from "./harness.mjs";

const serverExe = masterDataTestExe;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A 2x2 red PNG.
const redSquarePng =
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==";

const cell = (grid, r, c) => `[data-name="${grid}"] [data-r="${r}"] [data-c="${c}"]`;

// Types a grid cell: a double-click opens its editor, Enter stores the text.
async function typeCell(page, grid, r, c, text) {
  await page.dblclick(cell(grid, r, c));
  const editor = `[data-name="${grid}"] .t-geditor`;
  await page.waitForSelector(editor);
  await page.fill(editor, text);
  await page.press(editor, "Enter");
  await page.waitForSelector(editor, { state: "detached" });
}

test("an Arabic item with two units, a barcode and a photo is found by that barcode in the item picker", async () => {
  const server = await startServer("[MasterDataTest]\r\nArabic=1\r\n", serverExe);
  const page = await browser.newPage({ viewport: { width: 1300, height: 900 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="MasterDataTestForm"]');
    await page.click(button("btnItems"));
    await page.waitForSelector('[data-name="ItemEdit"]');

    await page.click(button("btnAdd"));
    await page.waitForSelector(button("btnSave") + ":not([disabled])");
    await page.fill(input("edtItem_id"), "tea 1");
    await page.fill(input("edtName_a"), "شاي أخضر");
    await page.selectOption('[data-name="cbUnit"] select', { label: "حبة" });
    await page.click(button("btnSave"));
    await page.waitForSelector(button("btnAdd") + ":not([disabled])");
    assert.equal(await page.inputValue(input("edtItem_id")), "TEA1");
    await page.waitForSelector(cell("grid_db2", 0, 1) + ':has-text("حبة")');

    // A carton of twelve.
    await page.click(button("btnAdd_db2"));
    await page.waitForSelector(cell("grid_db2", 1, 0));
    await typeCell(page, "grid_db2", 1, 0, "2");
    await typeCell(page, "grid_db2", 1, 2, "12");
    await page.click(button("btnSave_db2"));
    await page.waitForSelector(cell("grid_db2", 1, 1) + ':has-text("كرتون")');

    // A barcode beside the item's own code.
    await page.click('[data-name="pc"] .t-tabbtn:has-text("الباركود")');
    await page.waitForSelector(cell("grid_dbBrCode", 0, 0) + ':has-text("TEA1")');
    await page.click(button("btnAdd_dbBrCode"));
    await page.waitForSelector(cell("grid_dbBrCode", 1, 0));
    await typeCell(page, "grid_dbBrCode", 1, 0, "6281234567");
    await page.click(button("btnSave_dbBrCode"));
    await page.waitForSelector(button("btnAdd_dbBrCode") + ":not([disabled])");
    await page.waitForSelector('[data-name="grid_dbBrCode"] [data-c="0"]:has-text("6281234567")');

    // A photo uploaded through the page is shown, scaled to the picture box.
    await page.click('[data-name="pc"] .t-tabbtn:has-text("صورة الصنف")');
    await page.setInputFiles('[data-name="upPhoto"] input[type="file"]',
                             { name: "photo.png", mimeType: "image/png", buffer: Buffer.from(redSquarePng, "base64") });
    await page.waitForFunction(() => {
      const img = document.querySelector('[data-name="imgPhoto"] img');
      return img?.src.includes("/ui/img/") && img.complete && img.naturalWidth > 0;
    });

    // A scan of the barcode lists the item in the picker.
    await page.click(button("btnClose"));
    await page.waitForSelector('[data-name="ItemEdit"]', { state: "detached" });
    await page.click(button("btnScan"));
    await page.waitForSelector('[data-name="TextPrompt"]');
    await page.fill(input("edtText"), "6281234567");
    await page.click('[data-name="TextPrompt"] ' + button("btnOk"));
    await page.waitForSelector('[data-name="FormSelectItem"]');
    await page.waitForSelector('[data-name="FormSelectItem"] [data-name="G"] [data-r="0"]:has-text("TEA1")');
    assert.equal(await page.locator('[data-name="FormSelectItem"] [data-name="G"] [data-r]').count(), 1);
    assert.ok((await page.textContent('[data-name="FormSelectItem"] [data-name="G"] [data-r="0"]')).includes("شاي أخضر"));
  } finally {
    await page.close();
    await server.stop();
  }
});
