// The point-of-sale return and the cashier's end of day in the real client, in Arabic,
// from the main menu of the seeded database: a sale of two candies paid at the till, its
// "Item Reject", the line chosen with Space, one returned and the box lowered; then P.O.S →
// نهاية اليوم ( الكاشير ), F11 empties the box and F10 shows the cash book.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { launchBrowser, button, clientIdle, gridCell as cell, input, named, seedWithLayouts, shownPdfText,
  typeGridCell, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const arabicIni = "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n";
let root;
const seedTill = async (folder) => { root = folder; await seedWithLayouts(folder, ["--till"]); };
const sql = (query) => execFileSync("sqlite3", [join(root, "files", "Tallyra.db"), query]).toString().trim();
const box = () => sql("Select Coalesce(Sum(End_debits - End_credits), 0) From POS_Cash_ledger Where POS_id = 1 And "
  + "Year_id * 100 + Month_id = (Select Max(Year_id * 100 + Month_id) From POS_Cash_ledger Where POS_id = 1)");
// Waits until a form's box shows the value.
const showing = (page, form, name, value) => page.waitForFunction(([f, n, v]) =>
  document.querySelector(`[data-name="${f}"] [data-name="${n}"] input`)?.value === v, [form, name, value]);

test("Arabic: a paid sale's Item Reject returns one candy, then the end of day empties the box", async () => {
  await withSeededStaff(browser, arabicIni, async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mPOS"));
    await page.click(row("mPOS_POSinvoice"));
    await page.locator(named("PosInvoice")).waitFor();
    await showing(page, "PosInvoice", "xTrans_ID", "1");
    await clientIdle(page);
    await page.click(cell("PosInvoice", 0, 0));
    for (let i = 0; i < 2; i++) {
      await page.keyboard.type("6281000000020", { delay: 5 });
      await page.keyboard.press("Enter");
    }
    await showing(page, "PosInvoice", "xItems_cost", "20");
    await clientIdle(page);
    await page.keyboard.press("F11");
    await showing(page, "PosInvoice", "xTrans_ID", "2");
    await clientIdle(page);
    const before = Number(box());

    // Back on the paid sale: "Item Reject" opens its return.
    await page.click(`${named("PosInvoice")} ${button("btnPrior")}`);
    await showing(page, "PosInvoice", "xTrans_ID", "1");
    await clientIdle(page);
    await page.click(`${named("PosInvoice")} ${button("btnReject")}`);
    await page.locator(named("POSReject")).waitFor();
    await showing(page, "POSReject", "xRej_Trans_id", "1");
    await clientIdle(page);
    await page.click(`${named("POSReject")} ${button("btnAdd2")}`);
    await page.locator(named("SalesSelectPOSItem")).waitFor();
    await clientIdle(page);
    await page.click(`${named("SalesSelectPOSItem")} [data-name="G"] [data-r="0"] [data-c="0"]`);
    await page.keyboard.press("Space");
    await page.locator(named("SalesSelectPOSItem")).waitFor({ state: "detached" });
    await clientIdle(page);
    // Qty is the third column from the end (batch and expiry columns come and go).
    const columns = await page.locator(`${named("POSReject")} [data-name="G"] [data-r="0"] [data-c]`).count();
    await typeGridCell(page, "POSReject", 0, columns - 3, "1");
    await clientIdle(page);
    await page.click(`${named("POSReject")} ${button("btnSave2")}`);
    await showing(page, "POSReject", "xNet_cost", "10");
    await clientIdle(page);
    assert.equal(sql("Select Sum(Qty_in) From Trans_pos_b Where Trans_type = 7 And Trans_id = 1"), "1");
    assert.equal(sql("Select Amount_Cash || '/' || AmountRejected From Trans_pos_a Where Trans_type = 7 And "
      + "Trans_id = 1"), "10/10");
    assert.equal(Number(box()), before - 10);
    await page.click(`${named("POSReject")} ${button("btnClose")}`);
    await page.locator(named("POSReject")).waitFor({ state: "detached" });

    // The end of day from the menu: F11 draws all the box holds, F10 shows the cash book.
    await page.click(button("btnoperation"));
    await page.click(row("mPOS"));
    await page.click(row("mPOS_POSCashierendofday"));
    await page.locator(named("POSBOXCheckOUT")).waitFor();
    await clientIdle(page);
    assert.equal(await page.inputValue(`${named("POSBOXCheckOUT")} ${input("xBalance")}`),
      (before - 10).toFixed(2));
    await page.click(`${named("POSBOXCheckOUT")} [data-name="GCash"]`);
    await page.keyboard.press("F11");
    await showing(page, "POSBOXCheckOUT", "xBalance", "0.00");
    await clientIdle(page);
    assert.equal(Number(box()), 0);
    assert.equal(sql("Select Count(*) From POS_Vouchers Where Trans_type = 4 And Remarks = "
      + "'إجمالي المسحوب النقدي في نهاية اليوم'"), "1");
    await page.keyboard.press("F10");
    const text = await shownPdfText(page, server);
    assert.match(text, /10\.00/);
  }, undefined, seedTill);
});
