// The stock vouchers in the browser, from the Items menu of the seeded database. In Arabic:
// a receiving voucher of two lines (one picked with Space, one scanned as a barcode) and
// its print; an issue voucher refusing 5 of the 3 received with the Arabic balance text;
// a transfer voucher moving 2 of them to another store. In English: each voucher saves a
// line and prints it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, gridCell as cell, input, named, seedWithLayouts, shownPdfText,
  typeGridCell as typeCell, withSeededStaff, saveLine, closeForm, openFromMenu } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
// The seeded firm keeps batches and expiry dates: item no., item name, batch, expiry, unit
// no., unit, quantity ...
const ITEM = 0, NAME = 1, UNIT = 4, QTY = 6;

// A new line r, its cell of the item ready.
async function addLine(page, form, r) {
  await page.click(`${named(form)} ${button("btnAdd2")}`);
  await page.waitForSelector(cell(form, r, ITEM));
}

// The item's balance under the grid reads text.
async function balanceIs(page, text) {
  await page.waitForFunction((t) => document.querySelector('[data-name="lblCurItemLedger"]')?.textContent === t, text);
}

// Items → Transfer vouchers: 2 of A2 (10 seeded, 3 received) to store 3, the source keeping 11.
async function transferTwo(page) {
  await openFromMenu(page, "mItems", "mItems_Transfervouchers", "StockTransfer");
  await page.fill(input("xTStore_id"), "3");
  await page.press(input("xTStore_id"), "Enter");
  await addLine(page, "StockTransfer", 0);
  await typeCell(page, "StockTransfer", 0, ITEM, "A2");
  await typeCell(page, "StockTransfer", 0, QTY, "2");
  await saveLine(page, "StockTransfer");
  await balanceIs(page, "11");
}

// The voucher's print, shown in the report window, holds every one of texts.
async function expectPrint(page, server, form, texts) {
  await page.click(`${named(form)} ${button("btnPrint")}`);
  const text = await shownPdfText(page, server);
  for (const t of texts) assert.ok(text.includes(t), `${t} in ${text}`);
  await page.click(`${named("FormUrlView")} .t-close`);
}

test("Arabic: receiving with the picker and a barcode, printed; an issue refused; a transfer", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    assert.equal((await page.locator(row("mItems")).textContent()).trim(), "الأصناف");

    // Items → Receiving vouchers: three of A2 picked with Space, two of A3 by its barcode.
    await openFromMenu(page, "mItems", "mItems_Receivingvouchers", "StockIn");
    await addLine(page, "StockIn", 0);
    await page.click(cell("StockIn", 0, ITEM));
    await page.keyboard.press(" ");
    await page.waitForSelector(named("FormSelectItem"));
    await page.fill(`${named("FormSelectItem")} ${input("xName")}`, "حلو");
    await page.press(`${named("FormSelectItem")} ${input("xName")}`, "Tab");
    await page.dblclick(`${named("FormSelectItem")} :text("حلوى")`);
    await page.waitForSelector(named("FormSelectItem"), { state: "detached" });
    await page.waitForSelector(cell("StockIn", 0, ITEM) + ':has-text("A2")');
    await typeCell(page, "StockIn", 0, UNIT, "1");
    await typeCell(page, "StockIn", 0, QTY, "3");
    await saveLine(page, "StockIn");
    await page.waitForSelector(cell("StockIn", 0, NAME) + ':has-text("حلوى")');

    await addLine(page, "StockIn", 1);
    await typeCell(page, "StockIn", 1, ITEM, "6281000000013");
    await page.waitForSelector(cell("StockIn", 1, ITEM) + ':has-text("A3")');
    await typeCell(page, "StockIn", 1, QTY, "2");
    await saveLine(page, "StockIn");
    await page.waitForSelector(cell("StockIn", 1, NAME) + ':has-text("سكر")');

    await expectPrint(page, server, "StockIn", ["سند إدخال", "حلوى", "سكر"]);
    await closeForm(page, "StockIn");

    // Items → Outlay vouchers: 20 of the 13 held is refused with the balance.
    await openFromMenu(page, "mItems", "mItems_Outlayvouchers", "StockOut");
    await addLine(page, "StockOut", 0);
    await typeCell(page, "StockOut", 0, ITEM, "A2");
    await balanceIs(page, "13");
    await typeCell(page, "StockOut", 0, QTY, "20");
    await page.click(`${named("StockOut")} ${button("btnSave2")}`);
    const box = page.locator(named("MessageDlg"));
    await box.waitFor();
    const refusal = await box.locator(named("lblText")).textContent();
    assert.ok(refusal.includes("رصيد الصنف (A2 - حلوى ) الحالى هو (13) لا يسمح باتمام العملية"), refusal);
    await box.locator('[data-name="btn1"] button').click();
    await box.waitFor({ state: "detached" });
    await page.click(`${named("StockOut")} ${button("btnCancel2")}`);
    await closeForm(page, "StockOut");

    // Items → Transfer vouchers: 2 of them to store 3.
    await transferTwo(page);
    await page.waitForSelector(cell("StockTransfer", 0, NAME) + ':has-text("حلوى")');
    assert.equal(await page.inputValue(input("xTrans_ID")), "1");
  }, undefined, seedWithLayouts);
});

test("English: each voucher saves a line and prints it", async () => {
  await withSeededStaff(browser, "", async (page, server) => {
    assert.equal((await page.locator(row("mItems")).textContent()).trim(), "Items");
    // Receiving: 3 of A2, typed by number, its unit chosen.
    await openFromMenu(page, "mItems", "mItems_Receivingvouchers", "StockIn");
    await addLine(page, "StockIn", 0);
    await typeCell(page, "StockIn", 0, ITEM, "A2");
    await typeCell(page, "StockIn", 0, UNIT, "1");
    await typeCell(page, "StockIn", 0, QTY, "3");
    await saveLine(page, "StockIn");
    await page.waitForSelector(cell("StockIn", 0, NAME) + ':has-text("Men\'s candy")');
    await expectPrint(page, server, "StockIn", ["Receiving Voucher", "Men's candy"]);
    await closeForm(page, "StockIn");

    // Issue: 1 of the 25 sugar the store holds.
    await openFromMenu(page, "mItems", "mItems_Outlayvouchers", "StockOut");
    await addLine(page, "StockOut", 0);
    await typeCell(page, "StockOut", 0, ITEM, "A3");
    await balanceIs(page, "25");
    await saveLine(page, "StockOut");
    await balanceIs(page, "24");
    await expectPrint(page, server, "StockOut", ["Outlay Voucher", "Sugar"]);
    await closeForm(page, "StockOut");

    // Transfer: 2 of the candy to store 3.
    await transferTwo(page);
    await expectPrint(page, server, "StockTransfer", ["Transfer Voucher", "Men's candy"]);
  }, undefined, seedWithLayouts);
});
