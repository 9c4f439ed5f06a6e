// Stocktaking in the browser, in Arabic, from the Items menu of the seeded database: a new
// sheet filled from the store's stock rows, a data collector's file counting 3 more of the
// candy, the sheet adapted; Items → Adjustments then shows the new adjustment with the
// sheet's number.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, input, named, clientIdle, closeForm, gridCell as cell, openFromMenu, withSeededStaff }
  from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const box = named("MessageDlg");
// The sheet's columns with batches and expiry dates: ... balance 6, count 7, difference 8.
const COUNT = 7, DIFFERENCE = 8;

// The box shown says text; Yes (or OK) answers it.
const YES = 6, OK = 1;
async function answer(page, text, result = YES) {
  await page.locator(box).waitFor();
  const shown = await page.locator(`${box} ${named("lblText")}`).textContent();
  assert.ok(shown.includes(text), shown);
  // The next question may come at once: this box, by its own id, goes.
  const id = await page.getAttribute(box, "data-wid");
  await page.click(`${box} [data-name="btn${result}"] button`);
  await page.locator(`[data-wid="${id}"]`).waitFor({ state: "detached" });
}

async function valueIs(page, name, value) {
  await page.waitForFunction(([n, v]) => document.querySelector(`[data-name="${n}"] input`)?.value === v, [name, value]);
}

test("Arabic: a sheet filled, a collector file read, the sheet adapted into an adjustment", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    const sheet = named("StockTaking");
    await openFromMenu(page, "mItems", "mItems_Stocktaking", "StockTaking");
    await clientIdle(page);
    await page.click(`${sheet} ${button("btnSave")}`);
    await valueIs(page, "xTrans_ID", "1");

    // "Fill Grid", every stock row of the store: salt in two batches, the candy, the sugar.
    await page.click(`${sheet} ${button("btnFill")}`);
    await answer(page, "سيتم عمل جرد للأصناف");
    await answer(page, "تعبئة الاصناف التى تم عليها حركات ادخال أو إخراج فقط.");
    await page.waitForSelector(cell("StockTaking", 3, 0));
    await page.waitForSelector(cell("StockTaking", 2, 0) + ':has-text("A2")');

    // The collector counted 3 more of the candy: 13 against 10, 3 over.
    await page.setInputFiles(`${named("UniFileUpload1")} input[type="file"]`,
                             { name: "count.txt", mimeType: "text/plain", buffer: Buffer.from("A2,3\r\nZZ,1\r\n") });
    await page.waitForFunction(() => document.querySelector('[data-name="Label3"]')?.textContent.trim() === "1");
    await page.waitForSelector(cell("StockTaking", 2, COUNT) + ':has-text("13")');
    await page.waitForSelector(cell("StockTaking", 2, DIFFERENCE) + ':has-text("-3")');

    await page.click(`${sheet} ${button("btnadapt")}`);
    await answer(page, "سيتم اعتماد سند الجرد رقم (1) إلى سند تسوية.");
    await answer(page, "تم تحويل سند الجرد لسند تسوية رقم (1).", OK);
    await valueIs(page, "xV_Serial_id", "1");
    await closeForm(page, "StockTaking");

    // The adjustment, the new voucher given up: the sheet's number and the candy's line.
    const adjust = named("StockAdjust");
    await openFromMenu(page, "mItems", "mItems_Adjustments", "StockAdjust");
    await clientIdle(page);
    await page.click(`${adjust} ${button("btnCancel")}`);
    await valueIs(page, "xSerial_id", "1");
    await page.waitForSelector(cell("StockAdjust", 0, 1) + ':has-text("حلوى")');
    assert.equal((await page.locator(`${adjust} ${input("xTrans_ID")}`).inputValue()), "1");
  });
});
