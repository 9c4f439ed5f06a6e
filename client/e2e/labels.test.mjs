// Barcode labels in the browser, in Arabic, from the Items menu of the seeded database: a
// receiving voucher of candy, its label button listing the voucher's item, the label
// printed with the price typed into the list; the options screen's sample label as it
// opens, "Default" and "Preview".
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, clientIdle, input, named, openFromMenu, seedWithLayouts, shownPdfText, typeGridCell,
  gridCell as cell, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The voucher's grid: item no., item name, batch, expiry, unit no., unit, quantity ...
const ITEM = 0, UNIT = 4, QTY = 6;
// The label list's grid: item no., item name, label count, price.
const LABEL_NAME = 1, LABEL_COUNT = 2, LABEL_PRICE = 3;

// The report window's PDF holds every one of texts; the window is closed afterwards.
async function expectShown(page, server, texts) {
  const text = await shownPdfText(page, server);
  for (const t of texts) assert.ok(text.includes(t), `${t} in ${text}`);
  await page.click(`${named("FormUrlView")} .t-close`);
  await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
}

test("Arabic: a receiving voucher's labels printed; the label options' Default and Preview", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    // Items → Receiving vouchers: three of the candy.
    await openFromMenu(page, "mItems", "mItems_Receivingvouchers", "StockIn");
    await page.click(`${named("StockIn")} ${button("btnAdd2")}`);
    await page.waitForSelector(cell("StockIn", 0, ITEM));
    await typeGridCell(page, "StockIn", 0, ITEM, "A2");
    await typeGridCell(page, "StockIn", 0, UNIT, "1");
    await typeGridCell(page, "StockIn", 0, QTY, "3");
    await page.click(`${named("StockIn")} ${button("btnSave2")}`);
    await page.waitForSelector(`${named("StockIn")} ${button("btnAdd2")}:enabled`);

    // The label button lists the voucher's item with its count.
    await page.click(`${named("StockIn")} ${button("btnBarcodePrint")}`);
    await page.locator(named("BarCodePrint")).waitFor();
    await page.waitForSelector(cell("BarCodePrint", 0, LABEL_NAME) + ':has-text("حلوى")');
    assert.equal((await page.locator(cell("BarCodePrint", 0, LABEL_COUNT)).textContent()).trim(), "3");

    // Its unit has no sales price yet: the price typed into the list, saved, printed.
    await typeGridCell(page, "BarCodePrint", 0, LABEL_PRICE, "12.5");
    await page.click(`${named("BarCodePrint")} ${button("BtnOk")}`);
    await page.waitForSelector(`${named("BarCodePrint")} ${button("btnAdd")}:enabled`);
    await page.click(`${named("BarCodePrint")} ${button("btnPrint")}`);
    await expectShown(page, server, ["A2", "حلوى", "12.50"]);

    // "options": the sample label at once; "Default" puts the barcode back; "Preview".
    await page.click(`${named("BarCodePrint")} ${button("btnOption")}`);
    await page.locator(named("Barcodeoptions")).waitFor();
    await expectShown(page, server, ["Item Name", "100"]);
    await page.fill(input("txthzBarcode"), "40");
    await page.click(`${named("Barcodeoptions")} ${button("btnDefault")}`);
    await clientIdle(page);
    assert.equal(await page.inputValue(input("txthzBarcode")), "23");
    await page.click(`${named("Barcodeoptions")} ${button("btnPreview")}`);
    await expectShown(page, server, ["Item Name", "Price"]);
  }, undefined, seedWithLayouts);
});
